#pragma once
// What a desktop sees of a program's windows on an X server: found by the program's pid, their
// frames as the window manager drew them, and closed or moved through the window manager as a
// taskbar or the user would. Kept apart from the tests so that Xlib's macros stay out of them.

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace korvel::test {

struct WindowPlace {
    int frameLeft = 0, frameTop = 0;    // the frame's outer top-left on the screen
    int innerLeft = 0, innerTop = 0;    // the program's own window (the inner area)
    int innerWidth = 0, innerHeight = 0;
    // A window manager has put it in its frame and is done with it: the inner area sits in the
    // frame where the frame's declared borders (_NET_FRAME_EXTENTS) say.
    bool framed = false;
};

class XWindows {
public:
    explicit XWindows(const std::string& display);
    ~XWindows();
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;

    bool connected() const { return display_ != nullptr; }
    // A window manager following the desktop conventions (EWMH) runs.
    bool windowManagerRunning();
    // The window the window manager manages for this process and shows; 0 when there is none.
    unsigned long managedWindowOf(pid_t pid);
    std::optional<WindowPlace> place(unsigned long window);
    // As the close button or a taskbar does: the window manager asks the program to close.
    void closeThroughWindowManager(unsigned long window);
    // As the user dragging the title bar: the frame's top-left goes to (left, top).
    void moveFrameThroughWindowManager(unsigned long window, int left, int top);
    // As the user dragging an edge: the inner area becomes width × height.
    void resizeThroughWindowManager(unsigned long window, int width, int height);

    // What the screen shows of the window: width × height pixels, 0xRRGGBB each, row by row.
    struct Picture {
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
    };
    std::optional<Picture> picture(unsigned long window);
    // The whole screen (the root window with everything on it).
    std::optional<Picture> screen();
    // Whether the window manager holds the window in this _NET_WM_STATE ("_NET_WM_STATE_ABOVE").
    bool hasState(unsigned long window, const char* state);

    // The process's windows that show, found by _NET_WM_PID anywhere in the tree: the top-level
    // ones (the root their parent, as a popup menu is) and those another program embedded (a
    // tray icon in the notification area), with their place on the screen.
    struct Shown {
        unsigned long window = 0;
        bool embedded = false;
        int left = 0, top = 0, width = 0, height = 0;
    };
    std::vector<Shown> shownWindowsOf(pid_t pid);

private:
    void* display_ = nullptr;  // Display*
};

}  // namespace korvel::test
