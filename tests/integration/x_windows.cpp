/*
 * Inspects and steers another program's windows over one Xlib connection, opened in the
 * constructor and closed in the destructor. Queries read window properties through cardinals() and
 * the rest straight from Xlib; a window that has vanished gives an empty, zero, false or nullopt
 * answer. Requests go to the root window through sendToRoot() and return before the window manager
 * has acted, so a caller polls, for example with place(), to see the result. screen() and
 * hasState() check for a failed connection themselves; the other queries and the requests need
 * connected() to be true.
 */
#include "x_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace korvel::test {

namespace {

Display* dpy(void* display) { return static_cast<Display*>(display); }

// Windows come and go while a test looks at them; a vanished one is not a reason to end the test.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Reads a property as a list of 32-bit items, also for atoms and window ids. A missing property,
// another type or format and a vanished window all give an empty list, so callers test the size
// and not an error. The length of 1024 counts 32-bit units: later items are not read.
std::vector<unsigned long> cardinals(Display* d, Window window, const char* name, Atom type) {
    std::vector<unsigned long> values;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, window, XInternAtom(d, name, False), 0, 1024, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        data) {
        if (actualType == type && format == 32) {
            // Xlib hands out format 32 data as an array of C longs, even where a long has 64 bits;
            // reading it as 32-bit integers would split the values.
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            values.assign(longs, longs + count);
        }
        // Freed outside the type check, as Xlib can return a buffer for a property of another type
        // too.
        XFree(data);
    }
    return values;
}

// Window managers listen for these requests on the root window, under the two substructure masks,
// while the event names the window it is about. A client message of format 32 carries five longs;
// those not given stay 0 from the initialisation.
void sendToRoot(Display* d, Window window, const char* message, std::vector<long> data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, message, False);
    event.xclient.format = 32;
    for (std::size_t i = 0; i < data.size() && i < 5; ++i) event.xclient.data.l[i] = data[i];
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // No reply is read here, so without the flush the request could stay in Xlib's output buffer.
    XFlush(d);
}

}  // namespace

XWindows::XWindows(const std::string& display) {
    // Xlib's default handler ends the process on an error such as BadWindow. The replacement holds
    // for the whole process, and failed calls then report through their return values.
    XSetErrorHandler(ignoreErrors);
    display_ = XOpenDisplay(display.c_str());
}

XWindows::~XWindows() {
    if (display_) XCloseDisplay(dpy(display_));
}

bool XWindows::windowManagerRunning() {
    Display* d = dpy(display_);
    return !cardinals(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
}

unsigned long XWindows::managedWindowOf(pid_t pid) {
    Display* d = dpy(display_);
    for (unsigned long window : cardinals(d, DefaultRootWindow(d), "_NET_CLIENT_LIST", XA_WINDOW)) {
        const auto owner = cardinals(d, window, "_NET_WM_PID", XA_CARDINAL);
        XWindowAttributes attributes{};
        // IsViewable needs the window and all its ancestors mapped, so a minimised or not yet
        // shown window does not count.
        if (owner.size() == 1 && owner[0] == static_cast<unsigned long>(pid) &&
            XGetWindowAttributes(d, window, &attributes) && attributes.map_state == IsViewable)
            return window;
    }
    return 0;
}

std::optional<WindowPlace> XWindows::place(unsigned long window) {
    Display* d = dpy(display_);
    const Window root = DefaultRootWindow(d);
    XWindowAttributes inner{};
    if (!XGetWindowAttributes(d, window, &inner)) return std::nullopt;
    WindowPlace place;
    place.innerWidth = inner.width;
    place.innerHeight = inner.height;
    Window child = 0;
    if (!XTranslateCoordinates(d, window, root, 0, 0, &place.innerLeft, &place.innerTop, &child))
        return std::nullopt;
    // The frame is the window manager's window that holds the program's window, right below the root.
    Window frame = window;
    // Climbs from parent to parent until the next one is the root. A window directly below the
    // root leaves the loop at once with frame == window, and so is never reported as framed.
    for (;;) {
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, frame, &rootReturn, &parent, &children, &count)) return std::nullopt;
        if (children) XFree(children);
        if (parent == root || parent == 0) break;
        frame = parent;
    }
    XWindowAttributes outer{};
    if (!XGetWindowAttributes(d, frame, &outer)) return std::nullopt;
    place.frameLeft = outer.x;  // the outer corner, border included
    place.frameTop = outer.y;
    const auto extents = cardinals(d, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);  // left, right, top, bottom
    // Both offsets must agree with the declared borders, which rules out the moments when the
    // window is reparented but not yet in position. With extents 1, 1, 20, 5 the inner corner must
    // lie 1 right of and 20 below the frame's. Borders of 0 pass when both corners coincide.
    place.framed = frame != window && extents.size() == 4 &&
                   place.innerLeft - place.frameLeft == static_cast<int>(extents[0]) &&
                   place.innerTop - place.frameTop == static_cast<int>(extents[2]);
    return place;
}

