// The real player under Xvfb with the real engine, driven only from outside through MPRIS on a
// session bus of the test's own: play modes, repeat, transport, hand-over and start-up file.

#include "player_process.h"
#include "tests/support/private_bus.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>

namespace korvel::test {
namespace {

using namespace std::chrono_literals;

const QString kService = QStringLiteral("org.mpris.MediaPlayer2.korvel");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kTrackList = QStringLiteral("org.mpris.MediaPlayer2.TrackList");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

class MprisPlayback : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "mpris_playback_test";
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
                sandbox.waitExit(pid, 20s);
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

    void writeSettings(int playMode, int repeatMode) {
        // Run once for the defaults, then set the two modes (lines 3 and 4).
        const pid_t first = startPlayer({});
        ::kill(first, SIGTERM);
        ASSERT_EQ(sandbox.waitExit(first, 20s), 0);
        std::string config = ReadBytes(sandbox.configFile());
        std::size_t at = 0;
        for (int i = 0; i < 2; ++i) at = config.find("\r\n", at) + 2;
        const std::size_t end = config.find("\r\n", config.find("\r\n", at) + 2);
        config.replace(at, end - at, " " + std::to_string(playMode) + " \r\n " + std::to_string(repeatMode) + " ");
        WriteBytes(sandbox.configFile(), config);
    }

    pid_t startPlayer(const std::vector<std::string>& args) {
        const pid_t pid = sandbox.start(args);
        players.push_back(pid);
        EXPECT_TRUE(sandbox.waitUntilRunningPlayer(pid, 30s)) << sandbox.log(pid);
        EXPECT_TRUE(PlayerSandbox::waitFor([&] { return property(kPlayer, "PlaybackStatus").isValid(); }, 10s));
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
    QString url() {
        QVariantMap metadata;
        property(kPlayer, "Metadata").value<QDBusArgument>() >> metadata;
        return metadata.value(QStringLiteral("xesam:url")).toString();
    }
    qlonglong position() { return property(kPlayer, "Position").toLongLong(); }
    QList<QDBusObjectPath> tracks() {
        QList<QDBusObjectPath> list;
        property(kTrackList, "Tracks").value<QDBusArgument>() >> list;
        return list;
    }
    int trackCount() { return static_cast<int>(tracks().size()); }
    void addTrack(const std::string& path) {
        call(kTrackList, QStringLiteral("AddTrack"),
             {QUrl::fromLocalFile(QString::fromStdString(path)).toString(),
              QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"))), false});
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
    std::unique_ptr<QDBusConnection> connection;
    static inline int connections = 0;
    std::vector<std::string> clips;
    std::vector<pid_t> players;
};

TEST_F(MprisPlayback, ContinuousWithoutRepeatPlaysThroughAndStops) {
    writeSettings(1, 0);
    // All three entries are in before the first one starts, however slow the machine.
    startPlayer({clips[0], "*Add"});
    addTrack(clips[1]);
    addTrack(clips[2]);
    ASSERT_EQ(trackCount(), 3);
    EXPECT_EQ(status(), QStringLiteral("Stopped"));
    call(kTrackList, QStringLiteral("GoTo"), {QVariant::fromValue(tracks().front())});
    const auto played = watchUntilStopped(40s);
    EXPECT_EQ(played, (std::vector<QString>{fileUrl(clips[0]), fileUrl(clips[1]), fileUrl(clips[2])}));
    EXPECT_EQ(status(), QStringLiteral("Stopped"));
}

TEST_F(MprisPlayback, RepeatAllStartsOverAndSingleRepeatReplays) {
    writeSettings(1, 2);
    startPlayer({clips[0]});
    addTrack(clips[1]);
    EXPECT_EQ(property(kPlayer, "LoopStatus").toString(), QStringLiteral("Playlist"));
    // clip0, clip1, then clip0 again
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return url() == fileUrl(clips[1]); }, 20s));
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return url() == fileUrl(clips[0]); }, 20s));

    set(kPlayer, "LoopStatus", QStringLiteral("Track"));
    // The same entry plays again: its position goes back to the start while the url stays.
    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return position() > 1'000'000; }, 20s));
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return position() < 500'000 && status() == "Playing"; }, 20s));
    EXPECT_EQ(url(), fileUrl(clips[0]));
}

TEST_F(MprisPlayback, TransportCommandsAct) {
    writeSettings(0, 0);
    const std::string film = makeClip("film.mkv", 20);  // long enough to outlast a loaded machine
    startPlayer({film});
    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return status() == "Playing"; }, 10s));

    call(kPlayer, QStringLiteral("Pause"));
    EXPECT_EQ(status(), QStringLiteral("Paused"));
    const qlonglong paused = position();
    call(kPlayer, QStringLiteral("Play"));
    EXPECT_EQ(status(), QStringLiteral("Playing"));
    EXPECT_GE(position(), paused);

    QVariantMap metadata;
    property(kPlayer, "Metadata").value<QDBusArgument>() >> metadata;
    const QVariant track = metadata.value(QStringLiteral("mpris:trackid"));
    call(kPlayer, QStringLiteral("SetPosition"), {track, qlonglong(10'000'000)});
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return position() >= 9'500'000; }, 10s)) << position();

    set(kPlayer, "Rate", 2.0);
    EXPECT_DOUBLE_EQ(property(kPlayer, "Rate").toDouble(), 2.0);
    set(kPlayer, "Volume", 0.5);
    EXPECT_DOUBLE_EQ(property(kPlayer, "Volume").toDouble(), 0.5);

    call(kPlayer, QStringLiteral("Stop"));
    EXPECT_EQ(status(), QStringLiteral("Stopped"));
}

TEST_F(MprisPlayback, SecondStartAddsWithoutPlayingAndAStartFilePlays) {
    const pid_t first = startPlayer({clips[0]});
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return status() == "Playing" && url() == fileUrl(clips[0]); }, 10s));
    call(kPlayer, QStringLiteral("Pause"));

    const pid_t second = sandbox.start({clips[1]});
    EXPECT_EQ(sandbox.waitExit(second, 20s), 0);
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return trackCount() == 2; }, 20s));
    EXPECT_EQ(url(), fileUrl(clips[0]));  // added, not played
    EXPECT_EQ(status(), QStringLiteral("Paused"));
    EXPECT_TRUE(sandbox.running(first));
}

}  // namespace
}  // namespace korvel::test
