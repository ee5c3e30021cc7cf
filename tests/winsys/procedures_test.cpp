// Window procedures: replacement, call-previous chains as the subclassing engine
// builds them, and the destroy notification.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/winsys/winsys.h"
#include "tests/winsys/test_support.h"

using namespace korvel::winsys;
using winsys_test::TempFolder;

namespace {

// Checks which window procedure gets a message, in what order stacked procedures run, and what
// happens while a window is being destroyed. The test procedures are plain functions without
// captured state, so they report through this log or the Observed statics and find the system
// through WindowSystem::current(). The fixture therefore sets the current system before each test
// and clears the log. The later tests change the window tree from inside WM_DESTROY.
std::vector<std::string> g_log;

WindowSystem& ws() { return *WindowSystem::current(); }

// Answers WM_USER with a fixed 100, the number the layers add to, and leaves other messages to the
// default procedure.
LRESULT baseProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    g_log.push_back("base " + std::to_string(msg));
    return msg == WM_USER ? 100 : WindowSystem::defWindowProc(h, msg, w, l);
}

// A subclass layer written the way MSubclass writes its dispatcher: the replaced procedure
// lives in the property named by the handle's decimal text, and is called through
// callWindowProc; on WM_DESTROY the layer puts the old procedure back.
template <int Layer>
LRESULT layerProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // Logged before calling on, so the log lists the newest layer first.
    g_log.push_back("layer" + std::to_string(Layer) + " " + std::to_string(msg));
    std::string key = std::to_string(h) + "#layer" + std::to_string(Layer);
    auto old = reinterpret_cast<WNDPROC>(ws().getProp(h, key));
    // The old procedure stays in the local variable, so the call below still reaches it after the
    // property is gone.
    if (msg == WM_DESTROY && old) {
        ws().setWindowProc(h, old);
        ws().removeProp(h, key);
    }
    LRESULT r = old ? ws().callWindowProc(old, h, msg, w, l) : 0;
    // Only the WM_USER result is changed; others, such as the 1 for a text set, must come back
    // through the chain as they were.
    return msg == WM_USER ? r + Layer : r;
}

template <int Layer>
void subclass(HWND h) {
    WNDPROC old = ws().setWindowProc(h, &layerProc<Layer>);
    ASSERT_NE(old, nullptr);
    // The key must match the one layerProc builds, or the layer finds no previous procedure and
    // answers 0.
    ws().setProp(h, std::to_string(h) + "#layer" + std::to_string(Layer),
                 reinterpret_cast<std::intptr_t>(old));
}

struct ProceduresTest : ::testing::Test {
    // Declared before the system so that the folder outlives it.
    TempFolder folder;
    WindowSystem system{folder.path()};
    void SetUp() override {
        WindowSystem::setCurrent(&system);
        g_log.clear();
    }
    void TearDown() override { WindowSystem::setCurrent(nullptr); }
};

TEST_F(ProceduresTest, WithoutAProcedureTheDefaultOneRuns) {
    HWND h = system.createWindow("Plain");
    EXPECT_EQ(system.windowProc(h), &WindowSystem::defWindowProc);
}

TEST_F(ProceduresTest, SetReturnsTheOldProcedure) {
    HWND h = system.createWindow("W", 0, 0, &baseProc);
    EXPECT_EQ(system.setWindowProc(h, &layerProc<1>), &baseProc);
    EXPECT_EQ(system.windowProc(h), &layerProc<1>);
    EXPECT_EQ(system.setWindowProc(h, &baseProc), &layerProc<1>);
    EXPECT_EQ(system.setWindowProc(h, nullptr), nullptr);  // refused, unchanged
    EXPECT_EQ(system.windowProc(h), &baseProc);
    // An unknown handle gives nullptr as well, so that result alone does not tell a bad window
    // from a bad procedure.
    EXPECT_EQ(system.setWindowProc(987654, &baseProc), nullptr);
}

TEST_F(ProceduresTest, ChainRunsNewestFirstDownToTheOriginal) {
    HWND h = system.createWindow("W", 0, 0, &baseProc);
    subclass<1>(h);
    subclass<2>(h);
    // The base gives 100, layer 1 makes it 101 and layer 2 makes it 103.
    EXPECT_EQ(system.sendMessage(h, WM_USER, 0, 0), 103);
    EXPECT_EQ(g_log, (std::vector<std::string>{"layer2 1024", "layer1 1024", "base 1024"}));

    // The chain reaches the default procedure at its end.
    EXPECT_EQ(system.sendSetText(h, "through the chain"), 1);
    EXPECT_EQ(system.windowText(h), "through the chain");
}

