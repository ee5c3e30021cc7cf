/*
 * Turns a file type's index into the icon for its extension's current ProgID, or a null image when
 * the index is out of range.
 */
#include "player/app/options_host.h"

#include "filetypes/file_types.h"
#include "filetypes/type_icon.h"

namespace korvel::app {

QImage PlayerOptionsHost::typeIcon(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= filetypes::kTypeCount) return {};
    const std::string name(filetypes::FileTypes()[static_cast<std::size_t>(index)].name);
    return filetypes::TypeIcon(associations_, associations_.ExtensionProgID(name));
}

}  // namespace korvel::app
