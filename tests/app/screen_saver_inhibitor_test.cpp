// The screen-saver port against a screen-saver service of the test's own on a private bus: the
// user's session bus is never reached.

#include "player/app/screen_saver_inhibitor.h"
#include "tests/support/fake_screen_saver.h"
#include "tests/support/private_bus.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace korvel::test {
namespace {

using namespace std::chrono_literals;

// The two object paths the tests serve the screen saver on; the first test serves one at a time,
// so the inhibitor has to manage with either.
const QString kDraftPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kOldPath = QStringLiteral("/ScreenSaver");

// Runs the event loop (where the inhibitor's answers arrive) until cond holds.
bool Until(const std::function<bool()>& cond, std::chrono::milliseconds limit = 10s) {
    // The condition is checked before the clock, so one that already holds returns true at once
    // without running any events.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns early when nothing is pending; the pause keeps the loop from
        // spinning.
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Counts the inhibitor's log lines that say the screen saver cannot be held off.
struct CannotLog {
    // Static because the handler is a lambda without captures, as a plain function pointer
    // requires. All CannotLog objects therefore share one count, and a new one sets it back to
    // zero.
    static inline int count = 0;
    // The handler does not pass messages on to the previous one, so other Qt output is swallowed
    // while it is installed.
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (QLatin1String(context.category) == QLatin1String("korvel.screensaver") && text.contains(QLatin1String("cannot be held off")))
            ++count;
    });
    CannotLog() { count = 0; }
    // Puts back the handler that was found, so nested objects unwind properly when destroyed in
    // reverse order.
    ~CannotLog() { qInstallMessageHandler(previous); }
};

class ScreenSaverInhibitorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "screen_saver_inhibitor_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    void SetUp() override { ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start"; }
    // Each call makes a connection under a new name, because connectToBus would return the old
    // connection for a name already in use.
    QDBusConnection player() {
        return QDBusConnection::connectToBus(bus.address(), QStringLiteral("player-%1").arg(++players));
    }

    TempFolder folder;
    PrivateBus bus{folder.path()};
    static inline int players = 0;
};

TEST_F(ScreenSaverInhibitorTest, HoldsAndGivesBackOnEitherPath) {
    for (const QString& path : {kDraftPath, kOldPath}) {
        SCOPED_TRACE(path.toStdString());
        // Declared before the port, so the service outlives it in each round and is gone before
        // the next round serves the other path.
        FakeScreenSaver desktop(bus.address(), {path});
        ASSERT_TRUE(desktop.registered());
        app::ScreenSaverInhibitor port(player());
        port.inhibit("Playing video");
        ASSERT_TRUE(Until([&] { return port.holding(); }));
        EXPECT_EQ(desktop.held(), 1);
        EXPECT_TRUE(desktop.calls().contains(QStringLiteral("Inhibit Korvel Playing video")));
        port.release();
        // holding() must turn false within release() itself, while the service is given time to
        // hear of it.
        EXPECT_FALSE(port.holding());
        ASSERT_TRUE(Until([&] { return desktop.held() == 0; }));
        // The path that answered is the one asked from then on.
        port.inhibit("Playing video");
        ASSERT_TRUE(Until([&] { return port.holding(); }));
        port.release();
        ASSERT_TRUE(Until([&] { return desktop.held() == 0; }));
        const QStringList calls = desktop.calls();
        EXPECT_EQ(calls.filter(QStringLiteral("unknown")), QStringList());
        // One UnInhibit for each of the two releases.
        EXPECT_EQ(calls.filter(QStringLiteral("UnInhibit")).size(), 2);
    }
}

TEST_F(ScreenSaverInhibitorTest, AReleaseBeforeTheAnswerGivesItBackOnArrival) {
    FakeScreenSaver desktop(bus.address(), {kDraftPath});
    ASSERT_TRUE(desktop.registered());
    // The service keeps its answers back, which leaves the inhibitor between asking and knowing.
    desktop.holdAnswers(true);
    app::ScreenSaverInhibitor port(player());
    port.inhibit("Playing video");
    // The request has reached the service but its answer has not been sent, so the release that
    // follows comes in between.
    ASSERT_TRUE(Until([&] { return desktop.waitingAnswers() == 1; }));
    port.release();
    port.inhibit("Playing video");  // asked once: the answer on its way serves it
    port.release();
    desktop.holdAnswers(false);
    // The answer arrives when nobody wants the inhibit any more, so its arrival has to trigger the
    // UnInhibit.
    ASSERT_TRUE(Until([&] { return desktop.calls().filter(QStringLiteral("UnInhibit")).size() == 1; }));
    EXPECT_EQ(desktop.held(), 0);
    EXPECT_FALSE(port.holding());
    // Anchored to the start of the line: a plain search for "Inhibit" would also count the
    // UnInhibit call.
    EXPECT_EQ(desktop.calls().filter(QRegularExpression(QStringLiteral("^Inhibit "))).size(), 1);
}

TEST_F(ScreenSaverInhibitorTest, AnInhibitStillHeldIsGivenBackWhenThePlayerEnds) {
    FakeScreenSaver desktop(bus.address(), {kDraftPath});
    ASSERT_TRUE(desktop.registered());
    {
        app::ScreenSaverInhibitor port(player());
        port.inhibit("Playing video");
        ASSERT_TRUE(Until([&] { return port.holding(); }));
    }
    // No event loop runs between the end of the block and this check, so the destructor must have
    // given the inhibit back before returning.
    EXPECT_EQ(desktop.held(), 0) << "given back before the inhibitor is gone";
}

TEST_F(ScreenSaverInhibitorTest, WithoutTheServiceOrABusNothingIsHeldAndItIsLoggedOnce) {
    CannotLog log;
    {
        app::ScreenSaverInhibitor port(player());  // nobody serves the screen saver on this bus
        for (int i = 0; i < 3; ++i) {
            port.inhibit("Playing video");
            // The first round waits for the failure to be logged. In the later rounds the count is
            // already 1 and must stay there, which the check after the loop confirms.
            EXPECT_TRUE(Until([&] { return CannotLog::count == 1; })) << i;
            port.release();
        }
        EXPECT_FALSE(port.holding());
        EXPECT_EQ(CannotLog::count, 1);
    }
    // Sets the shared count back to zero, so the next port's line is counted by itself. The first
    // log object is still alive and gets its handler back when this one goes.
    CannotLog noBus;
    app::ScreenSaverInhibitor port(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nowhere")));
    port.inhibit("Playing video");
    port.release();
    port.inhibit("Playing video");
    // Checked without running the event loop: with no bus the line must be logged during the call
    // to inhibit(), and the second call must not add another.
    EXPECT_EQ(CannotLog::count, 1);
    EXPECT_FALSE(port.holding());
}

}  // namespace
}  // namespace korvel::test
