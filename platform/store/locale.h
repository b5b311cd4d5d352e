// The user's locale, the screen and the phone flag, as the device keeps them in its registry.
// A new device gets the defaults below; a test may change or delete any of them, and a missing or
// ill-typed value makes its getter fail, as a failing locale call does on the phone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/store/registry.h"

namespace ce {

// HKEY_LOCAL_MACHINE keys and value names.
inline constexpr std::u16string_view kLocaleKey = u"Platform\\Locale";
inline constexpr std::u16string_view kLanguageValue = u"Language";  // English name of the language
inline constexpr std::u16string_view kShortDateValue = u"ShortDate";
inline constexpr std::u16string_view kTimeFormatValue = u"TimeFormat";
inline constexpr std::u16string_view kDateSeparatorValue = u"DateSeparator";
// The designators a time format's "t" and "tt" show for hours before and after noon.
inline constexpr std::u16string_view kAmDesignatorValue = u"AMDesignator";
inline constexpr std::u16string_view kPmDesignatorValue = u"PMDesignator";

inline constexpr std::u16string_view kScreenKey = u"Platform\\Screen";
inline constexpr std::u16string_view kScreenWidthValue = u"Width";
inline constexpr std::u16string_view kScreenHeightValue = u"Height";
inline constexpr std::u16string_view kScreenDpiValue = u"Dpi";

inline constexpr std::u16string_view kPhoneStateKey = u"System\\State\\Phone";
inline constexpr std::u16string_view kPhoneStatusValue = u"Status";

// Defaults of a new device: an English Pocket PC phone with a 240 x 320 screen at 96 dpi and its
// radio on.
inline constexpr std::u16string_view kDefaultLanguage = u"English";
inline constexpr std::u16string_view kDefaultShortDate = u"M/d/yyyy";
inline constexpr std::u16string_view kDefaultTimeFormat = u"h:mm:ss tt";
inline constexpr std::u16string_view kDefaultDateSeparator = u"/";
inline constexpr std::u16string_view kDefaultAmDesignator = u"AM";
inline constexpr std::u16string_view kDefaultPmDesignator = u"PM";
inline constexpr std::uint32_t kDefaultScreenWidth = 240;
inline constexpr std::uint32_t kDefaultScreenHeight = 320;
inline constexpr std::uint32_t kDefaultScreenDpi = 96;
inline constexpr std::uint32_t kPhoneStatusRadioOn = 1;

std::optional<std::u16string> localeLanguageName(Registry& registry);
std::optional<std::u16string> localeShortDate(Registry& registry);
std::optional<std::u16string> localeTimeFormat(Registry& registry);
std::optional<std::u16string> localeDateSeparator(Registry& registry);
std::optional<std::u16string> localeAmDesignator(Registry& registry);
std::optional<std::u16string> localePmDesignator(Registry& registry);

struct ScreenInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t dpi = 0;
};
// nullopt unless all three values are present.
std::optional<ScreenInfo> screenInfo(Registry& registry);

// The phone flag: the DWORD "Status" under HKEY_LOCAL_MACHINE "System\State\Phone" exists and is
// not 0.
bool phonePresent(Registry& registry);

// Writes every value above with its default (used when a device is created).
[[nodiscard]] bool writeDefaultLocale(Registry& registry);

}  // namespace ce
