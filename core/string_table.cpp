#include "core/string_table.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <new>
#include <system_error>

#include "platform/base/text.h"

namespace orlavo {
namespace {

// The language file is read line by line into a buffer of this many characters, terminator
// included, so a longer line arrives as several pieces.
constexpr std::size_t kLineBufferChars = 2000;

const std::u16string& undefinedText() {
    static const std::u16string text(kUndefinedText);
    return text;
}

// Hands out the pieces of a UTF-16LE text as a line reader with a fixed buffer would see them:
// at most kLineBufferChars - 1 characters, ending after a line feed when one comes first. A final
// odd byte is not a character and is never seen.
class LinePieceReader {
  public:
    explicit LinePieceReader(std::string_view bytes) : bytes_(bytes) {}

    std::size_t unitCount() const { return bytes_.size() / 2; }

    char16_t unitAt(std::size_t index) const {
        const auto lo = static_cast<unsigned char>(bytes_[2 * index]);
        const auto hi = static_cast<unsigned char>(bytes_[2 * index + 1]);
        return static_cast<char16_t>(lo | (hi << 8));
    }

    void skip(std::size_t units) { pos_ = std::min(pos_ + units, unitCount()); }

    bool next(std::u16string& piece) {
        piece.clear();
        if (pos_ >= unitCount()) return false;
        while (pos_ < unitCount() && piece.size() < kLineBufferChars - 1) {
            const char16_t c = unitAt(pos_++);
            piece += c;
            if (c == u'\n') break;
        }
        // The buffer is a terminated string: whatever follows a zero character is not seen.
        if (const auto nul = piece.find(u'\0'); nul != std::u16string::npos) piece.resize(nul);
        return true;
    }

  private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

void trimTrailingControls(std::u16string& line) {
    while (!line.empty() && line.back() >= 1 && line.back() <= 32) line.pop_back();
}

bool isSectionHeader(std::u16string_view line) {
    return !line.empty() && line.front() == u'[' && line.back() == u']';
}

std::u16string unescapeLineFeeds(std::u16string_view value) {
    std::u16string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size() && value[i + 1] == u'n') {
            out += u'\n';
            ++i;
        } else {
            out += value[i];
        }
    }
    return out;
}

}  // namespace

std::u16string StringTable::wantedSectionName(const std::optional<std::u16string>& languageName) {
    if (!languageName) return u"[Default]";
    return u"[" + *languageName + u"]";
}

bool StringTable::loadFromBytes(std::string_view bytes,
                                const std::optional<std::u16string>& languageName) {
    clear();
    try {
        const std::u16string wanted = wantedSectionName(languageName);
        LinePieceReader reader(bytes);
        reader.skip(1);  // the byte-order mark, whatever it is

        // Entries before the first header are collected; a [Default] section or the wanted one
        // replaces them, and the wanted section ends the reading at the next header.
        bool inWantedSection = false;
        bool collecting = true;
        std::u16string line;
        while (reader.next(line)) {
            trimTrailingControls(line);
            if (isSectionHeader(line)) {
                if (inWantedSection) return true;
                if (ce::equalsIgnoreCase(line, wanted)) {
                    clear();
                    inWantedSection = true;
                    collecting = false;
                } else if (ce::equalsIgnoreCase(line, u"[Default]")) {
                    clear();
                    inWantedSection = false;
                    collecting = true;
                } else {
                    inWantedSection = false;
                    collecting = false;
                }
                continue;
            }
            if (!inWantedSection && !collecting) continue;
            const auto split = line.find(u", ");
            if (split == std::u16string::npos) continue;
            entries_.push_back(
                Entry{line.substr(0, split),
                      unescapeLineFeeds(std::u16string_view(line).substr(split + 2))});
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool StringTable::loadFromFile(const std::filesystem::path& hostPath,
                               const std::optional<std::u16string>& languageName) {
    clear();
    std::error_code ec;
    if (std::filesystem::is_directory(hostPath, ec)) return false;
    std::string bytes;
    try {
        std::ifstream in(hostPath, std::ios::binary);
        if (!in) return false;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return loadFromBytes(bytes, languageName);
}

const std::u16string& StringTable::lookup(std::u16string_view key) const {
    for (const auto& entry : entries_) {
        if (ce::equalsIgnoreCase(entry.key, key)) return entry.value;
    }
    return undefinedText();
}

std::u16string StringTable::helpFileName() const {
    const std::u16string& name = lookup(u"HELP_FILE");
    if (name == kUndefinedText) return std::u16string(kDefaultHelpFile);
    return name;
}

}  // namespace orlavo
