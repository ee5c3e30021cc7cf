// The power port on logind, against a logind of the test's own on a private bus: the real
// system bus is never reached, so nothing can restart or power off this machine.

#include "player/app/logind_power.h"
#include "tests/support/private_bus.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace korvel::test {
namespace {

// Answers logind's calls and remembers them, on a thread of its own: the player's side blocks
// while it waits for an answer.
class FakeLogind : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        std::lock_guard lock(mutex);
        QString call = message.interface() + QLatin1Char('.') + message.member();
        for (const QVariant& argument : message.arguments()) call += QLatin1Char(' ') + argument.toString();
        calls << call;
        if (message.member() == QLatin1String("CanReboot")) connection.send(message.createReply(canReboot));
        else if (message.member() == QLatin1String("CanPowerOff")) connection.send(message.createReply(canPowerOff));
        else connection.send(message.createReply());
        return true;
    }
    QStringList seen() {
        std::lock_guard lock(mutex);
        return calls;
    }
    std::mutex mutex;
    QStringList calls;
    QString canReboot = QStringLiteral("yes");
    QString canPowerOff = QStringLiteral("yes");
};

class LogindPowerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "logind_power_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        service = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus.address(), QStringLiteral("logind")));
        ASSERT_TRUE(service->registerService(QStringLiteral("org.freedesktop.login1")));
        serviceThread.start();
        logind.moveToThread(&serviceThread);
        ASSERT_TRUE(service->registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &logind));
    }
    void TearDown() override {
        service->unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        QThread* home = QThread::currentThread();
        QMetaObject::invokeMethod(&logind, [this, home] { logind.moveToThread(home); }, Qt::BlockingQueuedConnection);
        serviceThread.quit();
        serviceThread.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
    }
    app::LogindPower power() {
        return app::LogindPower(QDBusConnection::connectToBus(bus.address(), QStringLiteral("player%1").arg(++players)));
    }
    bool arrived(const QString& call) {
        for (int i = 0; i < 250; ++i) {
            if (logind.seen().contains(call)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    QThread serviceThread;
    TempFolder folder;
    PrivateBus bus{folder.path()};
    std::unique_ptr<QDBusConnection> service;
    FakeLogind logind;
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
        EXPECT_EQ(power().mayShutDown(), c.allowed) << c.reboot << " " << c.powerOff;
    }
    EXPECT_TRUE(logind.seen().contains(QStringLiteral("org.freedesktop.login1.Manager.CanReboot")));
}

TEST(LogindPowerWithoutBus, AsksNothingAndAllowsNothing) {
    app::LogindPower port(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                        QStringLiteral("nowhere")));
    EXPECT_FALSE(port.mayShutDown());
    port.reboot();
    port.powerOff();
}

}  // namespace
}  // namespace korvel::test