void XWindows::closeThroughWindowManager(unsigned long window) {
    sendToRoot(dpy(display_), window, "_NET_CLOSE_WINDOW", {CurrentTime, 2 /* from a pager or the user */});
}

void XWindows::moveFrameThroughWindowManager(unsigned long window, int left, int top) {
    // North-west gravity: (left, top) is where the frame's top-left goes. Position only.
    const long flags = NorthWestGravity | (1L << 8) | (1L << 9) | (2L << 12);
    sendToRoot(dpy(display_), window, "_NET_MOVERESIZE_WINDOW", {flags, left, top, 0, 0});
}

void XWindows::resizeThroughWindowManager(unsigned long window, int width, int height) {
    // The window's own gravity; size only, asked as a user's tool would.
    const long flags = (1L << 10) | (1L << 11) | (2L << 12);
    sendToRoot(dpy(display_), window, "_NET_MOVERESIZE_WINDOW", {flags, 0, 0, width, height});
}

std::optional<XWindows::Picture> XWindows::screen() {
    // DefaultRootWindow reads through the display pointer, so the check has to come first.
    if (!display_) return std::nullopt;
    return picture(DefaultRootWindow(dpy(display_)));
}

bool XWindows::hasState(unsigned long window, const char* state) {
    if (!display_) return false;
    Display* d = dpy(display_);
    const Atom wanted = XInternAtom(d, state, False);
    for (unsigned long atom : cardinals(d, window, "_NET_WM_STATE", XA_ATOM))
        if (atom == wanted) return true;
    return false;
}

std::optional<XWindows::Picture> XWindows::picture(unsigned long window) {
    Display* d = dpy(display_);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, window, &attributes)) return std::nullopt;
    // The server refuses this for a window that is not viewable or lies partly off the screen; the
    // result is then null.
    XImage* image = XGetImage(d, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    Picture picture{attributes.width, attributes.height, {}};
    picture.pixels.reserve(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xffffff));
    XDestroyImage(image);
    return picture;
}

std::vector<XWindows::Shown> XWindows::shownWindowsOf(pid_t pid) {
    Display* d = dpy(display_);
    const Window root = DefaultRootWindow(d);
    std::vector<Shown> found;
    // A window and whether it lies inside one of the process's: the native children of its own
    // windows are parts of those, not windows of their own.
    std::vector<std::pair<Window, bool>> pending{{root, false}};
    // Walks the whole tree with an explicit stack. Children of the process's own windows are still
    // visited, but carry insideOwn and so are not reported.
    while (!pending.empty()) {
        const auto [parent, insideOwn] = pending.back();
        pending.pop_back();
        Window rootReturn = 0, parentReturn = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, parent, &rootReturn, &parentReturn, &children, &count)) continue;
        for (unsigned int i = 0; i < count; ++i) {
            const Window window = children[i];
            const auto owner = cardinals(d, window, "_NET_WM_PID", XA_CARDINAL);
            const bool own = owner.size() == 1 && owner[0] == static_cast<unsigned long>(pid);
            pending.emplace_back(window, insideOwn || own);
            XWindowAttributes attributes{};
            if (!own || insideOwn || !XGetWindowAttributes(d, window, &attributes) ||
                attributes.map_state != IsViewable)
                continue;
            Shown shown;
            shown.window = window;
            // True for any parent but the root, so a window inside a window manager's frame has it
            // set as well.
            shown.embedded = parent != root;
            Window child = 0;
            XTranslateCoordinates(d, window, root, 0, 0, &shown.left, &shown.top, &child);
            shown.width = attributes.width;
            shown.height = attributes.height;
            found.push_back(shown);
        }
        if (children) XFree(children);
    }
    return found;
}

}  // namespace korvel::test
