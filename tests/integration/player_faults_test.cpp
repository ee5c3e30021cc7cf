// The real player under Xvfb with the real engine, seen from outside: through MPRIS on a bus of
// the test's own, through its window (xdotool) and through its log. Each test holds a behaviour
// that only the whole program shows: playing again after the list ran out or after only adding,
// a second start that never waits for the user, the volume and full screen outliving an entry,
// and change signals sent as the change happens.

#include "mpris_player_fixture.h"

#include <QDBusPendingCall>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSize>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <csignal>
#include <sstream>

namespace korvel::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class PlayerFaults : public MprisPlayerFixture {
protected:
    QString mainWindow(pid_t pid) {
        const QStringList found = windows(pid);
        return found.size() == 1 ? found.front() : QString();
    }
    QSize size(const QString& window) {
        const QString shape = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        const auto value = [&](const char* name) {
            return QRegularExpression(QString::fromLatin1(name) + QStringLiteral("=(\\d+)")).match(shape).captured(1).toInt();
        };
        return {value("WIDTH"), value("HEIGHT")};
    }
    // A double-click at a point of the window of this size, given as fractions of it.
    void doubleClick(const QString& window, QSize shape, double x, double y) {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
             QString::number(static_cast<int>(shape.width() * x)), QString::number(static_cast<int>(shape.height() * y)),
             QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
             QStringLiteral("80"), QStringLiteral("1")});
    }
    // A key typed into the window, given the focus first (there is no window manager to give it).
    void key(const QString& window, const QString& name) {
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        xdotool({QStringLiteral("key"), name});
    }

    // What the player logged under one prefix ("korvel.window: full screen "), line by line.
    std::vector<std::string> logged(pid_t pid, const std::string& prefix) {
        std::vector<std::string> lines;
        std::istringstream log(sandbox.log(pid));
        for (std::string line; std::getline(log, line);) {
            if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
        }
        return lines;
    }
    static bool waitFor(const std::function<bool()>& cond, std::chrono::milliseconds timeout) {
        return PlayerSandbox::waitFor(cond, timeout);
    }
    // A window of the player that was not there before (a message box); empty when none came.
    QString newBox(pid_t pid, const QStringList& before, std::chrono::milliseconds timeout) {
        QString box;
        waitFor(
            [&] {
                for (const QString& window : windows(pid))
                    if (!before.contains(window)) box = window;
                return !box.isEmpty();
            },
            timeout);
        return box;
    }
};

TEST_F(PlayerFaults, PlayAfterTheListRanOutPlaysOnThroughTheList) {
    writeSettings(1, 0);
    startPlayer({clips[0], "*Add"});
    addTrack(clips[1]);
    addTrack(clips[2]);
    ASSERT_EQ(trackCount(), 3);
    call(kTrackList, QStringLiteral("GoTo"), {QVariant::fromValue(tracks().front())});
    ASSERT_EQ(watchUntilStopped(30s).size(), 3u);
    ASSERT_EQ(status(), QStringLiteral("Stopped"));

    // Play as soon as the player says it stopped, as a client reacting to the change would.
    set(kPlayer, "LoopStatus", QStringLiteral("Playlist"));
    call(kPlayer, QStringLiteral("Play"));
    EXPECT_EQ(status(), QStringLiteral("Playing"));
    // Two entry changes take longer than a clip lasts; the player plays all the while.
    std::vector<QString> entries = {trackId()};
    QString left;
    waitFor(
        [&] {
            if (const QString now = status(); now != QStringLiteral("Playing")) {
                left = now;
                return true;
            }
            if (const QString id = trackId(); id != entries.back()) entries.push_back(id);
            return entries.size() >= 3;
        },
        20s);
    EXPECT_TRUE(left.isEmpty()) << "went " << left.toStdString() << " after " << entries.size() << " entries";
    EXPECT_GE(entries.size(), 3u);
}

