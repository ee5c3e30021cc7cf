// The real player process: settings file on a normal close, single instance and hand-over.

#include "player_process.h"
#include "tests/support/config_lines.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace korvel::test {
namespace {

using namespace std::chrono_literals;

// The 46 default lines for the sandbox's home on Qt's offscreen screen (800 × 800 at 96 DPI,
// 15 twips per pixel).
std::string defaultConfig(const std::filesystem::path& home) {
    std::ostringstream text;
    auto line = [&](const std::string& s) { text << s << "\r\n"; };
    auto number = [&](long n) { text << (n < 0 ? "" : " ") << n << " \r\n"; };
    line("English");
    line((home / "Desktop").string());
    for (long n : {1, 2, 0, 1, 0, 0, 0, 0, 0, 1, 0}) number(n);
    line((home / "Pictures").string());
    line("IMG_");
    number(1);
    number(0);
    for (int i = 0; i < 24; ++i) number(0);
    // centred: 800·15/2 − 5820/2 = 3090; 800·15/2 − 7725/2 = 2137.5, to the even neighbour 2138
    for (long n : {3090, 2138, 5820, 7725, 0}) number(n);
    return text.str();
}

class PlayerStartup : public ::testing::Test {
protected:
    pid_t startRunning(const std::vector<std::string>& args = {},
                       const std::filesystem::path& workingFolder = {}) {
        const pid_t pid = sandbox.start(args, workingFolder);
        EXPECT_GT(pid, 0);
        EXPECT_TRUE(sandbox.waitUntilRunningPlayer(pid, 20s)) << sandbox.log(pid);
        return pid;
    }
    std::optional<int> closeWith(pid_t pid, int signal) {
        ::kill(pid, signal);
        return sandbox.waitExit(pid, 20s);
    }
    // A three-second clip made with ffmpeg, then given its (perhaps awkward) name.
    std::filesystem::path mediaFile(const std::string& name) {
        const auto made = sandbox.root() / "made.mkv";
        const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=160x120:duration=3 "
                                    "-c:v mpeg4 " + made.string();
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::filesystem::rename(made, sandbox.root() / name);
        return sandbox.root() / name;
    }
    PlayerSandbox sandbox;
};

TEST_F(PlayerStartup, FreshProgramFolderLeavesTheDefaultsAfterANormalClose) {
    const pid_t player = startRunning();
    EXPECT_EQ(closeWith(player, SIGTERM), 0);
    EXPECT_EQ(ReadBytes(sandbox.configFile()), defaultConfig(sandbox.home()));
}

// Closing while a probe's tool hangs ends the tool at once (not at its 30-second limit) and still
// saves the settings.
TEST_F(PlayerStartup, ClosingDuringAHungProbeEndsTheToolAndSaves) {
    const auto pids = sandbox.root() / "tool-pids";
    WriteBytes(sandbox.programFolder() / "ffmpeg", "#!/bin/sh\necho $$ >> '" + pids.string() + "'\nexec sleep 120\n");
    std::filesystem::permissions(sandbox.programFolder() / "ffmpeg", std::filesystem::perms::owner_all);
    WriteBytes(sandbox.root() / "film.mkv", "whatever; the tool never answers");
    const pid_t player = startRunning({(sandbox.root() / "film.mkv").string()});
    ASSERT_TRUE(PlayerSandbox::waitFor([&] { return std::filesystem::exists(pids); }, 20s));
    std::filesystem::remove(sandbox.configFile());
    EXPECT_EQ(closeWith(player, SIGTERM), 0);
    pid_t tool = 0;
    std::istringstream(ReadBytes(pids)) >> tool;
    ASSERT_GT(tool, 0);
    EXPECT_NE(::kill(tool, 0), 0);  // gone with the player
    EXPECT_EQ(ReadBytes(sandbox.configFile()), defaultConfig(sandbox.home()));
}

TEST_F(PlayerStartup, PlaylistIsHiddenAtStartUp) {
    // The window opens with the video alone; the playlist waits for its button.
    const pid_t player = startRunning();
    EXPECT_EQ(closeWith(player, SIGTERM), 0);
    std::istringstream log(sandbox.log(player));
    std::vector<std::string> playlist;
    for (std::string line; std::getline(log, line);)
        if (line.rfind("korvel.window: playlist ", 0) == 0) playlist.push_back(line);
    ASSERT_FALSE(playlist.empty()) << sandbox.log(player);
    for (const std::string& line : playlist) EXPECT_EQ(line, "korvel.window: playlist hidden");
}

TEST_F(PlayerStartup, UnreadableSettingsAreReplacedByTheDefaults) {
    const std::string broken[] = {
        std::string("English\r\n/tmp\r\n 1 \r\n", 18),             // truncated
        std::string("\x00\xff\xfe garbage \x01\x02\r\n\x7f", 17),  // binary
        std::string(3 * 1024 * 1024, 'x'),                         // one enormous line
    };
    for (const auto& content : broken) {
        WriteBytes(sandbox.configFile(), content);
        const pid_t player = startRunning();
        EXPECT_EQ(closeWith(player, SIGINT), 0);
        EXPECT_EQ(ReadBytes(sandbox.configFile()), defaultConfig(sandbox.home()));
    }
}

TEST_F(PlayerStartup, UnwritableSettingsDoNotStopThePlayer) {
    // Folders in place of the files: no write can succeed, not even as root.
    std::filesystem::create_directories(sandbox.configFile());
    std::filesystem::create_directories(sandbox.instanceRecords());
    const pid_t player = startRunning();
    EXPECT_EQ(closeWith(player, SIGTERM), 0);
    EXPECT_TRUE(std::filesystem::is_directory(sandbox.configFile()));
}

TEST_F(PlayerStartup, SecondStartHandsOverAndEnds) {
    const pid_t first = startRunning();
    const auto film = mediaFile("my film's cut (1).mkv");

    // A bare second start only says hello.
    const pid_t bare = sandbox.start();
    EXPECT_EQ(sandbox.waitExit(bare, 20s), 0);

    // A file (with the add-only marker) reaches the running player, which adds without playing.
    const pid_t withFile = sandbox.start({film.string(), "*Add"});
    EXPECT_EQ(sandbox.waitExit(withFile, 20s), 0);
    EXPECT_TRUE(PlayerSandbox::waitFor(
        [&] { return sandbox.log(first).find("korvel.playlist: added " + film.filename().string()) != std::string::npos; },
        20s))
        << sandbox.log(first);
    EXPECT_NE(sandbox.log(first).find("handed over: " + film.string() + " *Add"), std::string::npos);
    EXPECT_EQ(sandbox.log(first).find("caption Korvel - ("), std::string::npos);  // added, not played

    // Missing and unsupported files are not handed over.
    const auto text = sandbox.root() / "notes.txt";
    WriteBytes(text, "text");
    for (const std::string& arg : {(sandbox.root() / "gone.mkv").string(), text.string()}) {
        const pid_t ignored = sandbox.start({arg});
        EXPECT_EQ(sandbox.waitExit(ignored, 20s), 0);
        EXPECT_EQ(sandbox.log(first).find("handed over: " + arg), std::string::npos);
    }
    EXPECT_TRUE(sandbox.running(first));
    EXPECT_EQ(closeWith(first, SIGTERM), 0);
}

TEST_F(PlayerStartup, FirstStartPlaysItsOwnFile) {
    const auto clip = mediaFile("CLIP.MKV");
    const pid_t player = startRunning({clip.string()});
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return sandbox.log(player).find("caption Korvel - (") != std::string::npos; }, 20s));
    EXPECT_NE(sandbox.log(player).find("korvel.playlist: added CLIP.MKV"), std::string::npos) << sandbox.log(player);
    EXPECT_NE(sandbox.log(player).find("caption Korvel - (" + clip.string() + ")"), std::string::npos);
    EXPECT_EQ(closeWith(player, SIGTERM), 0);
}