TEST_F(ProceduresTest, CallWindowProcCallsWhatItIsGiven) {
    HWND h = system.createWindow("W", 0, 0, &layerProc<1>);
    EXPECT_EQ(system.callWindowProc(&baseProc, h, WM_USER, 0, 0), 100);
    // The window's own procedure is layerProc<1>, yet no layer line appears: the call does not
    // look at what the window has installed.
    EXPECT_EQ(g_log, (std::vector<std::string>{"base 1024"}));
    EXPECT_EQ(system.callWindowProc(nullptr, h, WM_USER, 0, 0), 0);
}

TEST_F(ProceduresTest, DestroyGoesThroughTheCurrentProcedureWhichMayUnhookItself) {
    HWND h = system.createWindow("W", 0, 0, &baseProc);
    subclass<1>(h);
    subclass<2>(h);
    EXPECT_TRUE(system.destroyWindow(h));
    // Each layer reinstalls the one below while the message is on its way, and still every
    // procedure hears it exactly once.
    EXPECT_EQ(g_log, (std::vector<std::string>{"layer2 2", "layer1 2", "base 2"}));
    EXPECT_FALSE(system.isWindow(h));
}

struct Observed {
    static inline std::vector<std::string> events;
    static inline std::map<HWND, std::string> names;
};

LRESULT recordingProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_DESTROY) {
        // While it hears WM_DESTROY the window is still a window with its properties and parent.
        bool alive = ws().isWindow(h) && ws().getProp(h, "tag") == 1;
        Observed::events.push_back(Observed::names[h] + (alive ? "" : " (dead!)"));
        // The nested call must return false at once; starting over would send WM_DESTROY again
        // without end.
        EXPECT_FALSE(ws().destroyWindow(h)) << "destroying itself again must do nothing";
    }
    return WindowSystem::defWindowProc(h, msg, w, l);
}

TEST_F(ProceduresTest, ParentHearsDestroyBeforeItsChildrenAndAllGo) {
    Observed::events.clear();
    auto make = [&](const std::string& name, HWND parent) {
        HWND h = system.createWindow(name, parent, 0, &recordingProc);
        // recordingProc looks for this value to tell that the properties still exist during
        // WM_DESTROY.
        system.setProp(h, "tag", 1);
        Observed::names[h] = name;
        return h;
    };
    HWND top = make("top", 0);
    HWND a = make("a", top);
    HWND a1 = make("a1", a);
    HWND b = make("b", top);
    HWND keep = make("keep", 0);

    EXPECT_TRUE(system.destroyWindow(top));
    // Depth first: a's child a1 comes before a's sibling b, and siblings go in the order they were
    // created.
    EXPECT_EQ(Observed::events, (std::vector<std::string>{"top", "a", "a1", "b"}));
    for (HWND h : {top, a, a1, b}) EXPECT_FALSE(system.isWindow(h));
    EXPECT_TRUE(system.isWindow(keep));
    EXPECT_EQ(system.firstChild(0), keep);
}

LRESULT spawningProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_DESTROY) Observed::names[ws().createWindow("late", h)] = "late";
    return WindowSystem::defWindowProc(h, msg, w, l);
}

TEST_F(ProceduresTest, ChildCreatedDuringDestroyGoesToo) {
    HWND top = system.createWindow("top", 0, 0, &spawningProc);
    system.destroyWindow(top);
    // Parent 0 stands for the top level, so an empty list also shows that the late child was not
    // left there as an orphan.
    EXPECT_EQ(system.firstChild(0), 0);
}

LRESULT parentKillerProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // The parent check ends the recursion, since a top-level window has parent 0.
    if (msg == WM_DESTROY && ws().parent(h)) ws().destroyWindow(ws().parent(h));
    return 0;
}

TEST_F(ProceduresTest, ChildDestroyingItsParentMeanwhileEndsCleanly) {
    HWND top = system.createWindow("top", 0, 0, &parentKillerProc);
    HWND child = system.createWindow("child", top, 0, &parentKillerProc);
    // The child's WM_DESTROY destroys top, whose own teardown meets the child already on its way
    // out; the outer call must still finish and return true.
    EXPECT_TRUE(system.destroyWindow(child));
    EXPECT_FALSE(system.isWindow(child));
    EXPECT_FALSE(system.isWindow(top));
}

}  // namespace
