/*
 * Reads and writes the locale, screen and phone values named in locale.h, all under
 * HKEY_LOCAL_MACHINE of the given Registry. Each getter is a plain registry read that passes
 * failure through as nullopt. writeDefaultLocale writes the defaults one after another.
 */
#include "platform/store/locale.h"

namespace ce {

namespace {
constexpr RegRoot kMachine = RegRoot::LocalMachine;
}  // namespace

std::optional<std::u16string> localeLanguageName(Registry& registry) {
    // getString yields nullopt both for a missing value and for one whose type is not Sz.
    return registry.getString(kMachine, kLocaleKey, kLanguageValue);
}

std::optional<std::u16string> localeShortDate(Registry& registry) {
    return registry.getString(kMachine, kLocaleKey, kShortDateValue);
}

std::optional<std::u16string> localeTimeFormat(Registry& registry) {
    return registry.getString(kMachine, kLocaleKey, kTimeFormatValue);
}

std::optional<std::u16string> localeDateSeparator(Registry& registry) {
    return registry.getString(kMachine, kLocaleKey, kDateSeparatorValue);
}

std::optional<std::u16string> localeAmDesignator(Registry& registry) {
    return registry.getString(kMachine, kLocaleKey, kAmDesignatorValue);
}

std::optional<std::u16string> localePmDesignator(Registry& registry) {
    return registry.getString(kMachine, kLocaleKey, kPmDesignatorValue);
}

std::optional<ScreenInfo> screenInfo(Registry& registry) {
    const auto width = registry.getDword(kMachine, kScreenKey, kScreenWidthValue);
    const auto height = registry.getDword(kMachine, kScreenKey, kScreenHeightValue);
    const auto dpi = registry.getDword(kMachine, kScreenKey, kScreenDpiValue);
    // Each value goes through its own getDword, so a missing one or one that is not a four-byte
    // DWORD makes the whole result nullopt, while a zero is still accepted.
    if (!width || !height || !dpi) return std::nullopt;
    return ScreenInfo{*width, *height, *dpi};
}

bool phonePresent(Registry& registry) {
    // A missing or ill-typed value counts as 0, which means no phone.
    return registry.getDword(kMachine, kPhoneStateKey, kPhoneStatusValue).value_or(0) != 0;
}

bool writeDefaultLocale(Registry& registry) {
    // The && stops at the first failing write, and each setter commits on its own, so values
    // written before it stay: if the third write fails, language and short date remain and the
    // rest are not tried.
    return registry.setString(kMachine, kLocaleKey, kLanguageValue, kDefaultLanguage) &&
           registry.setString(kMachine, kLocaleKey, kShortDateValue, kDefaultShortDate) &&
           registry.setString(kMachine, kLocaleKey, kTimeFormatValue, kDefaultTimeFormat) &&
           registry.setString(kMachine, kLocaleKey, kDateSeparatorValue, kDefaultDateSeparator) &&
           registry.setString(kMachine, kLocaleKey, kAmDesignatorValue, kDefaultAmDesignator) &&
           registry.setString(kMachine, kLocaleKey, kPmDesignatorValue, kDefaultPmDesignator) &&
           registry.setDword(kMachine, kScreenKey, kScreenWidthValue, kDefaultScreenWidth) &&
           registry.setDword(kMachine, kScreenKey, kScreenHeightValue, kDefaultScreenHeight) &&
           registry.setDword(kMachine, kScreenKey, kScreenDpiValue, kDefaultScreenDpi) &&
           registry.setDword(kMachine, kPhoneStateKey, kPhoneStatusValue, kPhoneStatusRadioOn);
}

}  // namespace ce
