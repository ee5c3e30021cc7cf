#pragma once
// What the menus' commands ask of the main window beyond the window view: closing it, the
// options dialog, the help page and the disc popup. The Qt window implements it; tests fake it.

#include <string>

namespace korvel::core {

// The help page, in the program folder.
inline constexpr const char* kHelpPage = "Help.html";

class MenuView {
public:
    virtual ~MenuView() = default;
    // Closes the main window as the user would: the shutdown sequence runs and the program ends.
    virtual void closeMainWindow() = 0;
    // The options dialog, modal, owned by the main window; returns once it is closed.
    virtual void showOptions() = 0;
    // Opens a local page with the desktop's handler; false when it could not be opened.
    virtual bool openDocument(const std::string& path) = 0;
    // The "Open DVD" popup under the DVD button; returns once it is closed.
    virtual void showDiscMenu() = 0;
};

// The player without a window: nothing to close, show or open.
class NoMenuView : public MenuView {
public:
    void closeMainWindow() override {}
    void showOptions() override {}
    bool openDocument(const std::string&) override { return false; }
    void showDiscMenu() override {}
};

}  // namespace korvel::core
