// The real player under Xvfb with the real engine: the media types beyond the associable ones
// (FLAC, WebM, M2TS, made with ffmpeg here) play from the command line and over MPRIS, and a
// playlist file given on the command line loads its entries in order.

#include "mpris_player_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

namespace korvel::test {
namespace {

using namespace std::chrono_literals;

class MediaTypes : public MprisPlayerFixture {
protected:
    void SetUp() override {
        MprisPlayerFixture::SetUp();
        const auto make = [&](const std::string& name, const std::string& streams) {
            const std::string path = (sandbox.root() / name).string();
            const std::string command =
                "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=8 -f lavfi "
                "-i sine=duration=8 " + streams + " '" + path + "'";
            EXPECT_EQ(std::system(command.c_str()), 0) << command;
            return path;
        };
        flac = make("song.flac", "-map 1 -c:a flac");
        webm = make("clip.webm", "-c:v libvpx -deadline realtime -b:v 300k -c:a libopus");
        m2ts = make("clip.m2ts", "-c:v mpeg2video -c:a ac3 -f mpegts");
    }

    // The file is the current entry and the engine's clock runs through it.
    bool plays(const std::string& path) {
        return PlayerSandbox::waitFor(
            [&] { return status() == QStringLiteral("Playing") && url() == fileUrl(path) && position() > 500'000; },
            20s);
    }
    void stop(pid_t pid) {
        ::kill(pid, SIGTERM);
        EXPECT_EQ(sandbox.waitExit(pid, 20s), 0);
    }

    std::string flac, webm, m2ts;
};

TEST_F(MediaTypes, FlacWebmAndM2tsPlayFromTheCommandLine) {
    for (const std::string& file : {flac, webm, m2ts}) {
        const pid_t pid = startPlayer({file});
        EXPECT_TRUE(plays(file)) << file << "\n" << sandbox.log(pid);
        stop(pid);
    }
}

TEST_F(MediaTypes, FlacWebmAndM2tsPlayOverMpris) {
    startPlayer({});
    const QVariant start = QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack")));
    for (const std::string& file : {flac, webm, m2ts}) {
        const QDBusMessage reply = call(kTrackList, QStringLiteral("AddTrack"), {fileUrl(file), start, true});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_TRUE(plays(file)) << file;
    }
    EXPECT_EQ(trackCount(), 3);
    EXPECT_TRUE(property(QStringLiteral("org.mpris.MediaPlayer2"), "SupportedMimeTypes")
                    .toStringList()
                    .contains(QStringLiteral("audio/flac")));
}

TEST_F(MediaTypes, APlaylistOnTheCommandLineLoadsItsEntriesInOrder) {
    const std::string playlist = (sandbox.root() / "mix.m3u8").string();
    std::ofstream(playlist) << "#EXTM3U\nsong.flac\ngone.mkv\nhttp://example.invalid/x.mp3\nclip.webm\n" << m2ts << "\n";
    const pid_t pid = startPlayer({playlist});
    EXPECT_TRUE(plays(flac)) << sandbox.log(pid);
    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return trackCount() == 3; }, 20s));
    EXPECT_TRUE(listed(webm));
    EXPECT_TRUE(listed(m2ts));
    // One box tells what was left out: the main window and that box.
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return windows(pid).size() == 2; }, 10s)) << windows(pid).join(' ').toStdString();
}

}  // namespace
}  // namespace korvel::test
