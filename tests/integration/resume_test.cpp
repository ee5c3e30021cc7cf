// Resuming with the real player and engine under Xvfb: a three-minute clip made with ffmpeg,
// played to one minute (seeking there through MPRIS), closed, and started again.

#include "mpris_player_fixture.h"

#include <QDBusObjectPath>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace korvel::test {
namespace {

using ResumePlayback = MprisPlayerFixture;

TEST_F(ResumePlayback, AClipClosedAtOneMinuteStartsThereAgain) {
    const std::string clip = makeClip("three-minutes.mkv", 180);
    // Position must have moved as well, because a status of Playing alone would not show that the
    // clip's time runs.
    const auto playing = [&] { return status() == QStringLiteral("Playing") && position() > 0; };

    const pid_t first = startPlayer({clip});
    ASSERT_TRUE(PlayerSandbox::waitFor(playing, std::chrono::seconds(20))) << sandbox.log(first);
    // MPRIS counts in microseconds, so 60'000'000 is one minute, and SetPosition takes effect only
    // when the id names the current track.
    call(kPlayer, QStringLiteral("SetPosition"), {QVariant::fromValue(QDBusObjectPath(trackId())), qlonglong(60'000'000)});
    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return position() >= 60'000'000; }, std::chrono::seconds(10)));
    // The condition never holds, so this is a plain 1.2-second wait and its result is dropped.
    PlayerSandbox::waitFor([] { return false; }, std::chrono::milliseconds(1200));  // a tick of the position timer
    ::kill(first, SIGTERM);
    // The first player must be gone before the store is checked and the second one starts.
    ASSERT_EQ(sandbox.waitExit(first, std::chrono::seconds(20)), 0) << sandbox.log(first);
    const auto store = sandbox.home() / ".local/state/korvel/resume.json";
    ASSERT_TRUE(std::filesystem::exists(store));

    const pid_t second = startPlayer({clip});
    ASSERT_TRUE(PlayerSandbox::waitFor(playing, std::chrono::seconds(20))) << sandbox.log(second);
    const qlonglong at = position();
    // The range of 59 to 66 seconds leaves room for playback before the close and after the
    // restart, while a start from zero falls below it.
    EXPECT_GE(at, 59'000'000) << sandbox.log(second);
    EXPECT_LE(at, 66'000'000) << sandbox.log(second);
}

TEST_F(ResumePlayback, ADamagedStoreIsIgnoredAndTheClipStartsAtItsBeginning) {
    const std::string clip = makeClip("three-minutes.mkv", 180);
    const auto store = sandbox.home() / ".local/state/korvel/resume.json";
    std::filesystem::create_directories(store.parent_path());
    // The JSON breaks off inside "true", so it cannot parse.
    std::ofstream(store) << "{\"format\":1,\"resume\":tru";
    const pid_t pid = startPlayer({clip});
    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return status() == QStringLiteral("Playing") && position() > 0; },
                                       std::chrono::seconds(20)));
    EXPECT_LT(position(), 10'000'000);
    std::istringstream log(sandbox.log(pid));
    int warnings = 0;
    // Each matching line adds one, however often the phrase occurs in it.
    for (std::string line; std::getline(log, line);) warnings += line.find("resume positions") != std::string::npos;
    EXPECT_EQ(warnings, 1) << sandbox.log(pid);
}

}  // namespace
}  // namespace korvel::test