// From a terminal in the clip's folder: the probe and the thumbnail grab (which runs in the
// tool's folder) both find the file, so no message box stops the start-up.
TEST_F(PlayerStartup, FirstStartWithARelativePathPlaysWithoutAMessage) {
    std::filesystem::create_directory(sandbox.root() / "films");
    const auto clip = mediaFile("films/clip.mp4");
    const pid_t player = startRunning({"clip.mp4"}, sandbox.root() / "films");
    EXPECT_TRUE(PlayerSandbox::waitFor([&] { return sandbox.log(player).find("caption Korvel - (") != std::string::npos; }, 20s));
    const std::string log = sandbox.log(player);
    EXPECT_NE(log.find("korvel.playlist: added clip.mp4"), std::string::npos) << log;
    EXPECT_NE(log.find("caption Korvel - (" + clip.string() + ")"), std::string::npos) << log;
    EXPECT_EQ(log.find("korvel.messages:"), std::string::npos) << log;
    EXPECT_EQ(closeWith(player, SIGTERM), 0);
}

// The running player works in a folder holding another "clip.mkv" (not media at all): a second
// start from the clip's own folder must name its own file, not the one where the player runs.
TEST_F(PlayerStartup, HandOverFromAnotherFolderAddsTheFileMeant) {
    for (const char* folder : {"films", "elsewhere"})
        std::filesystem::create_directory(sandbox.root() / folder);
    const auto clip = mediaFile("films/clip.mkv");
    WriteBytes(sandbox.root() / "elsewhere/clip.mkv", "not really media");
    const pid_t first = startRunning({}, sandbox.root() / "elsewhere");

    const pid_t second = sandbox.start({"clip.mkv", "*Add"}, sandbox.root() / "films");
    EXPECT_EQ(sandbox.waitExit(second, 20s), 0);
    EXPECT_TRUE(PlayerSandbox::waitFor(
        [&] { return sandbox.log(first).find("korvel.playlist: added clip.mkv") != std::string::npos; }, 20s))
        << sandbox.log(first);
    EXPECT_NE(sandbox.log(first).find("handed over: " + clip.string() + " *Add"), std::string::npos)
        << sandbox.log(first);
    EXPECT_EQ(sandbox.log(first).find("korvel.messages:"), std::string::npos) << sandbox.log(first);
    EXPECT_EQ(closeWith(first, SIGTERM), 0);
}

