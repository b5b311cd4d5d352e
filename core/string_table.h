// The language texts of "local.dat": one section of the file, chosen by the device's language,
// held as entries in file order and looked up by key without regard to case.
//
// File format: UTF-16LE; the first character (the byte-order mark) is dropped unseen. Lines end
// at a line feed and are read in pieces of at most 1999 characters (a longer line goes on as the
// next piece). Every piece loses its trailing characters with codes 1..32. "[...]" lines are
// section headers; other lines holding ", " are entries "KEY, value" where "\n" in the value
// stands for a line feed. Anything else is ignored.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orlavo {

// The text a lookup yields for a key the table does not hold; callers may compare against it.
inline constexpr std::u16string_view kUndefinedText = u"<undefined>";

// Used when the language file names no help file.
inline constexpr std::u16string_view kDefaultHelpFile = u"help.html";

class StringTable {
  public:
    struct Entry {
        std::u16string key;
        std::u16string value;
    };

    // The section header the table is built from: "[" + name + "]", or "[Default]" when the
    // platform could not tell the language (nullopt).
    static std::u16string wantedSectionName(const std::optional<std::u16string>& languageName);

    // Builds the table from the bytes of a language file. languageName is the English name of the
    // user's default language, nullopt when the locale call failed. Fails only when memory runs
    // out; the entries read so far then stay in the table.
    [[nodiscard]] bool loadFromBytes(std::string_view bytes,
                                     const std::optional<std::u16string>& languageName);

    // Same from a host file. Fails, leaving the table empty, when the file cannot be read.
    [[nodiscard]] bool loadFromFile(const std::filesystem::path& hostPath,
                                    const std::optional<std::u16string>& languageName);

    // The value of the first entry whose key equals `key` without regard to case, else
    // kUndefinedText. The reference stays valid until the table is cleared or loaded again.
    const std::u16string& lookup(std::u16string_view key) const;

    const std::u16string& appName() const { return lookup(u"APP_NAME"); }

    // "HELP_FILE", or kDefaultHelpFile when the file has no such entry.
    std::u16string helpFileName() const;

    void clear() noexcept { entries_.clear(); }
    const std::vector<Entry>& entries() const { return entries_; }

  private:
    std::vector<Entry> entries_;
};

}  // namespace orlavo
