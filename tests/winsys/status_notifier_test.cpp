// The shell on a D-Bus tray: a StatusNotifierWatcher of the test's own on a private session
// bus. When the watcher comes (after the shell started), goes or is replaced, the shell hears it
// from the bus, with no timer of its own; icons become StatusNotifierItems registered with it,
// and the host's clicks reach the icon's window as its callback messages.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/winsys/qt/qt_shell.h"
#include "platform/winsys/qt/status_notifier_item.h"
#include "platform/winsys/shell.h"
#include "tests/support/private_bus.h"
#include "tests/support/status_notifier_watcher.h"
#include "tests/winsys/test_support.h"

using namespace korvel::winsys;

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 10000) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

std::vector<std::pair<UINT, LPARAM>> g_heard;
UINT g_taskbarCreated = 0;
LRESULT ownerProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    g_heard.emplace_back(msg, l);
    return WindowSystem::defWindowProc(h, msg, w, l);
}

struct StatusNotifierTest : ::testing::Test {
    static void SetUpTestSuite() {
        // Nothing of the user's: every folder a library may look up is the test's own.
        static winsys_test::TempFolder home;
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const std::filesystem::path folder = std::filesystem::path(home.path()) / name;
            std::filesystem::create_directories(folder);
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
            ::setenv(name, folder.c_str(), 1);
        }
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "status_notifier_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
    }

    winsys_test::TempFolder folder, busFolder;
    korvel::test::PrivateBus bus{busFolder.path()};
    QDBusConnection player = QDBusConnection::connectToBus(bus.address(), QStringLiteral("player"));
    QDBusConnection desk = QDBusConnection::connectToBus(bus.address(), QStringLiteral("desk"));
    WindowSystem system{folder.path()};
    korvel::test::StatusNotifierWatcher watcher;
    HWND owner = 0;

    void SetUp() override {
        ASSERT_TRUE(player.isConnected() && desk.isConnected()) << "no private bus";
        WindowSystem::setCurrent(&system);
        owner = system.createWindow("frmMain", 0, 0, &ownerProc);
        g_taskbarCreated = system.registerWindowMessage("TaskbarCreated");
        g_heard.clear();
    }
    void TearDown() override {
        WindowSystem::setCurrent(nullptr);
        QDBusConnection::disconnectFromBus(QStringLiteral("player"));
        QDBusConnection::disconnectFromBus(QStringLiteral("desk"));
    }

    void startWatcher() { ASSERT_TRUE(watcher.start(desk)); }
    void stopWatcher() { watcher.stop(desk); }
    bool heard(UINT message, LPARAM l = 0) {
        for (const auto& [m, lp] : g_heard)
            if (m == message && lp == l) return true;
        return false;
    }
    NOTIFYICONDATAA record(HICON icon, const char* tip) {
        NOTIFYICONDATAA r{};
        r.cbSize = 504;
        r.hWnd = owner;
        r.uID = 999;
        r.uFlags = NIF_MESSAGE | NIF_TIP | NIF_ICON;
        r.uCallbackMessage = 1025;
        r.hIcon = icon;
        std::strncpy(r.szTip, tip, sizeof r.szTip - 1);
        return r;
    }
    QVariant itemProperty(const QString& service, const char* name) {
        QDBusMessage get = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << QString::fromLatin1(name);
        const QDBusMessage reply = desk.call(get, QDBus::BlockWithGui, 5000);
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    bool owned(const QString& name) { return desk.interface()->isServiceRegistered(name).value(); }
};