TEST_F(PlayerFaults, PlayAfterOnlyAddingPlaysTheFirstEntry) {
    startPlayer({clips[0], "*Add"});
    const pid_t second = sandbox.start({clips[1], "*Add"});
    EXPECT_EQ(sandbox.waitExit(second, 20s), 0);
    ASSERT_TRUE(waitFor([&] { return trackCount() == 2; }, 20s));
    addTrack(clips[2]);
    ASSERT_EQ(trackCount(), 3);
    EXPECT_EQ(status(), QStringLiteral("Stopped"));
    EXPECT_TRUE(metadata().isEmpty());

    call(kPlayer, QStringLiteral("Play"));
    EXPECT_EQ(status(), QStringLiteral("Playing"));
    EXPECT_EQ(url(), fileUrl(clips[0]));  // nothing was selected: the first entry
    EXPECT_TRUE(waitFor([&] { return position() > 0; }, 10s));
}

TEST_F(PlayerFaults, SecondStartEndsAtOnceWhileAMessageBoxWaits) {
    const pid_t player = startPlayer({clips[0], "*Add"});
    const QStringList before = windows(player);
    ASSERT_FALSE(before.isEmpty());
    // The same file again: the running player says so in a box that waits for the user.
    const pid_t duplicate = sandbox.start({clips[0], "*Add"});
    EXPECT_EQ(sandbox.waitExit(duplicate, 20s), 0);
    const QString box = newBox(player, before, 20s);
    ASSERT_FALSE(box.isEmpty()) << sandbox.log(player);
    EXPECT_NE(sandbox.log(player).find("is already in your playlist"), std::string::npos);

    // The next start ends while the box still waits for its answer: it never waited on it.
    const pid_t third = sandbox.start({clips[1], "*Add"});
    EXPECT_EQ(sandbox.waitExit(third, 10s), 0);
    ASSERT_TRUE(windows(player).contains(box));  // the box was there all the while

    key(box, QStringLiteral("Return"));
    EXPECT_TRUE(waitFor([&] { return !windows(player).contains(box); }, 10s));
    ASSERT_TRUE(waitFor([&] { return trackCount() == 2; }, 20s));
    const QDBusMessage reply =
        call(kTrackList, QStringLiteral("GetTracksMetadata"), {QVariant::fromValue(tracks())});
    QList<QVariantMap> entries;
    reply.arguments().value(0).value<QDBusArgument>() >> entries;
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1].value(QStringLiteral("xesam:url")).toString(), fileUrl(clips[1]));
}

// Forty AddTrack calls sent without waiting for the replies, and a second start handing a file
// over while their probes run: everything arrives, in the order it was sent.
TEST_F(PlayerFaults, FilesSentAtOnceAllArriveInTheirOrder) {
    const pid_t player = startPlayer({});
    std::vector<std::string> files;
    for (int i = 0; i < 40; ++i) {
        files.push_back((sandbox.root() / ("n" + std::to_string(100 + i) + ".mkv")).string());
        std::filesystem::copy_file(clips[i % 3], files.back());
    }
    for (const std::string& file : files) {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kTrackList, QStringLiteral("AddTrack"));
        message.setArguments({fileUrl(file), QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"))), false});
        connection->asyncCall(message);
    }
    const pid_t second = sandbox.start({clips[0], "*Add"});
    EXPECT_EQ(sandbox.waitExit(second, 20s), 0);
    ASSERT_TRUE(waitFor([&] { return trackCount() == 41; }, 60s)) << trackCount() << sandbox.log(player);
    const QDBusMessage reply = call(kTrackList, QStringLiteral("GetTracksMetadata"), {QVariant::fromValue(tracks())});
    QList<QVariantMap> entries;
    reply.arguments().value(0).value<QDBusArgument>() >> entries;
    ASSERT_EQ(entries.size(), 41);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(entries[i].value(QStringLiteral("xesam:url")).toString(), fileUrl(files[i]));
    EXPECT_EQ(entries[40].value(QStringLiteral("xesam:url")).toString(), fileUrl(clips[0]));
}

// A client asking again and again for a file the list has is answered over D-Bus each time,
// and the user sees no box; files it sends together that cannot be read are told in one box.
TEST_F(PlayerFaults, RepeatedAndUnreadableFilesFromAClientRaiseNoPileOfBoxes) {
    const pid_t player = startPlayer({clips[0], "*Add"});
    ASSERT_TRUE(waitFor([&] { return trackCount() == 1; }, 20s));
    QStringList before;
    ASSERT_TRUE(waitFor([&] { return !(before = windows(player)).isEmpty(); }, 10s));
    const QVariant noTrack = QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack")));
    int refused = 0;
    for (int i = 0; i < 50; ++i) {
        const QDBusMessage reply = call(kTrackList, QStringLiteral("AddTrack"), {fileUrl(clips[0]), noTrack, false});
        if (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs") &&
            reply.errorMessage() == QStringLiteral("\"clip0.mkv\" is already in your playlist"))
            ++refused;
    }
    EXPECT_EQ(refused, 50);
    EXPECT_EQ(windows(player), before);
    EXPECT_EQ(sandbox.log(player).find("korvel.messages:"), std::string::npos) << sandbox.log(player);

    std::vector<std::string> broken;
    for (int i = 0; i < 5; ++i) {
        broken.push_back((sandbox.root() / ("broken" + std::to_string(i) + ".mkv")).string());
        std::ofstream(broken.back()) << "not a film";
    }
    for (const std::string& file : broken) {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kTrackList, QStringLiteral("AddTrack"));
        message.setArguments({fileUrl(file), noTrack, false});
        connection->asyncCall(message);
    }
    const QString box = newBox(player, before, 30s);
    ASSERT_FALSE(box.isEmpty()) << sandbox.log(player);
    const std::string log = sandbox.log(player);
    EXPECT_EQ(logged(player, "korvel.messages:").size(), 1u) << log;
    for (const std::string& file : broken) EXPECT_NE(log.find("Cannot open file <" + file + ">"), std::string::npos) << file;
    key(box, QStringLiteral("Return"));
    EXPECT_TRUE(waitFor([&] { return windows(player) == before; }, 10s));
    EXPECT_EQ(trackCount(), 1);
}

