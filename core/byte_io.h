// Field-by-field reading and writing of the product's binary files (the store, the test-run file):
// little-endian integers and UTF-16LE strings over a byte source or sink that keeps count of its
// position.
//
// A reader reports a short read as failure and never invents bytes. A writer's failure is sticky:
// after the first failed write every later one fails too, so a caller may check once at the end as
// well as after each field. Any writer can be told to fail its Nth write, so that tests can prove
// what a failure at every point leaves behind.
//
// A store is hundreds of thousands of small fields, so a buffered source or sink lends the base
// class a window of its buffer: a field that fits is copied inline, and only the rest goes through
// the virtual call (readSome, writeAll), which refills or drains the buffer.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace orlavo {

class ByteReader {
  public:
    ByteReader(const ByteReader&) = delete;
    ByteReader& operator=(const ByteReader&) = delete;
    virtual ~ByteReader() = default;

    // Copies up to size bytes and returns how many it copied; fewer only at the end of the data or
    // on an error.
    [[nodiscard]] std::size_t read(void* out, std::size_t size) {
        if (size <= static_cast<std::size_t>(windowEnd_ - windowNext_)) {
            if (size > 0) std::memcpy(out, windowNext_, size);
            windowNext_ += size;
            position_ += size;
            return size;
        }
        return readBeyondWindow(out, size);
    }

    // All size bytes or failure; after a failure the position has still moved past what was read.
    [[nodiscard]] bool readExact(void* out, std::size_t size) { return read(out, size) == size; }

    [[nodiscard]] bool skip(std::size_t size);

    // The next size bytes in one piece, valid until the next call on the reader: in the source's
    // own buffer when it holds them, else copied into a buffer of the reader that later calls
    // reuse. nullptr at the end of the data or on an error, with the position past what was there.
    [[nodiscard]] const unsigned char* readSpan(std::size_t size) {
        if (size <= static_cast<std::size_t>(windowEnd_ - windowNext_)) {
            const unsigned char* bytes = windowNext_;
            windowNext_ += size;
            position_ += size;
            return bytes;
        }
        return readSpanBeyondWindow(size);
    }

    template <std::integral T>
    [[nodiscard]] bool readLe(T& value) {
        unsigned char bytes[sizeof(T)];
        if (!readExact(bytes, sizeof(T))) return false;
        value = fromLittleEndian<T>(bytes);
        return true;
    }

    // Offset of the next byte, counted from where the reader started in its source.
    std::uint64_t position() const { return position_; }

    // The errno of a read that the source failed (not the end of the data); 0 when none failed.
    virtual int readError() const { return 0; }

    template <std::integral T>
    static T fromLittleEndian(const unsigned char* bytes) {
        std::make_unsigned_t<T> value = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&value, bytes, sizeof(T));
        } else {
            for (std::size_t i = sizeof(T); i-- > 0;) {
                value = static_cast<std::make_unsigned_t<T>>((value << 8) | bytes[i]);
            }
        }
        return static_cast<T>(value);
    }

  protected:
    explicit ByteReader(std::uint64_t start = 0) : position_(start) {}
    ByteReader(ByteReader&&) = default;
    ByteReader& operator=(ByteReader&&) = default;

    // Reads up to size bytes, returning fewer only at the end or on an error. Called only when the
    // window does not hold them all; the bytes left in the window come first.
    virtual std::size_t readSome(void* out, std::size_t size) = 0;

    // The bytes the source has buffered and not handed out yet; read() takes from the front.
    void setWindow(const unsigned char* next, const unsigned char* end) {
        windowNext_ = next;
        windowEnd_ = end;
    }
    const unsigned char* windowNext() const { return windowNext_; }
    const unsigned char* windowEnd() const { return windowEnd_; }

  private:
    std::size_t readBeyondWindow(void* out, std::size_t size);
    const unsigned char* readSpanBeyondWindow(std::size_t size);

    std::uint64_t position_ = 0;
    const unsigned char* windowNext_ = nullptr;
    const unsigned char* windowEnd_ = nullptr;
    std::vector<unsigned char> span_;  // readSpan's bytes that the window did not hold
};

class ByteWriter {
  public:
    ByteWriter(const ByteWriter&) = delete;
    ByteWriter& operator=(const ByteWriter&) = delete;
    virtual ~ByteWriter() = default;

    // One write: all size bytes or failure.
    [[nodiscard]] bool write(const void* data, std::size_t size) {
        ++writes_;
        if (failed_ || (failAt_ != 0 && writes_ >= failAt_)) {
            failed_ = true;
            return false;
        }
        if (size <= static_cast<std::size_t>(windowEnd_ - windowNext_)) {
            if (size > 0) std::memcpy(windowNext_, data, size);
            windowNext_ += size;
            position_ += size;
            return true;
        }
        return writeBeyondWindow(data, size);
    }

    template <std::integral T>
    [[nodiscard]] bool writeLe(T value) {
        unsigned char bytes[sizeof(T)];
        auto bits = static_cast<std::make_unsigned_t<T>>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            bytes[i] = static_cast<unsigned char>(bits & 0xFF);
            bits = static_cast<std::make_unsigned_t<T>>(bits >> 4 >> 4);  // no shift by the width
        }
        return write(bytes, sizeof(T));
    }

    // The characters as UTF-16LE followed by a zero character: two writes.
    [[nodiscard]] bool writeStringZ(std::u16string_view text);

    std::uint64_t position() const { return position_; }
    bool failed() const { return failed_; }
    std::uint64_t writeCount() const { return writes_; }

    // Test hook: the nth call of write from now on (1 = the next one) fails, and so does every
    // later one. 0 switches the fault off.
    void failAtWrite(std::uint64_t n) { failAt_ = n == 0 ? 0 : writes_ + n; }

  protected:
    explicit ByteWriter(std::uint64_t start = 0) : position_(start) {}
    ByteWriter(ByteWriter&&) = default;
    ByteWriter& operator=(ByteWriter&&) = default;

    // Takes all size bytes, which do not fit the window.
    virtual bool writeAll(const void* data, std::size_t size) = 0;

    // For sinks that can move (a file writer's seek).
    void setPosition(std::uint64_t position) { position_ = position; }
    void setFailed() { failed_ = true; }

    // Free bytes of the sink's buffer; write() fills them from the front.
    void setWindow(unsigned char* next, unsigned char* end) {
        windowNext_ = next;
        windowEnd_ = end;
    }
    unsigned char* windowNext() const { return windowNext_; }

  private:
    bool writeBeyondWindow(const void* data, std::size_t size);

    unsigned char* windowNext_ = nullptr;
    unsigned char* windowEnd_ = nullptr;
    std::uint64_t position_ = 0;
    std::uint64_t writes_ = 0;
    std::uint64_t failAt_ = 0;
    bool failed_ = false;
};

// Reads from bytes the caller keeps alive; they are all one window.
class MemoryReader final : public ByteReader {
  public:
    explicit MemoryReader(std::span<const std::uint8_t> bytes) {
        setWindow(bytes.data(), bytes.data() + bytes.size());
    }

  private:
    std::size_t readSome(void* out, std::size_t size) override;
};

// Appends to a growing buffer.
class MemoryWriter final : public ByteWriter {
  public:
    MemoryWriter() = default;

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

  private:
    bool writeAll(const void* data, std::size_t size) override;

    std::vector<std::uint8_t> bytes_;
};

}  // namespace orlavo
