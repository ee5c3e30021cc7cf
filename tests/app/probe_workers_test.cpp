/*
 * Runs the probe workers with real child processes and collects their answers through the
 * callbacks given to Start, while SpinUntil turns the event loop. Real ffmpeg makes the clips and
 * probes them; where a test needs a tool that is still running, HangingTools puts a script in its
 * place that notes its process id. The pids file then shows how many tools started, and Gone shows
 * whether they have ended. The last fixture joins the workers to a whole player, where the order
 * of destruction matters.
 */
#include "player/app/probe_workers.h"
#include "player/core/startup.h"
#include "tests/core/menu_fixture.h"
#include "player/probe/probe_cache.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <string>

namespace korvel::test {
namespace {

namespace fs = std::filesystem;

// Built on the first call and shared by all later ones, as a process may have only one application
// object. argc and argv are static because Qt keeps using them.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "probe_workers_it";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Returns true as soon as done() holds, false when the time is up.
bool SpinUntil(const std::function<bool()>& done, int ms = 30000) {
    // Each round of events is limited to about 50 ms, so a condition that raises no event, such as
    // a growing pids file, is still looked at again.
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Asked once more, so a condition met during the last round still counts.
    return done();
}

// A program folder whose ffmpeg never finishes: it notes its process id and sleeps.
fs::path HangingTools(const fs::path& folder) {
    const fs::path program = folder / "program";
    fs::create_directories(program);
    // exec puts sleep in the shell's place under the same process id, so the id noted is that of
    // the process that has to be ended. The ids are appended, since several tools share the file.
    // The stream is a temporary and closes with this statement, before anything runs the script.
    std::ofstream(program / "ffmpeg") << "#!/bin/sh\necho $$ >> '" << (folder / "pids").string() << "'\nexec sleep 120\n";
    ::chmod((program / "ffmpeg").c_str(), 0755);
    return program;
}

class ProbeWorkersTest : public ::testing::Test {
protected:
    void SetUp() override { App(); }
    TempFolder folder;
    core::NameMaps maps;
};

TEST_F(ProbeWorkersTest, EachFileGetsItsOwnAnswerWhileSeveralRunAtOnce) {
    std::vector<std::string> clips;
    for (int i = 0; i < 6; ++i) {
        const std::string path = (folder.path() / ("clip " + std::to_string(i) + ".mkv")).string();
        // The widths go up in steps of 16, from 160 for clip 0 to 240 for clip 5, so the size in a
        // report tells which clip it came from.
        const std::string size = std::to_string(160 + 16 * i) + "x120";
        const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=" + size +
                                    ":rate=25:duration=3 -c:v mpeg4 '" + path + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        clips.push_back(path);
    }
    const std::string broken = (folder.path() / "broken.mkv").string();
    std::ofstream(broken) << "not media at all";
    clips.push_back(broken);
    // Not files at all: a FIFO would hold ffmpeg until its time limit.
    const std::string fifo = (folder.path() / "pipe.mkv").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string directory = (folder.path() / "folder.mkv").string();
    fs::create_directory(directory);
    clips.push_back(fifo);
    clips.push_back(directory);
    const std::string gone = (folder.path() / "gone.mkv").string();
    clips.push_back(gone);

    probe::ProbeCache cache((folder.path() / "cache").string());
    // Three workers get ten paths, so some must wait their turn. The program folder does not
    // exist, so the tools have to be found elsewhere.
    app::ProbeWorkers workers("/nonexistent/", maps.audio, maps.video, &cache, 3);
    std::map<std::string, core::ProbeOutcome> answers;
    for (const std::string& clip : clips)
        workers.Start(clip, [&answers, clip](core::ProbeOutcome outcome) { answers[clip] = std::move(outcome); });
    // The map is keyed by path and the paths all differ, so equal sizes mean that each file has
    // been answered. The lookups with [] below therefore find real answers and add no blank ones.
    ASSERT_TRUE(SpinUntil([&] { return answers.size() == clips.size(); }));
    for (int i = 0; i < 6; ++i) {
        const core::ProbeOutcome& outcome = answers[clips[i]];
        EXPECT_TRUE(outcome.ok) << clips[i] << ": " << outcome.reason;
        // Each answer carries its own file's size, so no worker read another's capture.
        EXPECT_NE(outcome.report.find("of " + clips[i] + "\r\n"), std::string::npos) << outcome.report;
        EXPECT_NE(outcome.report.find(": " + std::to_string(160 + 16 * i) + " pixels"), std::string::npos) << outcome.report;
        EXPECT_FALSE(outcome.picture.isNull());
    }
    // The expected reasons differ, so a refusal must name its own cause and not just fail.
    const std::map<std::string, std::string> refusals = {{broken, "Unsupported file format or the file is corrupted."},
                                                         {fifo, "The path names a pipe (FIFO), not a file."},
                                                         {directory, "The path names a folder, not a file."},
                                                         {gone, "The file does not exist."}};
    for (const auto& [refused, reason] : refusals) {
        EXPECT_FALSE(answers[refused].ok) << refused;
        EXPECT_EQ(answers[refused].reason, reason) << refused;
    }

    // Again, with tools that would hang: the cache answers and no tool runs.
    const fs::path hanging = HangingTools(folder.path());
    // The cache is the one the first workers filled. Only the six good clips are asked again.
    app::ProbeWorkers again(hanging.string() + "/", maps.audio, maps.video, &cache, 3);
    std::map<std::string, core::ProbeOutcome> cached;
    for (int i = 0; i < 6; ++i)
        again.Start(clips[i], [&cached, clip = clips[i]](core::ProbeOutcome outcome) { cached[clip] = std::move(outcome); });
    ASSERT_TRUE(SpinUntil([&] { return cached.size() == 6; }));
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(cached[clips[i]].ok);
        EXPECT_EQ(cached[clips[i]].report, answers[clips[i]].report);
        EXPECT_EQ(cached[clips[i]].picture, answers[clips[i]].picture);
    }
    // The script writes this file as its first act, so its absence shows that no tool was started.
    EXPECT_FALSE(fs::exists(folder.path() / "pids"));
}

// A file that is not there yet gives an empty list, so callers can poll before the first tool has
// started.
std::vector<pid_t> Pids(const fs::path& file) {
    std::vector<pid_t> pids;
    std::ifstream in(file);
    for (pid_t pid; in >> pid;) pids.push_back(pid);
    return pids;
}

// Signal 0 is not delivered, it only checks that the process exists. An ended child still counts
// as existing until its parent has waited for it, so true means it was also reaped.
bool Gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

TEST_F(ProbeWorkersTest, CancellingEndsTheRunningToolsAndNoAnswerFollows) {
    const fs::path program = HangingTools(folder.path());
    int answered = 0;
    std::vector<pid_t> pids;
    // Files there are, or no tool would start for them.
    const auto file = [&](const std::string& name) {
        const fs::path path = folder.path() / name;
        std::ofstream(path) << "media";
        return path.string();
    };
    {
        // Two workers for four files: two tools start and two files stay queued. There is no
        // cache, so a file cannot be answered without a tool.
        app::ProbeWorkers workers(program.string() + "/", maps.audio, maps.video, nullptr, 2);
        for (int i = 0; i < 4; ++i) workers.Start(file(std::to_string(i) + ".mkv"), [&](core::ProbeOutcome) { ++answered; });
        // Waits until both tools have noted their ids, so that the cancel meets running processes.
        ASSERT_TRUE(SpinUntil([&] { return Pids(folder.path() / "pids").size() == 2; }));
        workers.CancelAll();
        pids = Pids(folder.path() / "pids");
        // Ended well before the tool's time limit of 30 seconds.
        EXPECT_TRUE(SpinUntil([&] { return Gone(pids[0]) && Gone(pids[1]); }, 10000));

        // The workers take new files afterwards.
        fs::remove(folder.path() / "pids");
        workers.Start(file("late.mkv"), [&](core::ProbeOutcome) { ++answered; });
        ASSERT_TRUE(SpinUntil([&] { return Pids(folder.path() / "pids").size() == 1; }));
        pids = Pids(folder.path() / "pids");
    }  // closing the player with a tool still running
    // Checked without waiting: the workers' destructor must have ended and reaped the tool by the
    // time it returns.
    EXPECT_TRUE(Gone(pids[0]));
    // Delivers anything still posted to this thread, so a late answer would show in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(Pids(folder.path() / "pids").size(), 1u);  // the queued files never started
}

// "Add Media File(s)..." with the real workers: the files join after the command has returned,
// and the first one to arrive in an empty list is selected, so Remove acts on it.
class AddingWithWorkers : public MenuPlayerTest {
protected:
    void SetUp() override {
        App();
        proberPort = &workers;
    }
    // The workers belong to this class and would be destroyed before the base class's player_. The
    // player is dropped first, while the workers it uses still exist.
    ~AddingWithWorkers() override { player_.reset(); }
    app::ProbeWorkers workers{"/nonexistent/", maps.audio, maps.video, nullptr, 2};
};

TEST_F(AddingWithWorkers, AddMediaFilesIntoAnEmptyListSelectsRowZeroAndRemoveRemovesIt) {
    std::vector<std::string> clips;
    for (const char* name : {"a.mkv", "b.mkv"}) {
        clips.push_back((temp_.path() / name).string());
        const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=1"
                                    " -c:v mpeg4 '" + clips.back() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    core::Player& player = start();
    view.dialogAnswer = clips;
    player.Execute("AddVideoFile");
    ASSERT_TRUE(SpinUntil([&] { return list.rows.size() == 2; })) << messages.shown.size();
    // The selection must be on row zero although no test step selects it; Remove below then takes
    // a.mkv and leaves b.mkv.
    EXPECT_EQ(list.selected, 0);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(player.State("Remove").enabled);
    player.Execute("Remove");
    EXPECT_EQ(list.rows, (std::vector<std::string>{"b.mkv"}));
}

}  // namespace
}  // namespace korvel::test
