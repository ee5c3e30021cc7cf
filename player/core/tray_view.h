#pragma once
// The tray icon as the core sees it: shown or taken away by the settings. The app layer puts
// the control library's icon behind it; a player without one runs without a tray icon.

namespace korvel::core {

class TrayView {
public:
    virtual ~TrayView() = default;
    // Shown: the icon goes into the notification area (again); hidden: it is removed.
    virtual void setTrayVisible(bool shown) = 0;
};

}  // namespace korvel::core