TEST_F(PlayerStartup, RefusedStartupFileDoesNotKeepThePlayerFromClosing) {
    const auto fake = sandbox.root() / "fake.mkv";
    WriteBytes(fake, "not really media");
    const pid_t player = sandbox.start({fake.string()});
    // The refusal waits in a message box; a signal still closes the player normally.
    ASSERT_TRUE(PlayerSandbox::waitFor(
        [&] { return sandbox.log(player).find("korvel.messages: Cannot open file <" + fake.string()) != std::string::npos; },
        20s))
        << sandbox.log(player);
    EXPECT_EQ(closeWith(player, SIGTERM), 0);
    EXPECT_TRUE(std::filesystem::exists(sandbox.configFile()));
}

TEST_F(PlayerStartup, NewInstancePerFileKeepsEveryStart) {
    const pid_t first = startRunning();
    ASSERT_EQ(closeWith(first, SIGTERM), 0);
    SetConfigLines(sandbox.configFile(), {{11, " 1 "}});  // UseNewInstance

    const pid_t a = startRunning();
    const pid_t b = startRunning();
    EXPECT_TRUE(sandbox.running(a));
    EXPECT_TRUE(sandbox.running(b));
    EXPECT_EQ(closeWith(b, SIGTERM), 0);
    EXPECT_EQ(closeWith(a, SIGTERM), 0);
}

