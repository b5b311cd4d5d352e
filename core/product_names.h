// The names of the product that several programs spell: where engines register, how an engine's
// runner is named, and the runner of this product. One spelling here, so that the engine, the
// setup library, the boot check and the custom tool cannot drift apart.
#pragma once

#include <string_view>

namespace orlavo {

// The key (under the current user's root) that holds one subkey per registered product.
inline constexpr std::u16string_view kEngineRegistrationsKey = u"Software\\Mirelant\\Quillon2";
// The registry path strings of a product's "Active" and "Path" values, "%s" its plug-in name.
inline constexpr std::u16string_view kActiveValueFormat =
    u"HKEY_CURRENT_USER\\Software\\Mirelant\\Quillon2\\%s\\Active";
inline constexpr std::u16string_view kRegistrationValueFormat =
    u"HKEY_CURRENT_USER\\Software\\Mirelant\\Quillon2\\%s\\Path";
static_assert(kActiveValueFormat.find(kEngineRegistrationsKey) == 18 &&
              kRegistrationValueFormat.find(kEngineRegistrationsKey) == 18);

// An engine's runner is its plug-in name followed by this.
inline constexpr std::u16string_view kRunnerSuffix = u"Util.exe";
// This product's runner.
inline constexpr std::u16string_view kRunnerName = u"OrlavoUtil.exe";
static_assert(kRunnerName.ends_with(kRunnerSuffix));

}  // namespace orlavo
