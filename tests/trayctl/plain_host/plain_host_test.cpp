// A host that knows only quillon.h (plain_host.cpp, built against the header alone) on a real
// desktop: Xvfb with trayer as the notification area, looked at from outside through X.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/trayer.h"
#include "tests/support/xvfb.h"
#include "tests/trayctl/desktop_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// The host program with its standard input and output on pipes; killed by its pid at the end.
class HostProcess {
public:
    // Starts args[0] with exactly the given environment; nothing is inherited from the test
    // process. posix_spawn does not search PATH, so args[0] has to be a path. On failure pid()
    // stays -1, which the caller must check.
    HostProcess(std::vector<std::string> args, std::vector<std::string> env) {
        int in[2], out[2];
        // Close-on-exec keeps the test's own pipe ends out of the child. The copies made by dup2
        // on descriptors 0 and 1 do not carry the flag, so these two survive the exec.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        for (auto& e : env) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The child's ends are closed here, so that the host holds the only writing end of the
        // output pipe and reading sees its end once the host is gone.
        close(in[0]);
        close(out[1]);
        toHost_ = in[1];
        fromHost_ = out[0];
    }
    ~HostProcess() {
        if (toHost_ >= 0) close(toHost_);
        if (fromHost_ >= 0) close(fromHost_);
        // The check matters: wait() sets pid_ to -1 after collecting the process, and kill with -1
        // would signal every process the user may signal. The waitpid after the kill leaves no
        // zombie behind.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    // The line break ends the command, since the host acts only on whole lines. The result of the
    // write is ignored; a lost command shows up as a missing answer.
    void send(const std::string& line) {
        std::string text = line + "\n";
        (void)!write(toHost_, text.data(), text.size());
    }
    // The next line, "" when none came in time.
    std::string readLine(int timeoutMs = 10000) {
        // One deadline covers the whole call, so output arriving in small pieces does not extend
        // the wait.
        const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            // Lines already buffered are served before the pipe is read, because one read can
            // bring several lines and a poll would then wait for output that is already here.
            if (auto end = buffered_.find('\n'); end != std::string::npos) {
                std::string line = buffered_.substr(0, end);
                buffered_.erase(0, end + 1);
                heard_.push_back(line);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            pollfd p{fromHost_, POLLIN, 0};
            // On a timeout, an unfinished line stays in buffered_ and is completed by a later
            // call.
            if (left <= 0 || poll(&p, 1, int(left)) != 1) return {};
            char chunk[512];
            const ssize_t n = read(fromHost_, chunk, sizeof chunk);
            if (n <= 0) return {};
            buffered_.append(chunk, std::size_t(n));
        }
    }
    // Reads until a line starting with prefix (which is returned); "" when none came in time.
    std::string waitForLine(const std::string& prefix, int timeoutMs = 10000) {
        const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return {};
            std::string line = readLine(int(left));
            if (line.empty() && Clock::now() >= until) return {};
            // Lines that do not match are passed over and remain only in heard_. A later wait
            // cannot find them any more, so a test has to wait for lines in the order in which the
            // host prints them.
            if (line.rfind(prefix, 0) == 0) return line;
        }
    }
    const std::vector<std::string>& heard() const { return heard_; }
    // The exit status once it ends within the time; -1 otherwise.
    int wait(int timeoutMs) {
        // Polls without blocking every 20 ms, so a hanging host cannot hang the test. The answer
        // is also -1 when a signal ended the process. After a timeout pid_ is kept, and the
        // destructor still kills the process.
        const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < until) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // The process has been collected and its number may be reused, so the destructor
                // must not signal it.
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int toHost_ = -1, fromHost_ = -1;
    // Bytes read from the host but not yet returned as a line.
    std::string buffered_;
    std::vector<std::string> heard_;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Windows of one process on the X server, seen as any X client sees them.
class XLook {
public:
    explicit XLook(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        // Atoms are numbers given out by the server for names. They are asked for once here, so
        // the searches can compare plain numbers.
        pidAtom_ = atom("_NET_WM_PID");
        typeAtom_ = atom("_NET_WM_WINDOW_TYPE");
        tooltipAtom_ = atom("_NET_WM_WINDOW_TYPE_TOOLTIP");
    }
    ~XLook() { xcb_disconnect(c_); }
    bool ok() const { return xcb_connection_has_error(c_) == 0; }