TEST_F(PlayerFaults, VolumeHoldsAcrossEntries) {
    const std::string film = makeClip("film.mkv", 20);  // does not end before the test moves on
    const pid_t player = startPlayer({film});
    addTrack(clips[1]);
    ASSERT_TRUE(waitFor([&] { return status() == QStringLiteral("Playing"); }, 10s));
    set(kPlayer, "Volume", 0.3);
    ASSERT_DOUBLE_EQ(property(kPlayer, "Volume").toDouble(), 0.3);

    // The next entry by command, then the one after by the entry's end.
    call(kPlayer, QStringLiteral("Next"));
    EXPECT_EQ(url(), fileUrl(clips[1]));
    EXPECT_TRUE(waitFor([&] { return url() == fileUrl(film) && position() > 0; }, 20s));
    EXPECT_DOUBLE_EQ(property(kPlayer, "Volume").toDouble(), 0.3);
    // The window drew the knob from these; after 30 nothing put it back.
    const auto volumes = logged(player, "korvel.window: volume ");
    const auto at = std::find(volumes.begin(), volumes.end(), "30 muted false");
    ASSERT_NE(at, volumes.end()) << sandbox.log(player);
    EXPECT_TRUE(std::all_of(at, volumes.end(), [](const std::string& line) { return line == "30 muted false"; }))
        << sandbox.log(player);
}

