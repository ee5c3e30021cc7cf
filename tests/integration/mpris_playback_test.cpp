// The real player under Xvfb with the real engine, driven only from outside through MPRIS on a
// session bus of the test's own: play modes, repeat, transport, hand-over and start-up file.

#include "mpris_player_fixture.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <gtest/gtest.h>

#include <csignal>

namespace korvel::test {
namespace {

using namespace std::chrono_literals;

class MprisPlayback : public MprisPlayerFixture {};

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
    // The engine knows the length (and so the clip becomes seekable) a moment after it plays.
    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return property(kPlayer, "CanSeek").toBool(); }, 10s));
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
