// The desktop's way in: the entries the association program and the player make, launched by the
// desktop's own tools (xdg-open, gio) against the real player.

#include "mpris_player_fixture.h"

#include <filesystem>

namespace korvel::test {
namespace {

namespace fs = std::filesystem;

class DesktopLaunch : public MprisPlayerFixture {
protected:
    void SetUp() override {
        MprisPlayerFixture::SetUp();
        const fs::path built = fs::path(KORVEL_PLAYER_BINARY).parent_path();
        fs::copy_file(built / "associate", sandbox.programFolder() / "associate");
        fs::copy(built / "icons", sandbox.programFolder() / "icons", fs::copy_options::recursive);
    }
    fs::path playerEntry() const { return sandbox.home() / ".local/share/applications/korvel.desktop"; }
    fs::path addEntry() const { return sandbox.home() / ".local/share/applications/korvel_playlist_add.desktop"; }
};

// Associated from one folder, the player moved to another: its first start there brings the
// desktop along, so `xdg-open` plays a file in it; then "Add to Korvel Playlist", launched by GLib,
// hands a second file to the running player, which lists it and goes on playing the first.
TEST_F(DesktopLaunch, AMovedPlayerIsFollowedAndItsAddEntryAddsToTheRunningPlayer) {
    const pid_t associate = sandbox.startProgram({(sandbox.programFolder() / "associate").string(), "/Associate"});
    ASSERT_EQ(sandbox.waitExit(associate, std::chrono::seconds(60)), 0) << sandbox.log(associate);
    ASSERT_NE(ReadBytes(playerEntry()).find("Exec=" + (sandbox.programFolder() / "korvel").string() + " %f"),
              std::string::npos);

    const fs::path moved = sandbox.root() / "moved";
    fs::rename(sandbox.programFolder(), moved);
    sandbox.program = moved / "korvel";
    const pid_t first = startPlayer({});
    ::kill(first, SIGTERM);
    ASSERT_EQ(sandbox.waitExit(first, std::chrono::seconds(20)), 0);
    EXPECT_NE(ReadBytes(playerEntry()).find("Exec=" + sandbox.program.string() + " %f\n"), std::string::npos)
        << ReadBytes(playerEntry());

    // Long enough to be still playing when the second file has been added, however slow the machine.
    const std::string film = makeClip("film.mkv", 60);
    const pid_t opener = sandbox.startProgram({"/usr/bin/xdg-open", film});
    players.push_back(opener);
    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return status() == QStringLiteral("Playing"); }, std::chrono::seconds(30)))
        << sandbox.log(opener);
    EXPECT_EQ(url(), fileUrl(film));

    const pid_t adder = sandbox.startProgram({"/usr/bin/gio", "launch", addEntry().string(), clips[1]});
    EXPECT_EQ(sandbox.waitExit(adder, std::chrono::seconds(30)), 0) << sandbox.log(adder);
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return listed(clips[1]); }, std::chrono::seconds(20)));
    EXPECT_EQ(url(), fileUrl(film)) << "adding does not play";
    EXPECT_EQ(trackCount(), 2);

    // xdg-open waits for the player it started.
    call(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
    EXPECT_EQ(sandbox.waitExit(opener, std::chrono::seconds(30)), 0);
}

// The player applies its settings' flags at every start: the association program sets them to
// what it did, so a start after it confirms it rather than undoing it.
TEST_F(DesktopLaunch, AStartAfterTheAssociationProgramKeepsWhatItDid) {
    configure({});  // a settings file of the player's, every flag 0
    for (const char* argument : {"/Associate", "/DeAssociate"}) {
        SCOPED_TRACE(argument);
        const pid_t associate = sandbox.startProgram({(sandbox.programFolder() / "associate").string(), argument});
        ASSERT_EQ(sandbox.waitExit(associate, std::chrono::seconds(60)), 0) << sandbox.log(associate);
        const pid_t player = startPlayer({});
        ::kill(player, SIGTERM);
        ASSERT_EQ(sandbox.waitExit(player, std::chrono::seconds(20)), 0);
        const std::string list = ReadBytes(sandbox.home() / ".config/mimeapps.list");
        EXPECT_EQ(list.find("video/x-matroska=korvel.desktop;") != std::string::npos,
                  std::string(argument) == "/Associate")
            << list;
    }
}

}  // namespace
}  // namespace korvel::test
