// The real player under Xvfb and openbox with the real engine, on a session bus of the test's
// own: the S key writes a snapshot of the playing video into the file's snapshot folder, and a
// screen-saver service of the test's own sees the inhibit held while video plays and only then.

#include "mpris_player_fixture.h"
#include "tests/support/fake_screen_saver.h"
#include "tests/support/openbox.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <csignal>
#include <map>

namespace korvel::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Lines of Config.cfg, counted from 1.
constexpr std::size_t kPlayMode = 3, kRepeatMode = 4, kDisableScreenSaver = 12, kSnapshotFolder = 14,
                      kSnapshotPrefix = 15;

class DesktopServices : public MprisPlayerFixture {
protected:
    // A first run writes the defaults; then the lines are replaced.
    std::string makeSong(const std::string& name, int seconds) {
        const fs::path path = sandbox.root() / name;
        const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=" +
                                    std::to_string(seconds) + " -c:a libmp3lame " + path.string();
        EXPECT_EQ(std::system(command.c_str()), 0);
        return path.string();
    }
    QDBusObjectPath trackOf(const std::string& path) {
        const QDBusMessage reply = call(kTrackList, QStringLiteral("GetTracksMetadata"), {QVariant::fromValue(tracks())});
        QList<QVariantMap> entries;
        if (!reply.arguments().isEmpty()) reply.arguments().value(0).value<QDBusArgument>() >> entries;
        for (const QVariantMap& entry : entries)
            if (entry.value(QStringLiteral("xesam:url")).toString() == fileUrl(path))
                return entry.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>();
        return {};
    }
    // Plays the entry of path and waits until its time runs.
    bool playEntry(const std::string& path) {
        call(kTrackList, QStringLiteral("GoTo"), {QVariant::fromValue(trackOf(path))});
        return PlayerSandbox::waitFor(
            [&] { return url() == fileUrl(path) && status() == QStringLiteral("Playing") && position() > 500'000; }, 20s);
    }
};

TEST_F(DesktopServices, TheSKeyWritesASnapshotNamedByThePrefixIntoTheFilesFolder) {
    Openbox windowManager(xvfb.display(), sandbox.home(), sandbox.root() / "openbox.log");
    ASSERT_TRUE(windowManager.started());
    const fs::path shots = sandbox.root() / "shots";
    configure({{kPlayMode, " 0 "}, {kRepeatMode, " 0 "}, {kSnapshotFolder, shots.string()}, {kSnapshotPrefix, "Shot_"}});
    const std::string film = makeClip("film.mkv", 30);
    const pid_t pid = startPlayer({film});
    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return status() == QStringLiteral("Playing") && position() > 500'000; }, 20s));
    QString window;
    ASSERT_TRUE(PlayerSandbox::waitFor(
        [&] {
            const QStringList shown = windows(pid);
            window = shown.size() == 1 ? shown.front() : QString();
            return !window.isEmpty();
        },
        20s))
        << sandbox.log(pid);
    const auto pressS = [&] {
        xdotool({"windowactivate", "--sync", window});
        xdotool({"key", "--clearmodifiers", "s"});
    };
    const fs::path folder = shots / "film.mkv Images";
    const auto isPng = [](const fs::path& file) { return ReadBytes(file).starts_with("\x89PNG\r\n\x1a\n"); };

    pressS();
    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return fs::exists(folder / "Shot_00001.png"); }, 10s)) << sandbox.log(pid);
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return isPng(folder / "Shot_00001.png"); }, 5s));

    call(kPlayer, QStringLiteral("Pause"));
    ASSERT_EQ(status(), QStringLiteral("Paused"));
    pressS();
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return fs::exists(folder / "Shot_00002.png"); }, 10s)) << "paused";

    // Stopped, the key does nothing: the next picture, once playing again, is the third.
    call(kPlayer, QStringLiteral("Stop"));
    ASSERT_EQ(status(), QStringLiteral("Stopped"));
    pressS();
    call(kPlayer, QStringLiteral("Play"));
    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return status() == QStringLiteral("Playing") && position() > 500'000; }, 20s));
    pressS();
    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return fs::exists(folder / "Shot_00003.png"); }, 10s)) << sandbox.log(pid);
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_TRUE(isPng(entry.path())) << entry.path();
        ++pictures;
    }
    EXPECT_EQ(pictures, 3);
}

TEST_F(DesktopServices, TheScreenSaverIsHeldOffWhileVideoPlaysAndOnlyThen) {
    FakeScreenSaver desktop(bus->address(), {QStringLiteral("/org/freedesktop/ScreenSaver")});
    ASSERT_TRUE(desktop.registered());
    configure({{kPlayMode, " 0 "}, {kRepeatMode, " 0 "}, {kDisableScreenSaver, " 1 "}});
    const std::string film = makeClip("film.mkv", 30);
    const std::string song = makeSong("song.mp3", 30);
    const pid_t pid = startPlayer({film});
    addTrack(song);
    const auto held = [&](int n) { return PlayerSandbox::waitFor([&] { return desktop.held() == n; }, 10s); };

    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return status() == QStringLiteral("Playing"); }, 20s));
    EXPECT_TRUE(held(1)) << "playing video";
    call(kPlayer, QStringLiteral("Pause"));
    EXPECT_TRUE(held(0)) << "paused";
    call(kPlayer, QStringLiteral("Play"));
    EXPECT_TRUE(held(1)) << "playing again";
    call(kPlayer, QStringLiteral("Stop"));
    EXPECT_TRUE(held(0)) << "stopped";

    // A song plays for a while without a hold; a video after it holds again.
    const int inhibits = static_cast<int>(desktop.calls().filter(QRegularExpression(QStringLiteral("^Inhibit "))).size());
    ASSERT_TRUE(playEntry(song)) << sandbox.log(pid);
    EXPECT_EQ(desktop.held(), 0) << "sound only";
    EXPECT_EQ(desktop.calls().filter(QRegularExpression(QStringLiteral("^Inhibit "))).size(), inhibits);
    ASSERT_TRUE(playEntry(film));
    EXPECT_TRUE(held(1)) << "video after the song";

    // Closing the player gives it back.
    ::kill(pid, SIGTERM);
    EXPECT_EQ(sandbox.waitExit(pid, 20s), 0);
    EXPECT_TRUE(held(0)) << "closed";
    EXPECT_EQ(desktop.calls().filter(QStringLiteral("unknown")), QStringList());
    EXPECT_TRUE(desktop.calls().contains(QStringLiteral("Inhibit Korvel Playing video")));

    // With the setting off, video plays without one.
    configure({{kDisableScreenSaver, " 0 "}});
    const int before = static_cast<int>(desktop.calls().size());
    startPlayer({film});
    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return status() == QStringLiteral("Playing") && position() > 1'000'000; }, 20s));
    EXPECT_EQ(desktop.calls().size(), before);
}

}  // namespace
}  // namespace korvel::test
