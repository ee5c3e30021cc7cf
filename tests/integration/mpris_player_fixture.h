#pragma once
// The real player under Xvfb with the real engine on a session bus of the test's own, and the
// MPRIS calls a test drives it with. Clips are made with ffmpeg in the sandbox at test time.

#include "player_process.h"
#include "tests/support/config_lines.h"
#include "tests/support/openbox.h"
#include "tests/support/private_bus.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>

namespace korvel::test {

inline const QString kService = QStringLiteral("org.mpris.MediaPlayer2.korvel");
inline const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline const QString kTrackList = QStringLiteral("org.mpris.MediaPlayer2.TrackList");
inline const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

class MprisPlayerFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "mpris_player_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }

    void SetUp() override {
        ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
        ASSERT_FALSE(bus->address().isEmpty()) << "dbus-daemon did not start";
        connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(bus->address(), QStringLiteral("test-%1").arg(++connections)));
        ASSERT_TRUE(connection->isConnected());
        sandbox.extraEnvironment = {"DISPLAY=" + xvfb.display(), "QT_QPA_PLATFORM=xcb",
                                    "DBUS_SESSION_BUS_ADDRESS=" + bus->address().toStdString()};
        for (const char* name : {"clip0.mkv", "clip1.mkv", "clip2.mkv"}) clips.push_back(makeClip(name));
    }

    void TearDown() override {
        for (pid_t pid : players) {
            if (sandbox.running(pid)) {
                ::kill(pid, SIGTERM);
                sandbox.waitExit(pid, std::chrono::seconds(20));
            }
        }
    }

    // A clip with picture and sound, two seconds unless asked otherwise.
    std::string makeClip(const std::string& name, int seconds = 2) {
        const auto path = sandbox.root() / name;
        const std::string length = std::to_string(seconds);
        const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=" +
                                    length + " -f lavfi -i sine=duration=" + length + " -c:v mpeg4 -c:a mp2 " +
                                    path.string();
        EXPECT_EQ(std::system(command.c_str()), 0);
        return path.string();
    }

    // Runs the player once for the default settings, then sets these lines of them.
    void configure(const std::map<std::size_t, std::string>& lines) {
        const pid_t first = startPlayer({});
        ::kill(first, SIGTERM);
        ASSERT_EQ(sandbox.waitExit(first, std::chrono::seconds(20)), 0);
        SetConfigLines(sandbox.configFile(), lines);
    }
    // The play and repeat modes (lines 3 and 4).
    void writeSettings(int playMode, int repeatMode) {
        configure({{3, " " + std::to_string(playMode) + " "}, {4, " " + std::to_string(repeatMode) + " "}});
    }

    pid_t startPlayer(const std::vector<std::string>& args) {
        const pid_t pid = sandbox.start(args);
        players.push_back(pid);
        EXPECT_TRUE(sandbox.waitUntilRunningPlayer(pid, std::chrono::seconds(30))) << sandbox.log(pid);
        EXPECT_TRUE(PlayerSandbox::waitFor([&] { return property(kPlayer, "PlaybackStatus").isValid(); },
                                           std::chrono::seconds(10)));
        return pid;
    }

    QDBusMessage call(const QString& iface, const QString& method, const QVariantList& args = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, iface, method);
        message.setArguments(args);
        return connection->call(message, QDBus::Block, 10000);
    }
    QVariant property(const QString& iface, const char* name) {
        const QDBusMessage reply = call(kProperties, QStringLiteral("Get"), {iface, QString::fromLatin1(name)});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
        return reply.arguments().first().value<QDBusVariant>().variant();
    }
    void set(const QString& iface, const char* name, const QVariant& value) {
        call(kProperties, QStringLiteral("Set"), {iface, QString::fromLatin1(name), QVariant::fromValue(QDBusVariant(value))});
    }
    QString status() { return property(kPlayer, "PlaybackStatus").toString(); }
    QVariantMap metadata() {
        QVariantMap map;
        property(kPlayer, "Metadata").value<QDBusArgument>() >> map;
        return map;
    }
    QString url() { return metadata().value(QStringLiteral("xesam:url")).toString(); }
    QString trackId() { return metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(); }
    qlonglong position() { return property(kPlayer, "Position").toLongLong(); }
    QList<QDBusObjectPath> tracks() {
        QList<QDBusObjectPath> list;
        property(kTrackList, "Tracks").value<QDBusArgument>() >> list;
        return list;
    }
    int trackCount() { return static_cast<int>(tracks().size()); }
    // Whether an entry of the list plays this file.
    bool listed(const std::string& path) {
        const QDBusMessage reply = call(kTrackList, QStringLiteral("GetTracksMetadata"), {QVariant::fromValue(tracks())});
        QList<QVariantMap> entries;
        if (reply.arguments().isEmpty()) return false;
        reply.arguments().value(0).value<QDBusArgument>() >> entries;
        for (const QVariantMap& entry : entries)
            if (entry.value(QStringLiteral("xesam:url")).toString() == fileUrl(path)) return true;
        return false;
    }
    // Adds a new file and waits until it is in the list (adding goes on after the call returns).
    void addTrack(const std::string& path) {
        call(kTrackList, QStringLiteral("AddTrack"),
             {QUrl::fromLocalFile(QString::fromStdString(path)).toString(),
              QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"))), false});
        EXPECT_TRUE(PlayerSandbox::waitFor([&] { return listed(path); }, std::chrono::seconds(20))) << path;
    }
    // openbox on the test's display, for the tests that need a window manager.
    void startWindowManager() {
        windowManager = std::make_unique<Openbox>(xvfb.display(), sandbox.home(), sandbox.root() / "openbox.log");
        ASSERT_TRUE(windowManager->started());
    }
    // Runs xdotool on the test's display and returns its output.
    QString xdotool(const QStringList& args) {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(xvfb.display()));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("xdotool"), args);
        if (!tool.waitForFinished(10000)) {
            ::kill(static_cast<pid_t>(tool.processId()), SIGKILL);
            tool.waitForFinished(10000);
        }
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
    // The player's top-level windows on the screen: the main window and any box, all titled
    // after the program (native child windows carry the application's name instead).
    QStringList windows(pid_t pid) {
        return xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), QStringLiteral("^Korvel")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The player's one window on the screen, once it is there; empty when it does not come.
    QString mainWindow(pid_t pid) {
        QString found;
        PlayerSandbox::waitFor(
            [&] {
                const QStringList shown = windows(pid);
                if (shown.size() == 1) found = shown.front();
                return !found.isEmpty();
            },
            std::chrono::seconds(20));
        return found;
    }
    // As the user would: the window manager makes the window active, then the keys are typed.
    void press(const QString& window, const QString& keys) {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
    }
    static QString fileUrl(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)).toString(); }

    // The urls played, in order, until the player stops or the time is up.
    std::vector<QString> watchUntilStopped(std::chrono::seconds limit) {
        std::vector<QString> played;
        PlayerSandbox::waitFor(
            [&] {
                const QString now = url();
                if (status() == QStringLiteral("Playing") && (played.empty() || played.back() != now))
                    played.push_back(now);
                return status() == QStringLiteral("Stopped");
            },
            limit);
        return played;
    }

    PlayerSandbox sandbox;
    Xvfb xvfb;
    std::unique_ptr<PrivateBus> bus = std::make_unique<PrivateBus>(sandbox.root());
    std::unique_ptr<Openbox> windowManager;
    std::unique_ptr<QDBusConnection> connection;
    static inline int connections = 0;
    std::vector<std::string> clips;
    std::vector<pid_t> players;
};

}  // namespace korvel::test