TEST_F(StatusNotifierTest, AWatcherThatComesLateGetsTheIconAndClicksComeBack) {
    QtShell shell(system, player);
    EXPECT_FALSE(shell.available());
    // Nothing to wake for while nothing happens.
    EXPECT_TRUE(shell.findChildren<QTimer*>().isEmpty());
    IconImage red;
    red.width = red.height = 16;
    red.argb.assign(16 * 16, 0xFFCC2020);
    const HICON icon = system.shell().createIcon(red);
    NOTIFYICONDATAA r = record(icon, "Korvel");
    EXPECT_FALSE(system.shell().notifyIcon(NIM_ADD, &r));  // no tray yet

    startWatcher();
    ASSERT_TRUE(waitFor([&] { return shell.available(); }));
    EXPECT_TRUE(heard(g_taskbarCreated));
    ASSERT_TRUE(system.shell().notifyIcon(NIM_ADD, &r));
    ASSERT_TRUE(waitFor([&] { return watcher.registrations.size() == 1; }));
    const auto first = watcher.registrations[0];
    EXPECT_TRUE(first.service.startsWith(QStringLiteral("org.kde.StatusNotifierItem-")));
    EXPECT_EQ(first.sender, player.baseService());  // from the one connection it was given
    EXPECT_EQ(itemProperty(first.service, "Title").toString(), "Korvel");
    EXPECT_EQ(itemProperty(first.service, "Status").toString(), "Active");
    EXPECT_EQ(itemProperty(first.service, "Category").toString(), "ApplicationStatus");
    ASSERT_NE(shell.statusNotifierItem(owner, 999), nullptr);
    EXPECT_FALSE(shell.statusNotifierItem(owner, 999)->pixmaps().isEmpty());
    EXPECT_EQ(shell.trayIcon(owner, 999), nullptr);  // not in Qt's tray as well

    // The host's clicks: the context menu is the right button, activation the left one.
    g_heard.clear();
    for (const char* method : {"ContextMenu", "Activate"}) {
        QDBusMessage click = QDBusMessage::createMethodCall(first.service, QStringLiteral("/StatusNotifierItem"),
                                                            QStringLiteral("org.kde.StatusNotifierItem"),
                                                            QString::fromLatin1(method));
        click << 10 << 10;
        desk.call(click, QDBus::BlockWithGui, 5000);
    }
    ASSERT_TRUE(waitFor([&] { return heard(1025, 514); }));
    EXPECT_EQ(g_heard, (std::vector<std::pair<UINT, LPARAM>>{{1025, 516}, {1025, 517}, {1025, 513}, {1025, 514}}));

    // The icon changes in place; taken away, its name leaves the bus and the watcher knows.
    std::strcpy(r.szTip, "Korvel 2");
    ASSERT_TRUE(system.shell().notifyIcon(NIM_MODIFY, &r));
    EXPECT_EQ(itemProperty(first.service, "Title").toString(), "Korvel 2");
    ASSERT_TRUE(system.shell().notifyIcon(NIM_DELETE, &r));
    EXPECT_TRUE(waitFor([&] { return !owned(first.service); }));

    // A watcher that goes and one that comes: the icon's owner hears "TaskbarCreated" again and
    // the new watcher gets the icon under a new name.
    ASSERT_TRUE(system.shell().notifyIcon(NIM_ADD, &r));
    ASSERT_TRUE(waitFor([&] { return watcher.registrations.size() == 2; }));
    stopWatcher();
    ASSERT_TRUE(waitFor([&] { return !shell.available(); }));
    EXPECT_TRUE(system.shell().icons().empty());
    EXPECT_FALSE(owned(watcher.registrations[1].service));
    g_heard.clear();
    startWatcher();
    ASSERT_TRUE(waitFor([&] { return heard(g_taskbarCreated); }));
    ASSERT_TRUE(system.shell().notifyIcon(NIM_ADD, &r));
    ASSERT_TRUE(waitFor([&] { return watcher.registrations.size() == 3; }));
    EXPECT_NE(watcher.registrations[2].service, watcher.registrations[1].service);
    EXPECT_TRUE(owned(watcher.registrations[2].service));
    // Only registrations reached the watcher: nothing asks it anything on its own.
    EXPECT_EQ(watcher.calls, 3);
    EXPECT_TRUE(shell.findChildren<QTimer*>().isEmpty());
    system.shell().destroyIcon(icon);
}

TEST_F(StatusNotifierTest, AWatcherThereAtTheStartIsUsedAtOnce) {
    startWatcher();
    QtShell shell(system, player);
    EXPECT_TRUE(shell.available());
    NOTIFYICONDATAA r = record(0, "Korvel");
    ASSERT_TRUE(system.shell().notifyIcon(NIM_ADD, &r));
    ASSERT_TRUE(waitFor([&] { return watcher.registrations.size() == 1; }));
}

}  // namespace
