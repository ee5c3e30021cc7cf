// Timers: WM_TIMER through the window's current procedure, ticked by a hand-driven driver.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/winsys/winsys.h"
#include "tests/winsys/test_support.h"

using namespace korvel::winsys;
using winsys_test::FakeTimerDriver;
using winsys_test::TempFolder;

namespace {

// One delivered WM_TIMER: which procedure got it, for which window and with which timer id. The
// defaulted comparison lets a test check the whole list, order included.
struct Tick {
    std::string proc;
    HWND hwnd;
    WPARAM id;
    bool operator==(const Tick&) const = default;
};
std::vector<Tick> g_ticks;
std::function<void(HWND, WPARAM)> g_onTick;  // what a test wants done inside a tick

LRESULT firstProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_TIMER) {
        g_ticks.push_back({"first", h, w});
        if (g_onTick) g_onTick(h, w);
    }
    return 0;
}

LRESULT secondProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_TIMER) g_ticks.push_back({"second", h, w});
    return 0;
}

// Members are destroyed in reverse order, so ws ends while the driver and the folder still exist;
// it stops its remaining timers on that driver. The window is made before SetUp attaches the
// driver.
struct TimersTest : ::testing::Test {
    TempFolder folder;
    FakeTimerDriver driver;
    WindowSystem ws{folder.path()};
    HWND h = ws.createWindow("Timed", 0, 0, &firstProc);
    void SetUp() override {
        g_ticks.clear();
        g_onTick = nullptr;
        ws.setTimerDriver(&driver);
    }
};

// The procedure is swapped between two ticks of one timer. The second tick must reach secondProc,
// so the procedure is looked up at each tick and not remembered when the timer is set.
TEST_F(TimersTest, TickDeliversTheIdThroughTheCurrentProcedure) {
    EXPECT_EQ(ws.setTimer(h, 7, 500), 7u);
    int id = driver.only();
    ASSERT_NE(id, 0);
    EXPECT_EQ(driver.running[id].periodMs, 500);
    driver.fire(id);
    ws.setWindowProc(h, &secondProc);
    driver.fire(id);
    EXPECT_EQ(g_ticks, (std::vector<Tick>{{"first", h, 7}, {"second", h, 7}}));
}

// The pair of window and id names a timer. Setting it again stops the old driver timer and starts
// another with a new driver id, so a changed period takes effect.
TEST_F(TimersTest, SameWindowAndIdReplacesTheTimer) {
    ws.setTimer(h, 1, 500);
    int old = driver.only();
    ws.setTimer(h, 1, 250);
    int now = driver.only();
    ASSERT_NE(now, 0);
    EXPECT_NE(now, old);
    EXPECT_EQ(driver.running[now].periodMs, 250);
    EXPECT_EQ(driver.stopped, std::vector<int>{old});
}

TEST_F(TimersTest, IdsAreKeptApartPerWindow) {
    HWND other = ws.createWindow("Other", 0, 0, &secondProc);
    ws.setTimer(h, 1, 100);
    ws.setTimer(h, 2, 100);
    ws.setTimer(other, 1, 100);
    EXPECT_EQ(driver.running.size(), 3u);
    // Driver ids grow with each start and the map is sorted by them, so the ticks arrive in the
    // order of the three calls above.
    driver.fireAll();
    EXPECT_EQ(g_ticks, (std::vector<Tick>{{"first", h, 1}, {"first", h, 2}, {"second", other, 1}}));
}

TEST_F(TimersTest, KillStopsOnlyThatTimer) {
    ws.setTimer(h, 1, 100);
    ws.setTimer(h, 2, 100);
    EXPECT_TRUE(ws.killTimer(h, 1));
    EXPECT_FALSE(ws.killTimer(h, 1));
    EXPECT_FALSE(ws.killTimer(h, 99));
    driver.fireAll();
    EXPECT_EQ(g_ticks, (std::vector<Tick>{{"first", h, 2}}));
}

// Destroying the parent takes the child along, so the timers of both windows must be gone from the
// driver.
TEST_F(TimersTest, TimersDieWithTheirWindow) {
    HWND child = ws.createWindow("Child", h, 0, &secondProc);
    ws.setTimer(h, 1, 100);
    ws.setTimer(child, 1, 100);
    ws.destroyWindow(h);
    EXPECT_TRUE(driver.running.empty());
    EXPECT_FALSE(ws.killTimer(h, 1));
}

