// A plug-in loaded with dlopen works on the host's windows through the one shared winsys: the
// same window table, the same current system, the same dispatch state. Loaded twice, it refuses
// the second subclass and the host goes on.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/winsys/winsys.h"
#include "tests/winsys/plugin_api.h"
#include "tests/winsys/test_support.h"

using namespace korvel::winsys;
using winsys_test::Attach;
using winsys_test::Heard;
using winsys_test::PluginApi;

namespace winsys_test {

void PrintTo(Attach a, std::ostream* out) {
    const char* names[] = {"Attached", "NoWindowSystem", "NoSuchWindow", "AlreadyAttached"};
    *out << names[int(a)];
}

void PrintTo(const Heard& h, std::ostream* out) {
    *out << "{msg " << h.msg << ", wParam " << h.wParam << ", text length " << h.textLength << "}";
}

}  // namespace winsys_test

namespace {

std::vector<UINT> g_hostHeard;

LRESULT hostProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    g_hostHeard.push_back(msg);
    return msg == WM_USER ? 500 + LRESULT(w) : WindowSystem::defWindowProc(h, msg, w, l);
}

class Plugin {
public:
    explicit Plugin(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (!handle_) ADD_FAILURE() << "dlopen " << path << ": " << dlerror();
    }
    ~Plugin() {
        if (handle_) dlclose(handle_);
    }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    const PluginApi& api() const {
        auto entry = reinterpret_cast<winsys_test::PluginEntry*>(dlsym(handle_, winsys_test::kPluginEntry));
        if (!entry) throw std::runtime_error("the plug-in has no entry point");
        return *entry();
    }

private:
    void* handle_;
};

struct PluginTest : ::testing::Test {
    winsys_test::TempFolder folder;
    WindowSystem system{folder.path()};
    winsys_test::FakeTimerDriver driver;
    HWND window = 0;

    void SetUp() override {
        g_hostHeard.clear();
        system.setTimerDriver(&driver);
        WindowSystem::setCurrent(&system);
        window = system.createWindow("KorvelHost", 0, 0, &hostProc);
    }
    void TearDown() override {
        WindowSystem::setCurrent(nullptr);
        system.setTimerDriver(nullptr);
    }
};

TEST_F(PluginTest, SeesTheHostsWindowsCurrentSystemAndDispatch) {
    Plugin plugin(WINSYS_TEST_PLUGIN);
    const PluginApi& api = plugin.api();
    ASSERT_EQ(api.attach("korvelhost"), Attach::Attached);
    EXPECT_EQ(api.system(), &system);
    EXPECT_EQ(system.windowProc(window), api.procedure) << "the host's table holds the plug-in's procedure";

    // With no current system, the plug-in's default procedure can reach the window only through
    // the dispatch state the host's sendMessage set up.
    WindowSystem::setCurrent(nullptr);
    system.sendMessage(window, WM_SETTEXT, 0, LPARAM("from host"));
    ASSERT_EQ(system.setTimer(window, 7, 100), 7u);
    driver.fire(driver.only());
    EXPECT_EQ(system.sendMessage(window, WM_USER, 3, 0), 503) << "the host's answer comes back through the plug-in";

    EXPECT_EQ(api.heard(), (std::vector<Heard>{{WM_SETTEXT, 0, 9}, {WM_TIMER, 7, 9}, {WM_USER, 3, 9}}));
    EXPECT_EQ(g_hostHeard, (std::vector<UINT>{WM_SETTEXT, WM_TIMER, WM_USER}));
    EXPECT_EQ(system.windowText(window), "from host");

    api.detach();
    EXPECT_EQ(system.windowProc(window), &hostProc);
    system.sendMessage(window, WM_USER, 0, 0);
    EXPECT_EQ(api.heard().size(), 3u) << "a detached plug-in hears nothing";
}

TEST_F(PluginTest, UnhooksItselfWhenTheWindowIsDestroyed) {
    Plugin plugin(WINSYS_TEST_PLUGIN);
    const PluginApi& api = plugin.api();
    ASSERT_EQ(api.attach("KorvelHost"), Attach::Attached);
    EXPECT_TRUE(system.destroyWindow(window));
    EXPECT_EQ(api.heard(), (std::vector<Heard>{{WM_DESTROY, 0, 0}}));
    EXPECT_EQ(g_hostHeard, (std::vector<UINT>{WM_DESTROY}));
    api.detach();  // nothing left to undo
}

TEST_F(PluginTest, RefusesAWindowItHasAlready) {
    EXPECT_EQ(Plugin(WINSYS_TEST_PLUGIN).api().attach("NoSuchClass"), Attach::NoSuchWindow);
    WindowSystem::setCurrent(nullptr);
    EXPECT_EQ(Plugin(WINSYS_TEST_PLUGIN).api().attach("KorvelHost"), Attach::NoWindowSystem);
    WindowSystem::setCurrent(&system);

    // A second copy of the file is a second image with state of its own: only the mark on the
    // window, kept by the one winsys, tells it the window is taken.
    std::filesystem::path copy = std::filesystem::path(folder.path()) / "copy_of_plugin.so";
    std::filesystem::copy_file(WINSYS_TEST_PLUGIN, copy);

    Plugin first(WINSYS_TEST_PLUGIN);
    ASSERT_EQ(first.api().attach("KorvelHost"), Attach::Attached);
    EXPECT_EQ(first.api().attach("KorvelHost"), Attach::AlreadyAttached) << "the entry called twice";
    for (const std::string& path : {std::string(WINSYS_TEST_PLUGIN), copy.string()}) {
        SCOPED_TRACE("loaded again from " + path);
        Plugin again(path);
        EXPECT_EQ(again.api().attach("KorvelHost"), Attach::AlreadyAttached);
        EXPECT_EQ(system.windowProc(window), first.api().procedure);
    }

    // The host goes on, each message heard once on each side.
    EXPECT_EQ(system.sendMessage(window, WM_USER, 1, 0), 501);
    EXPECT_EQ(first.api().heard(), (std::vector<Heard>{{WM_USER, 1, 0}}));
    EXPECT_EQ(g_hostHeard, (std::vector<UINT>{WM_USER}));
    first.api().detach();
    EXPECT_EQ(system.windowProc(window), &hostProc);
}

}  // namespace
