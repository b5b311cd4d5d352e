// Language texts used as formats. A language file is data, not code, so its texts are never
// handed to a printf-style function: this formatter knows "%s", "%d" and "%%" only and never
// reads an argument that was not passed.
//
// - "%s" and "%d" each take the next argument. A string prints as it is and an integer in
//   decimal, whichever of the two the placeholder names, so a translation that swapped them
//   still shows the values.
// - A placeholder without an argument left prints nothing.
// - "%%" prints one "%". Any other "%" (another letter, flags, a width, a "%" at the end) is
//   kept literally and takes no argument.
// - Arguments beyond the placeholders are ignored.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace orlavo {

// Integers print in decimal; characters and booleans are not numbers to print.
template <typename T>
concept FormatInteger = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                        !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> &&
                        !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

class FormatArg {
  public:
    FormatArg(std::u16string_view text) : value_(text) {}
    FormatArg(const std::u16string& text) : value_(std::u16string_view(text)) {}
    // A null text prints nothing, as an absent string of a record would.
    FormatArg(const char16_t* text)
        : value_(text ? std::u16string_view(text) : std::u16string_view()) {}
    template <FormatInteger Int>
    FormatArg(Int number) {
        if constexpr (std::is_signed_v<Int>) {
            value_ = static_cast<std::int64_t>(number);
        } else {
            value_ = static_cast<std::uint64_t>(number);
        }
    }

    // Appends the argument's text to `out`.
    void appendTo(std::u16string& out) const;

  private:
    std::variant<std::u16string_view, std::int64_t, std::uint64_t> value_;
};

// String arguments are viewed, not copied: they must outlive the call (temporaries in the call
// expression do).
std::u16string formatText(std::u16string_view format, std::initializer_list<FormatArg> args = {});

}  // namespace orlavo