    // A shown window of the process inside another client's window: its icon in the tray.
    std::optional<Rect> embeddedIcon(pid_t pid) {
        // Anything whose parent is not the root counts as embedded. This relies on top-level
        // windows being direct children of the root; a window manager that puts them in frames
        // would make them look like icons.
        for (xcb_window_t w : shownWindowsOf(pid))
            if (parentOf(w) != root_) return rectOf(w);
        return std::nullopt;
    }
    // A shown top-level tooltip window of the process: its balloon.
    std::optional<Rect> balloon(pid_t pid) {
        // Only the first entry of the window type list is compared, because cardinal() reads a
        // single value.
        for (xcb_window_t w : shownWindowsOf(pid))
            if (parentOf(w) == root_ && cardinal(w, typeAtom_) == tooltipAtom_) return rectOf(w);
        return std::nullopt;
    }
    // The colour (0xRRGGBB) at a point of the screen.
    std::uint32_t colourAt(int x, int y) {
        // Reads a single pixel of the root window, which includes whatever windows are showing at
        // that point. If the request fails the answer is 0, black, which isRed() turns down.
        auto* image = xcb_get_image_reply(
            c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, std::int16_t(x), std::int16_t(y), 1, 1, ~0u),
            nullptr);
        if (!image) return 0;
        std::uint32_t pixel = 0;
        if (xcb_get_image_data_length(image) >= 4) std::memcpy(&pixel, xcb_get_image_data(image), 4);
        std::free(image);
        // Drops the top byte, which is no part of the colour; isRed() relies on this when it
        // shifts by 16.
        return pixel & 0xFFFFFF;
    }

private:
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(strlen(name)), name), nullptr);
        xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }
    // Reads the first 32 bits of a property, 0 when it is absent or shorter. A window without a
    // process id therefore never matches a real pid.
    std::uint32_t cardinal(xcb_window_t w, xcb_atom_t property) {
        auto* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
        std::uint32_t value = 0;
        if (reply && xcb_get_property_value_length(reply) >= 4)
            std::memcpy(&value, xcb_get_property_value(reply), 4);
        std::free(reply);
        return value;
    }
    xcb_window_t parentOf(xcb_window_t w) {
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr);
        xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
        std::free(tree);
        return parent;
    }
    std::vector<xcb_window_t> shownWindowsOf(pid_t pid) {
        std::vector<xcb_window_t> found, todo = {root_};
        while (!todo.empty()) {
            const xcb_window_t w = todo.back();
            todo.pop_back();
            auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr);
            // A window can vanish between being listed and being asked about; it then gives no
            // reply and is skipped.
            if (!tree) continue;
            const xcb_window_t* children = xcb_query_tree_children(tree);
            todo.insert(todo.end(), children, children + xcb_query_tree_children_length(tree));
            std::free(tree);
            // The host's own window carries no _NET_WM_PID, since plain_host.cpp sets none, so it
            // is not among those found.
            if (w == root_ || cardinal(w, pidAtom_) != std::uint32_t(pid)) continue;
            auto* attributes = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
            // Viewable means that the window and all its ancestors are mapped, so a mapped icon in
            // a hidden tray does not count.
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) found.push_back(w);
            std::free(attributes);
        }
        return found;
    }
    // Geometry gives a position relative to the parent, so the window's origin is translated to
    // the root to get screen coordinates. For example, an origin at 100, 10 with a size of 24 by
    // 24 gives 100, 10, 124, 34. If either reply fails, the rectangle is all zero.
    Rect rectOf(xcb_window_t w) {
        Rect r;
        auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
        auto* at = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 0, 0), nullptr);
        if (g && at) r = Rect{at->dst_x, at->dst_y, at->dst_x + g->width, at->dst_y + g->height};
        std::free(g);
        std::free(at);
        return r;
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t pidAtom_ = XCB_ATOM_NONE, typeAtom_ = XCB_ATOM_NONE, tooltipAtom_ = XCB_ATOM_NONE;
};

