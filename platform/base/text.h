// Product strings are UTF-16 (as the files and the platform hold them); the host speaks UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace ce {

// Unpaired surrogates and invalid bytes become U+FFFD; neither direction fails.
std::string toUtf8(std::u16string_view text);
std::u16string toUtf16(std::string_view text);

// Case mapping as the platform's case-insensitive names use it: ASCII and Latin-1 letters.
char16_t toUpper(char16_t c);
std::u16string toUpper(std::u16string_view text);
bool equalsIgnoreCase(std::u16string_view a, std::u16string_view b);

// Removes blanks (" " only; tabs and other white space stay) at both ends, in place.
void trimBlanks(std::u16string& text);

}  // namespace ce
