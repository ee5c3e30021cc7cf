#pragma once
// What the core asks of its main window: where it is and how big, its video frame and the open
// dialog. Everything the window shows (caption, buttons, labels, progress) it reads from the
// player's state when the player announces a change; the Qt window implements this, tests fake it.

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::core {

struct ScreenMetrics {
    double twipsPerPixelX = 15;
    double twipsPerPixelY = 15;
    int widthPx = 1024;
    int heightPx = 768;
};

struct PointTwips {
    double left = 0;
    double top = 0;
};

class WindowView {
public:
    virtual ~WindowView() = default;
    virtual ScreenMetrics screen() const = 0;
    virtual void setWindowSizeTwips(int width, int height) = 0;
    virtual void setMinimumSizeTwips(int width, int height) = 0;
    virtual void setWindowPositionTwips(int left, int top) = 0;
    virtual PointTwips windowPositionTwips() const = 0;
    virtual bool isMaximized() const = 0;
    virtual void setTopmost(bool on) = 0;
    // Draws the user's eye when a second start handed a file over.
    virtual void flashCaption() = 0;
    // The video frame the engine draws into (a native window id, 0 when there is none).
    virtual std::uintptr_t videoWindow() = 0;
};

class DialogView {
public:
    virtual ~DialogView() = default;
    // The multi-select open dialog; filter in the "name|patterns|name|patterns" form. Returns
    // the chosen full paths in the dialog's order, none when cancelled.
    virtual std::vector<std::string> showOpenDialog(const std::string& title, const std::string& filter,
                                                    const std::string& initialFolder) = 0;
    // The save dialog, asking before it replaces a file; filter as above. Returns the chosen
    // full path, "" when cancelled.
    virtual std::string showSaveDialog(const std::string& title, const std::string& filter,
                                       const std::string& initialFolder) = 0;
    // The about box, modal; returns once it is closed.
    virtual void showAbout() = 0;
};

}  // namespace korvel::core