TEST_F(TimersTest, TickMayKillOrReplaceItsOwnTimer) {
    ws.setTimer(h, 1, 100);
    int id = driver.only();
    g_onTick = [&](HWND w, WPARAM t) { ws.killTimer(w, t); };
    driver.fire(id);
    EXPECT_TRUE(driver.running.empty());

    ws.setTimer(h, 2, 100);
    // Here the tick sets its own pair again with a period of 40. Exactly one timer may be left,
    // the new one.
    g_onTick = [&](HWND w, WPARAM t) { ws.setTimer(w, t, 40); };
    driver.fire(driver.only());
    ASSERT_NE(driver.only(), 0);
    EXPECT_EQ(driver.running.begin()->second.periodMs, 40);
}

TEST_F(TimersTest, TickMayDestroyTheWindow) {
    ws.setTimer(h, 1, 100);
    ws.setTimer(h, 2, 100);
    g_onTick = [&](HWND w, WPARAM) { ws.destroyWindow(w); };
    driver.fireAll();  // the second timer died before its turn
    EXPECT_EQ(g_ticks.size(), 1u);
    EXPECT_TRUE(driver.running.empty());
}

TEST_F(TimersTest, ALateTickOfAStoppedTimerIsIgnored) {
    ws.setTimer(h, 1, 100);
    // This copy plays a tick that was already on its way when the timer was stopped. The last
    // timer has the same window and id, so that pair alone can't tell the two apart.
    auto tick = driver.running.begin()->second.onTick;
    ws.killTimer(h, 1);
    tick();
    ws.setTimer(h, 1, 100);
    tick();  // the old timer's callback must not feed the new timer
    EXPECT_TRUE(g_ticks.empty());
}

TEST_F(TimersTest, ReturnsAndPeriods) {
    struct Case {
        HWND hwnd;
        std::uintptr_t id;
        unsigned period;
        std::uintptr_t result;
        int drivenPeriod;
    };
    // Periods are brought into the range from 10 to the largest int: 0 and 9 become 10, while
    // 4000000000 becomes 2147483647. The last two handles are not windows, so the result is 0 and
    // nothing starts.
    const Case cases[] = {
        {h, 5, 500, 5, 500}, {h, 0, 100, 1, 100},  // id 0 works; the result only says "done"
        {h, 6, 0, 6, 10},                          // Windows' minimum period
        {h, 7, 9, 7, 10},    {h, 8, 10, 8, 10},      {h, 9, 4000000000u, 9, 2147483647},
        {0, 1, 100, 0, 0},   {123456, 1, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Empties only the fake's map, so that begin() below is this case's timer and not one left
        // by an earlier case.
        driver.running.clear();
        EXPECT_EQ(ws.setTimer(c.hwnd, c.id, c.period), c.result);
        if (c.result)
            EXPECT_EQ(driver.running.begin()->second.periodMs, c.drivenPeriod);
        else
            EXPECT_TRUE(driver.running.empty());
    }
}

TEST_F(TimersTest, RefusedByTheDriver) {
    driver.refuse = true;
    // A refused start leaves no record behind, which is why the kill below finds nothing.
    EXPECT_EQ(ws.setTimer(h, 1, 100), 0u);
    EXPECT_FALSE(ws.killTimer(h, 1));
}

TEST_F(TimersTest, TimersWaitForADriverAndMoveBetweenDrivers) {
    ws.setTimerDriver(nullptr);
    EXPECT_EQ(ws.setTimer(h, 3, 100), 3u);  // waits
    FakeTimerDriver second;
    ws.setTimerDriver(&second);
    ASSERT_NE(second.only(), 0);
    second.fireAll();
    EXPECT_EQ(g_ticks, (std::vector<Tick>{{"first", h, 3}}));

    // The system outlives the local driver, so it must be moved off it before this test returns.
    // The move stops the timer on the old driver and starts it on the new one.
    ws.setTimerDriver(&driver);
    EXPECT_TRUE(second.running.empty());
    EXPECT_NE(driver.only(), 0);
    ws.setTimerDriver(nullptr);
    EXPECT_TRUE(driver.running.empty());
}

TEST(TimersEnd, TheSystemStopsItsTimersWhenItEnds) {
    TempFolder folder;
    // Declared outside the block so that it outlives the system and can still be looked at
    // afterwards.
    FakeTimerDriver driver;
    {
        WindowSystem ws(folder.path());
        ws.setTimerDriver(&driver);
        ws.setTimer(ws.createWindow("W"), 1, 100);
    }
    EXPECT_TRUE(driver.running.empty());
}

}  // namespace
