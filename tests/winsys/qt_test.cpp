// The Qt event loop drives winsys: QTimer ticks and the socket notifier for incoming messages.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "platform/winsys/qt/incoming_watcher.h"
#include "platform/winsys/qt/qt_timer_driver.h"
#include "platform/winsys/winsys.h"
#include "tests/winsys/peer_protocol.h"
#include "tests/winsys/test_support.h"

using namespace korvel::winsys;
using winsys_test::Peer;
using winsys_test::TempFolder;

namespace {

// Runs a real Qt event loop and checks that it carries both timer ticks and messages from another
// process into winsys. In each test a callback quits the loop once the expected thing has
// happened, and a time limit ends it otherwise. The window procedure is a plain function, so it
// counts in this global, which the timer test resets first.
int g_ticks = 0;

LRESULT countingProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // The count moves only for timer 9, because the && stops before the increment for anything
    // else.
    if (msg == WM_TIMER && w == 9 && ++g_ticks == 3) {
        WindowSystem::current()->killTimer(h, 9);  // from inside its own tick
        QCoreApplication::quit();
    }
    return 0;
}

struct QtTest : ::testing::Test {
    // QCoreApplication keeps referring to argc and argv, so they are members declared ahead of it
    // and outlive it.
    int argc = 1;
    char name[16] = "winsys_qt_test";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    TempFolder folder;
    WindowSystem ws{folder.path()};
    void SetUp() override { WindowSystem::setCurrent(&ws); }
    void TearDown() override { WindowSystem::setCurrent(nullptr); }
    // A guard so that a broken test fails instead of hanging.
    bool runLoop(int limitMs = 10000) {
        bool timedOut = false;
        QTimer::singleShot(limitMs, &app, [&] {
            timedOut = true;
            QCoreApplication::quit();
        });
        QCoreApplication::exec();
        return !timedOut;
    }
};

TEST_F(QtTest, QTimerTicksReachTheCurrentProcedure) {
    QtTimerDriver driver;
    ws.setTimerDriver(&driver);
    HWND h = ws.createWindow("Timed", 0, 0, &countingProc);
    g_ticks = 0;
    ASSERT_EQ(ws.setTimer(h, 9, 10), 9u);
    ASSERT_TRUE(runLoop());
    // Exactly three: the kill inside the third tick must leave no later one to be delivered.
    EXPECT_EQ(g_ticks, 3);
    EXPECT_FALSE(ws.killTimer(h, 9));  // killed inside the tick
    // The driver is a local and ends before ws does, so it is taken out first.
    ws.setTimerDriver(nullptr);
}

TEST_F(QtTest, IncomingWatcherServesAnotherProcessFromTheEventLoop) {
    IncomingWatcher watcher(ws);
    ASSERT_TRUE(watcher.watching());
    HWND h = ws.createWindow("txtCommand");
    ws.setTextChangedHandler(h, [&](HWND w) {
        if (ws.windowText(w) == "from the peer") QCoreApplication::quit();
    });
    Peer peer(folder.path());
    peer.command("send " + std::to_string(h) + " " + winsys_test::toHex("from the peer"));
    // The loop has to run before the peer's line is read: the peer's send is served from this
    // loop, and waiting in readLine first would keep it from running.
    ASSERT_TRUE(runLoop());
    EXPECT_EQ(peer.readLine(), "sent 1");
}

}  // namespace