TEST_F(PlayerFaults, PlaybackStatusIsSignalledAsItChanges) {
    const std::string film = makeClip("film.mkv", 20);
    startPlayer({film});
    ASSERT_TRUE(waitFor([&] { return status() == QStringLiteral("Playing"); }, 10s));

    QProcess monitor;
    monitor.start(QStringLiteral("dbus-monitor"),
                  {QStringLiteral("--address"), bus->address(),
                   QStringLiteral("type='signal',interface='org.freedesktop.DBus.Properties'")});
    ASSERT_TRUE(monitor.waitForStarted(10000));
    QString seen;
    const auto readUntil = [&](const QString& text, std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (!seen.contains(text) && Clock::now() < end) {
            if (monitor.waitForReadyRead(100)) seen += QString::fromUtf8(monitor.readAllStandardOutput());
        }
        return seen.contains(text);
    };
    // The monitor listens once it shows a change the test made; until then the test makes more.
    double volume = 0.5;
    ASSERT_TRUE(waitFor(
        [&] {
            set(kPlayer, "Volume", volume = 1.1 - volume);
            return readUntil(QStringLiteral("\"Volume\""), 200ms);
        },
        10s))
        << seen.toStdString();

    call(kPlayer, QStringLiteral("Pause"));
    const double replied = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    const QRegularExpression paused(QStringLiteral(
        R"(signal time=(\d+\.\d+)[^\n]*member=PropertiesChanged\n(?:   [^\n]*\n)*?\s*string "PlaybackStatus"\n\s*variant\s*string "Paused")"));
    ASSERT_TRUE(waitFor(
        [&] {
            readUntil(QStringLiteral("\"Paused\""), 100ms);
            return paused.match(seen).hasMatch();
        },
        5s))
        << seen.toStdString();
    // dbus-monitor stamps each message with the wall clock as it receives it.
    EXPECT_LT(paused.match(seen).captured(1).toDouble() - replied, 0.1) << seen.toStdString();

    ::kill(static_cast<pid_t>(monitor.processId()), SIGTERM);
    EXPECT_TRUE(monitor.waitForFinished(10000));
}

TEST_F(PlayerFaults, FullScreenOutlivesTheEntryAndLeavesAndEntersFromTheWindow) {
    const std::vector<std::string> films = {makeClip("film0.mkv", 20), makeClip("film1.mkv", 20)};
    const pid_t player = startPlayer({films[0]});
    addTrack(films[1]);
    ASSERT_TRUE(waitFor([&] { return status() == QStringLiteral("Playing") && position() > 0; }, 10s));
    QString window;
    ASSERT_TRUE(waitFor([&] { return !(window = mainWindow(player)).isEmpty(); }, 10s));
    // Without a window manager the window keeps its size in full screen; only its content changes.
    const QSize shape = size(window);
    const auto fullScreen = [&] { return logged(player, "korvel.window: full screen "); };

    // The video area: right of the playlist, between the caption and the progress bar (and in
    // full screen all of the window).
    doubleClick(window, shape, 0.75, 0.4);
    ASSERT_TRUE(waitFor([&] { return fullScreen() == std::vector<std::string>{"true"}; }, 10s)) << sandbox.log(player);

    call(kPlayer, QStringLiteral("Next"));
    EXPECT_TRUE(waitFor([&] { return url() == fileUrl(films[1]) && position() > 0; }, 10s));
    EXPECT_EQ(fullScreen(), std::vector<std::string>{"true"});

    key(window, QStringLiteral("Escape"));
    EXPECT_TRUE(waitFor([&] { return fullScreen() == std::vector<std::string>{"true", "false"}; }, 10s))
        << sandbox.log(player);

    doubleClick(window, shape, 0.75, 0.4);
    EXPECT_TRUE(waitFor([&] { return fullScreen() == std::vector<std::string>{"true", "false", "true"}; }, 10s))
        << sandbox.log(player);
}

// One enormous call is refused without work, the player answers on at once, and closing is not
// held up by the service's teardown (it once waited out D-Bus's 25 s call timeout).
TEST_F(PlayerFaults, AHugeMprisCallIsRefusedAndNeitherWedgesTheBusNorTheExit) {
    const pid_t player = startPlayer({});
    const QString huge = fileUrl(clips[0]) + QString(100 * 1024 * 1024, u'a');
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kPlayer, QStringLiteral("OpenUri"));
    message.setArguments({huge});
    const QDBusMessage refused = connection->call(message, QDBus::Block, 60000);
    EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded"))
        << refused.errorMessage().toStdString();

    addTrack(clips[1]);
    EXPECT_EQ(trackCount(), 1) << sandbox.log(player);
    EXPECT_EQ(status(), QStringLiteral("Stopped"));

    const auto asked = Clock::now();
    ::kill(player, SIGTERM);
    EXPECT_EQ(sandbox.waitExit(player, 20s), 0);
    // Far below the stall, with room for a loaded machine.
    EXPECT_LT(Clock::now() - asked, 5s);
}

}  // namespace
}  // namespace korvel::test
