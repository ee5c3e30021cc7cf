// The desktop's way in: after the association program, the desktop entry it made starts the real
// player on a file (which plays), and the entry's "Add To Playlist" action hands a second file to
// the running player, which lists it and goes on playing the first.

#include "mpris_player_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace korvel::test {
namespace {

namespace fs = std::filesystem;

// The value of `key` in the group `group` of a desktop entry.
std::string EntryValue(const std::string& entry, const std::string& group, const std::string& key) {
    std::istringstream lines(entry);
    std::string line, current;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.front() == '[') current = line;
        else if (current == group && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return {};
}

// An Exec value as a launcher reads it: words split at blanks outside quotes, a backslash inside
// quotes escaping the next character, "%f" the file and "%%" a percent sign.
std::vector<std::string> ExecArguments(const std::string& exec, const std::string& file) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted && c == '\\' && i + 1 < exec.size()) {
            word += exec[++i];
        } else if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (c == ' ' && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '%' && !quoted && i + 1 < exec.size()) {
            const char code = exec[++i];
            word += code == 'f' ? file : std::string(1, code);
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

class DesktopLaunch : public MprisPlayerFixture {
protected:
    void SetUp() override {
        MprisPlayerFixture::SetUp();
        const fs::path built = fs::path(KORVEL_PLAYER_BINARY).parent_path();
        fs::copy_file(built / "associate", sandbox.programFolder() / "associate");
        fs::copy(built / "icons", sandbox.programFolder() / "icons", fs::copy_options::recursive);
    }
    fs::path entryFile(const std::string& name) const {
        return sandbox.home() / ".local/share/applications" / ("korvel-" + name + ".desktop");
    }
};

TEST_F(DesktopLaunch, TheEntryOpensAFileAndItsActionAddsOneWithoutPlaying) {
    const pid_t associate = sandbox.startProgram({(sandbox.programFolder() / "associate").string(), "/Associate"});
    ASSERT_EQ(sandbox.waitExit(associate, std::chrono::seconds(60)), 0) << sandbox.log(associate);
    const std::string entry = ReadBytes(entryFile("mkv"));
    const std::string open = EntryValue(entry, "[Desktop Entry]", "Exec");
    const std::string add = EntryValue(entry, "[Desktop Action AddToPlaylist]", "Exec");
    ASSERT_FALSE(open.empty()) << entry;
    ASSERT_FALSE(add.empty()) << entry;

    // Long enough to be still playing when the second file has been added, however slow the machine.
    const std::string film = makeClip("film.mkv", 60);
    const pid_t player = sandbox.startProgram(ExecArguments(open, film));
    players.push_back(player);
    ASSERT_TRUE(sandbox.waitUntilRunningPlayer(player, std::chrono::seconds(30))) << sandbox.log(player);
    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return status() == QStringLiteral("Playing"); }, std::chrono::seconds(20)))
        << sandbox.log(player);
    EXPECT_EQ(url(), fileUrl(film));

    const pid_t second = sandbox.startProgram(ExecArguments(add, clips[1]));
    EXPECT_EQ(sandbox.waitExit(second, std::chrono::seconds(30)), 0) << "handed over, and ended";
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return listed(clips[1]); }, std::chrono::seconds(20)));
    EXPECT_EQ(url(), fileUrl(film)) << "adding does not play";
    EXPECT_EQ(trackCount(), 2);

    // The player's first run took the associations as the desktop had them, rather than undoing
    // them by its fresh settings.
    EXPECT_TRUE(fs::exists(entryFile("mkv")));
    EXPECT_TRUE(fs::exists(entryFile("mp3")));
}

}  // namespace
}  // namespace korvel::test
