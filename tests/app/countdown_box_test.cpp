// The countdown box with the player's core and the real power port, against a logind of the
// test's own on a private bus (never the system's): the box shows the count, takes the keyboard,
// and only its end or "Now" asks logind, once.

#include "player/app/logind_power.h"
#include "player/ui/countdown_box.h"
#include "tests/core/menu_fixture.h"
#include "tests/support/fake_logind.h"
#include "tests/support/private_bus.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace korvel::test {
namespace {

const QString kPowerOff = QStringLiteral("org.freedesktop.login1.Manager.PowerOff false");
const QString kReboot = QStringLiteral("org.freedesktop.login1.Manager.Reboot false");

class CountdownBoxTest : public MenuPlayerTest {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "countdown_box_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        ASSERT_TRUE(logind.registered());
        powerPort = &logindPower;
    }
    void TearDown() override { box.detach(); }

    // The list runs out with the after-playing action chosen.
    core::Player& endWith(const char* action) {
        core::Player& player = start();
        box.attach(player);
        player.Execute("PMNormal");
        player.Execute("RMNoRepeat");
        player.Execute(action);
        player.LoadThumb("a.mkv", "/m/a.mkv", false, true);
        endEntry();
        QApplication::processEvents();
        return player;
    }
    // Lets a request that was made reach logind.
    void settle() {
        for (int i = 0; i < 15; ++i) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    PrivateBus bus{temp_.path()};
    FakeLogindService logind{bus.address()};
    // A connection name of each test's own: a name already in use gives its old connection.
    app::LogindPower logindPower{QDBusConnection::connectToBus(bus.address(), QStringLiteral("player%1").arg(++players))};
    static inline int players = 0;
    ui::CountdownBox box;
};

TEST_F(CountdownBoxTest, ShowsOnTopWithTheKeyboardOnCancelAndCountsDown) {
    endWith("ShutdownTheComputer");
    ASSERT_TRUE(box.isVisible());
    EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(box.text(), QStringLiteral("The computer will shut down in 30 seconds."));
    EXPECT_TRUE(box.cancelButton()->isDefault());
    EXPECT_EQ(QApplication::focusWidget(), box.cancelButton());
    clock.advance(1000);
    EXPECT_EQ(box.text(), QStringLiteral("The computer will shut down in 29 seconds."));
    EXPECT_EQ(logind.count(kPowerOff), 0);
}

TEST_F(CountdownBoxTest, EscapeOrEnterCancelsAndLeavesTheChoice) {
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        core::Player& player = endWith("ShutdownTheComputer");
        ASSERT_TRUE(box.isVisible()) << key;
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &box, key);
        EXPECT_FALSE(box.isVisible()) << key;
        EXPECT_FALSE(player.countdownRunning()) << key;
        EXPECT_EQ(player.afterPlaying().AfterPlayAction(), 3) << key;
        clock.advance(60'000);
        settle();
        EXPECT_EQ(logind.count(kPowerOff), 0) << key;
    }
}

TEST_F(CountdownBoxTest, NowOrTheEndOfTheCountReachesLogindOnce) {
    endWith("ShutdownTheComputer");
    QTest::mouseClick(box.nowButton(), Qt::LeftButton);
    EXPECT_TRUE(logind.arrived(kPowerOff));
    EXPECT_FALSE(box.isVisible());
    clock.advance(60'000);
    settle();
    EXPECT_EQ(logind.count(kPowerOff), 1);

    endWith("RestartTheComputer");
    clock.advance(29'000);
    settle();
    EXPECT_EQ(logind.count(kReboot), 0);
    clock.advance(1'000);
    EXPECT_TRUE(logind.arrived(kReboot));
    EXPECT_FALSE(box.isVisible());
    clock.advance(60'000);
    settle();
    EXPECT_EQ(logind.count(kReboot), 1);
    EXPECT_EQ(logind.count(kPowerOff), 1);
}

}  // namespace
}  // namespace korvel::test
