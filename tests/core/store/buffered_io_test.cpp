// The buffered file reader and writer hand small fields through a window of their buffer and only
// the rest through the file: fields that straddle the buffer's end, fill it exactly or are larger
// than it must come out byte for byte and at the right positions, and an injected failure must
// still stop at exactly the Nth write.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "core/byte_io.h"
#include "core/file_io.h"
#include "store_test_support.h"

namespace orlavo {
namespace {

constexpr std::size_t kBuffer = 64 * 1024;

// Field sizes that walk across the buffer's end in every way: small fields up to just before it,
// one that fits exactly, ones that straddle it, and ones larger than the buffer.
std::vector<std::size_t> fieldSizes() {
    std::vector<std::size_t> sizes;
    for (int i = 0; i < 5000; ++i) sizes.push_back(1 + static_cast<std::size_t>(i % 8) * 3);
    sizes.insert(sizes.end(), {kBuffer - 7, 13, kBuffer, 1, kBuffer + 1, 2, 3 * kBuffer + 5, 0, 4});
    for (int i = 0; i < 3000; ++i) sizes.push_back(2 + static_cast<std::size_t>(i % 5));
    return sizes;
}

std::vector<std::uint8_t> pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return bytes;
}

class BufferedIo : public ::testing::Test {
  protected:
    std::filesystem::path file() const { return dir / "data.bin"; }

    UniqueFd open(int flags) const {
        return UniqueFd(::open(file().c_str(), flags | O_CLOEXEC, 0600));
    }

    test::TempFolder dir;
    const std::vector<std::size_t> sizes = fieldSizes();
    const std::vector<std::uint8_t> all =
        pattern(std::accumulate(sizes.begin(), sizes.end(), std::size_t{0}));
};

TEST_F(BufferedIo, FieldsOfEverySizeComeBackByteForByteAtTheirPositions) {
    for (const bool writeBack : {false, true}) {
        SCOPED_TRACE(writeBack ? "with early write-back" : "plain");
        {
            FileWriter out(open(O_WRONLY | O_CREAT | O_TRUNC));
            if (writeBack) out.startWriteBackEvery(100'000);
            std::size_t at = 0;
            for (const std::size_t size : sizes) {
                ASSERT_TRUE(out.write(all.data() + at, size));
                at += size;
                ASSERT_EQ(out.position(), at);
            }
            ASSERT_TRUE(out.sync());
            ASSERT_TRUE(out.close());
        }
        ASSERT_EQ(test::readFile(file()), all);

        // The same fields read back from the file and from memory, copied out or handed over in
        // one piece (every other field, so that pieces begin anywhere in the buffer).
        for (const bool spans : {false, true}) {
            SCOPED_TRACE(spans ? "in pieces" : "copied");
            auto fromFile = FileReader::open(file());
            ASSERT_TRUE(fromFile);
            MemoryReader fromMemory(all);
            for (ByteReader* in :
                 {static_cast<ByteReader*>(&*fromFile), static_cast<ByteReader*>(&fromMemory)}) {
                std::size_t at = 0;
                std::vector<std::uint8_t> field;
                for (std::size_t n = 0; n < sizes.size(); ++n) {
                    const std::size_t size = sizes[n];
                    if (spans && n % 2 == 1) {
                        const unsigned char* piece = in->readSpan(size);
                        ASSERT_TRUE(piece != nullptr || size == 0) << at;
                        ASSERT_TRUE(size == 0 || std::equal(piece, piece + size, all.begin() + at))
                            << at;
                    } else {
                        field.assign(size, 0);
                        ASSERT_TRUE(in->readExact(field.data(), size));
                        ASSERT_TRUE(std::equal(field.begin(), field.end(), all.begin() + at)) << at;
                    }
                    at += size;
                    ASSERT_EQ(in->position(), at);
                }
                std::uint8_t extra = 0;
                EXPECT_EQ(in->read(&extra, 1), 0u) << "nothing past the end";
                EXPECT_EQ(in->readSpan(1), nullptr) << "nothing past the end";
                EXPECT_EQ(in->position(), all.size());
            }
        }
    }
}

// A read that asks for more than is left gets what is left, from the window and the file alike.
TEST_F(BufferedIo, AShortReadAtTheEndHandsOverWhatIsLeft) {
    const auto bytes = pattern(kBuffer + 10);
    {
        FileWriter out(open(O_WRONLY | O_CREAT | O_TRUNC));
        ASSERT_TRUE(out.write(bytes.data(), bytes.size()));
        ASSERT_TRUE(out.close());
    }
    auto in = FileReader::open(file());
    ASSERT_TRUE(in);
    std::vector<std::uint8_t> got(kBuffer - 3);
    ASSERT_TRUE(in->readExact(got.data(), got.size()));
    std::vector<std::uint8_t> rest(100);
    EXPECT_EQ(in->read(rest.data(), rest.size()), 13u);
    EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + 13, bytes.end() - 13));
    EXPECT_FALSE(in->error());
}

// A file read whole comes back byte for byte, an empty one too; what cannot be read as a file fails
// as the reader's open fails, in the same words.
TEST_F(BufferedIo, AWholeFileIsReadAtOnceOrFailsAsTheReaderOpenFails) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{5}, 3 * kBuffer + 5}) {
        test::writeFile(file(), pattern(size));
        const auto bytes = readWholeFile(file());
        ASSERT_TRUE(bytes) << bytes.error().message();
        EXPECT_EQ(*bytes, pattern(size));
    }
    std::filesystem::create_directory(dir / "folder");
    for (const auto& path : {dir / "missing.bin", dir / "folder"}) {
        const auto bytes = readWholeFile(path);
        const auto in = FileReader::open(path);
        ASSERT_FALSE(bytes);
        ASSERT_FALSE(in);
        EXPECT_EQ(bytes.code(), in.code());
        EXPECT_EQ(bytes.error().message(), in.error().message());
    }
}

// The Nth write fails and every later one too, wherever N falls among the buffered fields; what was
// written before it reaches the file in full.
TEST_F(BufferedIo, AnInjectedFailureStopsAtExactlyTheNthWrite) {
    for (const std::size_t n :
         {std::size_t{1}, std::size_t{2}, std::size_t{4999}, std::size_t{5001}, std::size_t{5003},
          std::size_t{5006}, sizes.size()}) {
        SCOPED_TRACE(n);
        std::size_t before = 0;
        {
            FileWriter out(open(O_WRONLY | O_CREAT | O_TRUNC));
            out.failAtWrite(n);
            std::size_t at = 0;
            for (std::size_t i = 0; i < sizes.size(); ++i) {
                const bool ok = out.write(all.data() + at, sizes[i]);
                ASSERT_EQ(ok, i + 1 < n) << "write " << i + 1;
                if (ok) before = at + sizes[i];
                at += sizes[i];
            }
            EXPECT_TRUE(out.failed());
            EXPECT_FALSE(out.flush());
        }
        // The failed writer flushed nothing more; what it handed out before is a prefix.
        const auto written = test::readFile(file());
        EXPECT_LE(written.size(), before);
        EXPECT_TRUE(std::equal(written.begin(), written.end(), all.begin()));
    }
}

}  // namespace
}  // namespace orlavo