// Looks first and checks the time afterwards, so there is at least one look even with a limit of
// 0. T cannot be deduced from a lambda, so callers name it, as in waitFor<Rect>.
template <class T>
std::optional<T> waitFor(const std::function<std::optional<T>()>& look, int ms = 10000) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (auto found = look()) return found;
        if (Clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool waitUntil(const std::function<bool()>& done, int ms = 10000) {
    // False has to become an empty optional: one holding false would still count as found and end
    // the wait at once.
    return waitFor<bool>([&]() -> std::optional<bool> { return done() ? std::optional<bool>(true) : std::nullopt; },
                         ms)
        .has_value();
}

// The pointer to the point first, so whatever is there has seen it come in, then the click.
void clickAt(const std::string& display, int x, int y, int button) {
    // A failing ASSERT leaves only this function; the calling test goes on and fails later at its
    // next wait.
    ASSERT_EQ(trayctl_test::runXdotool(display, {"mousemove", std::to_string(x), std::to_string(y)}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(trayctl_test::runXdotool(display, {"click", std::to_string(button)}), 0);
}

// The host draws its icon in CC2020: red 0xCC is above 0xA0, while green and blue 0x20 are below
// 0x60. The margins leave room for a shade that is not exactly the one drawn.
bool isRed(std::uint32_t rgb) { return (rgb >> 16) > 0xA0 && ((rgb >> 8) & 0xFF) < 0x60 && (rgb & 0xFF) < 0x60; }

// The steps build on each other: the icon's position gives the point to click, the balloon is
// clicked where it was found, and destroying the window needs the icon still in place. The host's
// lines are read in the order it prints them.
TEST(PlainHost, ShowsATrayIconAndABalloonWithOnlyThePublicHeader) {
    korvel::test::TempFolder home;
    for (const char* dir : {"config", "data", "cache", "runtime"}) std::filesystem::create_directories(home / dir);
    // The XDG rules want the runtime directory open to its owner alone.
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    korvel::test::Xvfb xvfb;
    if (xvfb.display().empty()) GTEST_SKIP() << "no Xvfb";
    korvel::test::Trayer trayer(xvfb.display(), home.path(), home / "trayer.log");
    ASSERT_TRUE(trayer.started());
    XLook x(xvfb.display());
    ASSERT_TRUE(x.ok());

    // No session bus: the icon goes to the X tray.
    HostProcess host({PLAIN_HOST, QUILLON_LIBRARY},
                     {"DISPLAY=" + xvfb.display(), "HOME=" + home.path().string(),
                      "XDG_CONFIG_HOME=" + (home / "config").string(), "XDG_DATA_HOME=" + (home / "data").string(),
                      "XDG_CACHE_HOME=" + (home / "cache").string(), "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
                      "PATH=/usr/bin:/bin"});
    ASSERT_GT(host.pid(), 0);

    // Create with no window is refused with the engine's error, before and after the library has
    // a window system of its own.
    EXPECT_EQ(host.readLine(), "create0 alone 0x80020009 0x8004331B Invalid window");
    const std::string attached = host.readLine(20000);
    ASSERT_EQ(attached.rfind("hwnd 0x00000000 ", 0), 0u) << attached;
    // The prefix "hwnd 0x00000000 " is 16 characters long, so the handle starts at index 16. The
    // ASSERT before it makes sure there is something to cut and convert.
    EXPECT_GT(std::stoi(attached.substr(16)), 0);
    EXPECT_EQ(host.readLine(), "create0 attached 0x80020009 0x8004331B Invalid window");
    EXPECT_EQ(host.readLine(), "create 0x00000000");

    // The icon sits in trayer, red as the host drew it, where the locator says it is.
    const std::optional<Rect> icon = waitFor<Rect>([&] { return x.embeddedIcon(host.pid()); }, 15000);
    ASSERT_TRUE(icon) << "the icon is not in the tray";
    const int cx = (icon->left + icon->right) / 2, cy = (icon->top + icon->bottom) / 2;
    EXPECT_TRUE(waitUntil([&] { return isRed(x.colourAt(cx, cy)); })) << std::hex << x.colourAt(cx, cy);
    std::string located;
    // Has to match the format the host prints for the rect command, since whole lines are
    // compared.
    const std::string expected = "rect " + std::to_string(icon->left) + " " + std::to_string(icon->top) + " " +
                                 std::to_string(icon->right) + " " + std::to_string(icon->bottom);
    // The command is sent anew on each try, because the locator's answer may lag behind what X
    // already shows. The last answer is kept for the failure message.
    EXPECT_TRUE(waitUntil([&] {
        host.send("rect");
        return (located = host.waitForLine("rect ")) == expected;
    })) << located << " against " << expected;

    // Its clicks reach the host's sink.
    clickAt(xvfb.display(), cx, cy, 3);
    // One click with button 3 has to arrive as two events with the same id, 516 first and then
    // 517.
    EXPECT_EQ(host.waitForLine("event 1 516"), "event 1 516");
    EXPECT_EQ(host.waitForLine("event 1 517"), "event 1 517");

    // A balloon comes up, and a click on it comes back as the balloon's click.
    host.send("balloon");
    EXPECT_EQ(host.waitForLine("balloon "), "balloon 0x00000000");
    const std::optional<Rect> balloon = waitFor<Rect>([&] { return x.balloon(host.pid()); });
    ASSERT_TRUE(balloon) << "no balloon";
    EXPECT_GT(balloon->right - balloon->left, 60);
    clickAt(xvfb.display(), (balloon->left + balloon->right) / 2, (balloon->top + balloon->bottom) / 2, 1);
    // The space in the prefix keeps ids such as 40 from matching, and the comparison then checks
    // the argument.
    EXPECT_EQ(host.waitForLine("event 4 "), "event 4 1029");
    EXPECT_TRUE(waitUntil([&] { return !x.balloon(host.pid()); })) << "the balloon stayed";

    // The host's window destroyed: its handle ends and the icon leaves the tray.
    host.send("destroy");
    EXPECT_EQ(host.waitForLine("destroyed"), "destroyed");
    EXPECT_TRUE(waitUntil([&] { return !x.embeddedIcon(host.pid()); })) << "the icon stayed";

    // It ends cleanly.
    host.send("quit");
    // The host prints this line only after it has removed the icon and released its objects, so it
    // shows that the teardown got through.
    EXPECT_EQ(host.waitForLine("bye"), "bye");
    // A crash after the last line would still be caught here, since an end by signal gives -1.
    EXPECT_EQ(host.wait(10000), 0);
}

}  // namespace
