// The real player's tray icon on a D-Bus tray: a StatusNotifierWatcher of the test's own on the
// test's private session bus, started once the player runs (and says it waits for a tray).
// The watcher gets the icon; after that, at rest, the player asks the bus nothing.

#include "mpris_player_fixture.h"
#include "tests/support/status_notifier_watcher.h"

#include <QDBusConnectionInterface>

#include <chrono>
#include <thread>

namespace korvel::test {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kShowIn = 13;  // its line in Config.cfg

class TrayStatusNotifier : public MprisPlayerFixture {
protected:
    // Waits while the test's own bus objects (the watcher) keep being served.
    static bool waitFor(const std::function<bool()>& cond, std::chrono::milliseconds timeout) {
        return PlayerSandbox::waitFor(
            [&] {
                QCoreApplication::processEvents();
                return cond();
            },
            timeout);
    }
};

TEST_F(TrayStatusNotifier, AWatcherStartedLaterGetsTheIconAndThePlayerIsQuietAtRest) {
    configure({{kShowIn, " 1 "}});
    const pid_t player = startPlayer({});
    ASSERT_TRUE(waitFor(
        [&] { return sandbox.log(player).find("no notification area on this desktop yet") != std::string::npos; }, 20s))
        << sandbox.log(player);

    StatusNotifierWatcher watcher;
    ASSERT_TRUE(watcher.start(*connection));
    ASSERT_TRUE(waitFor([&] { return !watcher.registrations.empty(); }, 20s)) << sandbox.log(player);
    const StatusNotifierWatcher::Registration item = watcher.registrations.front();
    // From the player's own connection, the one that also serves MPRIS.
    EXPECT_EQ(item.sender, connection->interface()->serviceOwner(kService).value());
    QDBusMessage get = QDBusMessage::createMethodCall(item.service, QStringLiteral("/StatusNotifierItem"), kProperties,
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Title");
    // The tip: the application's title.
    EXPECT_EQ(connection->call(get, QDBus::Block, 10000).arguments().value(0).value<QDBusVariant>().variant().toString(),
              QStringLiteral("Lindqvar Korvel"));

    // At rest nothing is asked: dbus-monitor sees no call from any connection but the test's own
    // between two marks the test makes (several times the period anything polling would need).
    QProcess monitor;
    monitor.start(QStringLiteral("dbus-monitor"), {QStringLiteral("--address"), bus->address()});
    ASSERT_TRUE(monitor.waitForStarted(10000));
    QString seen;
    const auto mark = [&](const QString& name) {
        // A question to the bus naming the mark: the monitor shows it with its argument.
        connection->interface()->isServiceRegistered(name);
        return waitFor(
            [&] {
                monitor.waitForReadyRead(50);
                seen += QString::fromUtf8(monitor.readAllStandardOutput());
                return seen.contains(name);
            },
            2s);
    };
    ASSERT_TRUE(waitFor([&] { return mark(QStringLiteral("org.korvel.MarkStart")); }, 10s)) << seen.toStdString();
    std::this_thread::sleep_for(3s);
    ASSERT_TRUE(mark(QStringLiteral("org.korvel.MarkEnd")));
    ::kill(static_cast<pid_t>(monitor.processId()), SIGTERM);
    monitor.waitForFinished(10000);

    const QString window = seen.mid(seen.indexOf(QStringLiteral("org.korvel.MarkStart")));
    const QString me = QStringLiteral("sender=") + connection->baseService() + QLatin1Char(' ');
    QStringList others;
    for (const QString& line : window.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("method call ")) && !line.contains(me)) others << line;
    EXPECT_TRUE(others.isEmpty()) << others.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(watcher.calls, 1);
}

}  // namespace
}  // namespace korvel::test