// A folder planted at the records' path is moved aside, and connections that never finish their
// request (as many as the socket keeps) do not make the next start a player of its own.
TEST_F(PlayerStartup, SingleInstanceHoldsAgainstAFolderAtItsRecordsAndHeldConnections) {
    std::filesystem::create_directories(sandbox.instanceRecords() / "planted");
    const pid_t first = startRunning();
    EXPECT_NE(sandbox.log(first).find("was a folder; moved aside"), std::string::npos) << sandbox.log(first);

    const std::string socketPath = (sandbox.root() / "run/korvel/ipc.").string() + std::to_string(first);
    std::vector<int> held;
    for (int i = 0; i < 40; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        socketPath.copy(addr.sun_path, sizeof addr.sun_path - 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(::send(fd, "KWS", 3, 0), 3);  // the start of a frame, never finished
        held.push_back(fd);
    }
    const pid_t bare = sandbox.start();
    EXPECT_EQ(sandbox.waitExit(bare, 20s), 0);
    EXPECT_EQ(sandbox.log(bare).find("korvel.startup: running"), std::string::npos) << sandbox.log(bare);
    for (const int fd : held) ::close(fd);
    EXPECT_EQ(closeWith(first, SIGTERM), 0);
}

TEST_F(PlayerStartup, TenStartsAtOnceLeaveOnePlayer) {
    std::vector<pid_t> starts;
    for (int i = 0; i < 10; ++i) starts.push_back(sandbox.start());
    // Nine end after saying hello; the one that stays is the running player.
    std::vector<pid_t> survivors = starts;
    std::vector<int> statuses;
    PlayerSandbox::waitFor(
        [&] {
            for (auto it = survivors.begin(); it != survivors.end();) {
                if (auto status = sandbox.waitExit(*it, 0ms)) {
                    statuses.push_back(*status);
                    it = survivors.erase(it);
                } else {
                    ++it;
                }
            }
            return survivors.size() <= 1;
        },
        60s);
    ASSERT_EQ(survivors.size(), 1u);
    EXPECT_EQ(statuses, std::vector<int>(9, 0));
    EXPECT_TRUE(sandbox.waitUntilRunningPlayer(survivors[0], 20s));
    EXPECT_EQ(closeWith(survivors[0], SIGTERM), 0);
}

TEST_F(PlayerStartup, ARefusedRuntimeFolderIsReportedAndEveryStartRunsAlone) {
    namespace fs = std::filesystem;
    const fs::path runtime = sandbox.root() / "run/korvel";
    const fs::path temp = sandbox.root() / "tmp";
    const fs::path inTemp = temp / ("korvel-" + std::to_string(::geteuid()));
    struct Squat {
        const char* what;
        fs::path place;
        std::function<void()> make;
        std::vector<std::string> environment;
    };
    std::vector<Squat> squats = {
        {"a plain file", runtime, [&] { WriteBytes(runtime, "squatter"); }, {}},
        {"a folder open to everyone", runtime,
         [&] {
             fs::create_directory(runtime);
             fs::permissions(runtime, fs::perms::all, fs::perm_options::replace);
         },
         {}},
    };
    if (::geteuid() == 0)  // only root can hand a folder to another user
        squats.push_back({"another user's folder in the temp folder", inTemp,
                          [&] {
                              fs::create_directories(inTemp);
                              ASSERT_EQ(::chown(inTemp.c_str(), 65534, 65534), 0);
                          },
                          {"XDG_RUNTIME_DIR=", "TMPDIR=" + temp.string()}});
    for (const Squat& squat : squats) {
        fs::remove_all(runtime);
        fs::remove_all(temp);
        fs::create_directory(temp);
        squat.make();
        sandbox.extraEnvironment = squat.environment;
        // Without single instance the second start does not hand over: both run.
        const pid_t first = startRunning();
        const pid_t second = startRunning();
        for (const pid_t pid : {first, second}) {
            const std::string log = sandbox.log(pid);
            const std::string refusal = "runtime folder " + squat.place.string() + " is refused";
            const auto line = log.find(refusal);
            EXPECT_NE(line, std::string::npos) << squat.what << ":\n" << log;
            EXPECT_EQ(log.find("refused", line + refusal.size()), std::string::npos) << squat.what << ": one line only";
            // A player on its own has no socket: no other reason is made up for its absence.
            EXPECT_EQ(log.find("cannot listen on"), std::string::npos) << squat.what << ":\n" << log;
        }
        EXPECT_EQ(closeWith(second, SIGTERM), 0) << squat.what;
        EXPECT_EQ(closeWith(first, SIGTERM), 0) << squat.what;
    }
}

// A registry store near or over its size limit, its values crowded into one key (the history's),
// neither stalls the start nor keeps a signal waiting: SIGTERM at any moment of the start ends
// the player, and the store is left as it was.
TEST_F(PlayerStartup, ACrowdedRegistryStoreNeitherStallsTheStartNorHoldsOffASignal) {
    const auto store = sandbox.home() / ".config/korvel/registry/HKEY_CURRENT_USER.txt";
    const auto crowded = [](std::size_t bytes) {
        std::string text = "; Korvel registry: HKEY_CURRENT_USER\n[Software\\Lindqvar\\Korvel\\RecentFileNames]\n";
        for (int i = 0; text.size() < bytes; ++i)
            text += "\"" + std::to_string(i) + "\" = sz \"/m/film number " + std::to_string(i) + ".mkv\"\n";
        return text;
    };
    std::filesystem::create_directories(store.parent_path());
    const std::string over = crowded(4'300'000);
    WriteBytes(store, over);
    for (const auto delay : {0ms, 30ms, 100ms, 200ms, 400ms, 800ms}) {
        const pid_t player = sandbox.start();
        std::this_thread::sleep_for(delay);
        ::kill(player, SIGTERM);
        const auto status = sandbox.waitExit(player, 20s);
        ASSERT_TRUE(status) << "still running after SIGTERM " << delay.count() << " ms into its start";
        EXPECT_TRUE(*status == 0 || *status == 128 + SIGTERM) << *status;
        EXPECT_EQ(ReadBytes(store), over) << delay.count();
    }

    const std::string under = crowded(3'900'000);
    WriteBytes(store, under);
    const pid_t player = startRunning();
    EXPECT_EQ(closeWith(player, SIGTERM), 0);
    EXPECT_EQ(ReadBytes(store), under);
}

TEST_F(PlayerStartup, WhatAKilledPlayerLeftIsRemovedAtTheNextStart) {
    namespace fs = std::filesystem;
    const pid_t killed = startRunning();
    ::kill(killed, SIGKILL);
    ASSERT_EQ(sandbox.waitExit(killed, 20s), 128 + SIGKILL);
    const auto leftovers = [&] {
        std::vector<std::string> names;
        for (const fs::path& folder : {sandbox.root() / "run", sandbox.root() / "run/korvel", sandbox.programFolder()})
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.path().filename().string().find(std::to_string(killed)) != std::string::npos)
                    names.push_back(entry.path().filename());
        return names;
    };
    // Its socket and work folder (made when a probe first runs), and a save it was in the middle of.
    fs::create_directory(sandbox.root() / "run" / ("korvel-work-" + std::to_string(killed) + "-Ab12Cd"));
    WriteBytes(sandbox.programFolder() / ("Config.cfg." + std::to_string(killed) + "-1f2e-0.tmp"), "half");
    const std::string ours = "Config.cfg." + std::to_string(::getpid()) + "-1f2e-0.tmp";  // a live writer's
    WriteBytes(sandbox.programFolder() / ours, "being written");
    ASSERT_EQ(leftovers().size(), 3u) << testing::PrintToString(leftovers());

    const pid_t next = startRunning();
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(sandbox.programFolder() / ours));
    EXPECT_EQ(closeWith(next, SIGTERM), 0);
}

}  // namespace
}  // namespace korvel::test
