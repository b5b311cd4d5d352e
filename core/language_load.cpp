#include "core/language_load.h"

#include "platform/device_path.h"
#include "platform/locale.h"

namespace orlavo {

bool loadLanguageTable(StringTable& table, const ce::DeviceRoot& device, ce::Registry& registry,
                       std::u16string_view moduleFolder) {
    const auto file = ce::toHostPath(device, ce::joinPath(moduleFolder, kLanguageFile));
    if (!file) {
        table.clear();
        return false;
    }
    return table.loadFromFile(*file, ce::localeLanguageName(registry));
}

}  // namespace orlavo
