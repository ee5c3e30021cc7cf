// The power port on logind, against a logind of the test's own on a private bus: the real
// system bus is never reached, so nothing can restart or power off this machine.

#include "player/app/logind_power.h"
#include "tests/support/fake_logind.h"
#include "tests/support/private_bus.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <gtest/gtest.h>

namespace korvel::test {
namespace {

// Members are built in the order they are declared: the folder, the bus in it, then the service on
// that bus; they go in reverse. logind refers into the object service owns, so it is valid only
// while that object lives.
class LogindPowerTest : public ::testing::Test {
protected:
    // argc and argv are static because QCoreApplication goes on using them after this function
    // returns.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "logind_power_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    // A fatal failure here makes gtest skip the test body, so no test runs without the bus and the
    // service.
    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        ASSERT_TRUE(service->registered());
    }
    // connectToBus hands back the existing connection when a name is taken, whatever the address,
    // so each port gets a new name: player1, then player2.
    app::LogindPower power() {
        return app::LogindPower(QDBusConnection::connectToBus(bus.address(), QStringLiteral("player%1").arg(++players)));
    }
    bool arrived(const QString& call) { return service->arrived(call); }

    TempFolder folder;
    PrivateBus bus{folder.path()};
    std::unique_ptr<FakeLogindService> service = std::make_unique<FakeLogindService>(bus.address());
    FakeLogind& logind = service->logind;
    static inline int players = 0;  // connection names stay unique across the tests
};

TEST_F(LogindPowerTest, RestartAndPowerOffAreAskedNeitherForcedNorInteractive) {
    app::LogindPower port = power();
    port.reboot();
    EXPECT_TRUE(arrived(QStringLiteral("org.freedesktop.login1.Manager.Reboot false")));
    port.powerOff();
    EXPECT_TRUE(arrived(QStringLiteral("org.freedesktop.login1.Manager.PowerOff false")));
}

TEST_F(LogindPowerTest, ShutdownIsAllowedOnlyWhenLogindSaysYesToBoth) {
    struct Case {
        const char* reboot;
        const char* powerOff;
        bool allowed;
    };
    for (const Case& c : {Case{"yes", "yes", true}, Case{"challenge", "yes", false}, Case{"yes", "no", false},
                          Case{"na", "na", false}}) {
        logind.canReboot = QString::fromLatin1(c.reboot);
        logind.canPowerOff = QString::fromLatin1(c.powerOff);
        // Each case asks through a new port, so no answer is carried over from the case before. A
        // "challenge" beside a "yes" still gives false.
        EXPECT_EQ(power().mayShutDown(), c.allowed) << c.reboot << " " << c.powerOff;
    }
    EXPECT_TRUE(logind.seen().contains(QStringLiteral("org.freedesktop.login1.Manager.CanReboot")));
}

TEST(LogindPowerWithoutBus, AsksNothingAndAllowsNothing) {
    app::LogindPower port(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                        QStringLiteral("nowhere")));
    EXPECT_FALSE(port.mayShutDown());
    // Without a connection both calls just have to return; there is no state to compare
    // afterwards.
    port.reboot();
    port.powerOff();
}

}  // namespace
}  // namespace korvel::test
