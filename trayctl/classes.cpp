// The classes the library serves.

#include "trayctl/com/registration.h"
#include "trayctl/tip/tooltip_control.h"
#include "trayctl/tray/tray_icon_control.h"

namespace quillon {

const std::vector<ClassInfo>& servedClasses() {
    // Built on the first call and unchanged afterwards. ClassFactory holds its ClassInfo by
    // reference, so an entry handed to a factory must stay in place for as long as that factory
    // lives.
    static const std::vector<ClassInfo> classes = {
        {CLSID_TrayIcon, kTrayIconProgId, IID__TrayIcon, "_TrayIcon", DIID___TrayIcon, "__TrayIcon", 30001,
         &createTrayIconControl},
        {CLSID_ToolTipOnDemand, kToolTipOnDemandProgId, IID__ToolTipOnDemand, "_ToolTipOnDemand",
         DIID___ToolTipOnDemand, "__ToolTipOnDemand", 30000, &createToolTipOnDemandControl},
    };
    return classes;
}

}  // namespace quillon
