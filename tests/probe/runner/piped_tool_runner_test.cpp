// PipedToolRunner: the capture file, the start errors 2001 to 2003 and the time limit, with small shell
// scripts as fake tools.

#include "player/probe/piped_tool_runner.h"
#include "tests/probe/runner/runner_test_support.h"

#include <sys/resource.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace korvel::probe {
namespace {

namespace fs = std::filesystem;
using korvel::test::HasEnded;
using korvel::test::HasNoChildren;
using korvel::test::ReadBytes;
using korvel::test::ReadPid;
using korvel::test::TempFolder;
using korvel::test::WriteBytes;
using korvel::test::WriteScript;

// Each test runs real child processes through one PipedToolRunner and compares the capture file
// byte for byte, the fields of the ToolError thrown, or the number of pump calls. The fixture's
// temporary folder holds the fake tools and the capture file, and is also the folder where the
// runner looks up bare program names. RunPipedCommand reports a failed start by throwing, while
// RunShellCommand returns false, so their tests are shaped differently. Tools run by
// RunShellCommand leave their results in files named by their arguments.
class PipedToolRunnerTest : public ::testing::Test {
protected:
    std::string capture() const { return (temp / "analyse.txt").string(); }
    std::string captured() const { return ReadBytes(capture()); }
    // The capture file as it must read: the command line and CR LF, then the bytes as written.
    static std::string Expected(const ToolCommand& command, const std::string& output) {
        return command.text() + "\r\n" + output;
    }

    // Must stay above runner: members are built in declaration order, and runner's initialiser
    // reads this folder's path.
    TempFolder temp;
    int pumps = 0;
    // The callback counts into this fixture, so a test can tell whether and how often the runner
    // pumped. The second argument is the folder where bare names such as "ffmpeg" are looked up.
    PipedToolRunner runner{[this] { ++pumps; }, temp.path().string()};
};

TEST_F(PipedToolRunnerTest, CaptureFileHoldsTheCommandLineAndTheOutputExactly) {
    // The NUL case passes its length, 4, because a string made from the literal alone would end
    // after "a".
    const struct {
        std::string name, script, output;
    } cases[] = {
        {"silent", "exit 0\n", ""},
        {"no final line break", "printf 'Input #0\\nDuration: 00:01:30.00'\n", "Input #0\nDuration: 00:01:30.00"},
        {"CR LF kept", "printf 'a\\r\\nb\\r\\n'\n", "a\r\nb\r\n"},
        {"both streams, in order", "echo out1\necho err1 >&2\necho out2\necho err2 >&2\n", "out1\nerr1\nout2\nerr2\n"},
        {"an error status still counts as run", "echo 'Unknown format' >&2\nexit 1\n", "Unknown format\n"},
        {"NUL bytes", "printf 'a\\000b\\000'\n", std::string("a\0b\0", 4)},
    };
    // All rounds share one script path and one capture file, so a later round also fails if
    // anything of the previous output is left.
    for (const auto& c : cases) {
        const ToolCommand command{{WriteScript(temp / "tool", c.script), "-i", "/media/a b.avi"}};
        EXPECT_TRUE(runner.RunPipedCommand(command, capture(), "", 10000)) << c.name;
        EXPECT_EQ(captured(), Expected(command, c.output)) << c.name;
    }
    EXPECT_TRUE(HasNoChildren());
}

TEST_F(PipedToolRunnerTest, OutputBiggerThanThePipeBufferIsCopiedExactly) {
    // 1 << 20 is 1,048,576 bytes, far more than the 65,536 a Linux pipe holds by default. cat
    // blocks once the pipe is full, so the runner has to read while the tool runs, not after it
    // ends.
    std::string data(1 << 20, '\0');
    // The fixed seed gives the same bytes on every run, and random bytes include NUL, CR and LF,
    // which a text-mode copy could change.
    std::mt19937 random(4);
    for (char& byte : data) byte = static_cast<char>(random());
    WriteBytes(temp / "data", data);
    const ToolCommand command{{"/bin/cat", (temp / "data").string()}};
    EXPECT_TRUE(runner.RunPipedCommand(command, capture(), "", 10000));
    EXPECT_EQ(captured(), Expected(command, data));
}

TEST_F(PipedToolRunnerTest, AnExistingCaptureFileIsEmptiedFirst) {
    // Much longer than the new content, so writing over the file without emptying it would leave a
    // tail of "x".
    WriteBytes(capture(), std::string(10000, 'x'));
    const ToolCommand command{{"/bin/echo", "new"}};
    EXPECT_TRUE(runner.RunPipedCommand(command, capture(), "", 10000));
    EXPECT_EQ(captured(), Expected(command, "new\n"));
}

TEST_F(PipedToolRunnerTest, AMissingProgramRaises2003WithErrno2AndWritesNoCaptureFile) {
    // One program is given by path and one by bare name; neither exists in the temporary folder.
    // Where mpgtx is installed on the PATH, the second round passes only if the PATH is not
    // searched.
    for (const std::string& program : {(temp / "ffmpeg").string(), std::string("mpgtx")}) {
        try {
            runner.RunPipedCommand(ToolCommand{{program, "-i", "x.mpg"}}, capture(), "", 10000);
            ADD_FAILURE() << program << " ran";
        } catch (const ToolError& error) {
            EXPECT_EQ(error.number(), 2003);
            EXPECT_EQ(error.systemError(), 2);
            EXPECT_STREQ(error.what(), "Could not create piped process. LastError 2");
        }
        // A failed start must leave no file behind, or a caller could take an empty capture for a
        // tool that ran silently.
        EXPECT_FALSE(fs::exists(capture())) << program;
    }
}

TEST_F(PipedToolRunnerTest, NoFreeDescriptorForThePipeRaises2001) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer runtime needs descriptors of its own";
#endif
    // Lower the limit to the lowest free descriptor: the pipe cannot be made.
    const int lowest = ::dup(0);
    // dup returns the lowest free descriptor, so every number below it is in use.
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    rlimit old{};
    ::getrlimit(RLIMIT_NOFILE, &old);
    rlimit tight = old;
    // The limit is one more than the highest descriptor allowed. If the lowest free one is 5, a
    // limit of 5 allows only 0 to 4, all taken, and pipe fails with EMFILE.
    tight.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    // The error's fields are copied out here and checked once the old limit is back, because under
    // the tight limit nothing in this process can open a file.
    int number = 0, systemError = 0;
    std::string what;
    try {
        runner.RunPipedCommand(ToolCommand{{"/bin/true"}}, capture(), "", 10000);
    } catch (const ToolError& error) {
        number = error.number();
        systemError = error.systemError();
        what = error.what();
    }
    ::setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_EQ(number, 2001);
    EXPECT_EQ(systemError, EMFILE);
    EXPECT_EQ(what, "Could not create pipe LastError " + std::to_string(EMFILE));
    EXPECT_FALSE(fs::exists(capture()));
}

TEST_F(PipedToolRunnerTest, AnUnwritableCaptureFileRaises2005AndStopsTheTool) {
    // exec puts sleep in the shell's place under the same pid, so the tool is a single process and
    // stopping it leaves no sleep behind.
    const std::string tool = WriteScript(temp / "tool", "echo $$ > \"$1\"\nexec sleep 30\n");
    try {
        runner.RunPipedCommand(ToolCommand{{tool, (temp / "pid").string()}},
                               (temp / "no-folder" / "analyse.txt").string(), "", 10000);
        ADD_FAILURE() << "no error";
    } catch (const ToolError& error) {
        EXPECT_EQ(error.number(), 2005);
        // The missing folder of the capture file causes this ENOENT. A missing program gives the
        // same system error, so only the number, 2005 against 2003, tells the two apart.
        EXPECT_EQ(error.systemError(), ENOENT);
    }
    // The tool was already running when the file could not be opened. Had it not been stopped and
    // collected, the 30 s sleep would still be a child here.
    EXPECT_TRUE(HasNoChildren());
}

TEST_F(PipedToolRunnerTest, ArgumentsArriveUntouchedWithoutAShell) {
    // The program's own path carries shell characters too, so quoting only the arguments would not
    // be enough.
    const fs::path folder = temp / "tools with 'quotes' \"and\" $HOME; `id` & | *";
    fs::create_directory(folder);
    // "$@" in quotes keeps each argument whole, and the angle brackets make the empty one visible
    // as "<>".
    const std::string tool = WriteScript(folder / "my tool $x;.sh", "for a in \"$@\"; do printf '<%s>\\n' \"$a\"; done\n");
    const std::vector<std::string> arguments = {
        "a b", "\"quoted\"", "'single'", "$HOME", "${PATH}", "x;y", "`id`", "$(id)", "a|b&c>d<e",
        "*", "", "tab\there", "back\\slash", "line\nbreak"};
    ToolCommand command{{tool}};
    std::string expected;
    for (const auto& argument : arguments) {
        command.argv.push_back(argument);
        expected += "<" + argument + ">\n";
    }
    EXPECT_TRUE(runner.RunPipedCommand(command, capture(), "", 10000));
    EXPECT_EQ(captured(), Expected(command, expected));
}

TEST_F(PipedToolRunnerTest, WorkingDirectoryIsHonoured) {
    fs::create_directory(temp / "work");
    const ToolCommand command{{"/bin/pwd"}};
    EXPECT_TRUE(runner.RunPipedCommand(command, capture(), (temp / "work").string(), 10000));
    // pwd prints the path with links resolved, so the expected path is made canonical in case the
    // temporary folder lies behind a link.
    EXPECT_EQ(captured(), Expected(command, fs::canonical(temp / "work").string() + "\n"));

    EXPECT_TRUE(runner.RunPipedCommand(command, capture(), "", 10000));  // "" = ours
    EXPECT_EQ(captured(), Expected(command, fs::current_path().string() + "\n"));
}

TEST_F(PipedToolRunnerTest, ABareNameIsTakenFromTheProgramFolder) {
    // The text identifies this copy, so an ffmpeg installed on the machine cannot pass for it.
    WriteScript(temp / "ffmpeg", "echo 'the copy in the program folder'\n");
    const ToolCommand command{{"ffmpeg", "-version"}};
    EXPECT_TRUE(runner.RunPipedCommand(command, capture(), "", 10000));
    EXPECT_EQ(captured(), Expected(command, "the copy in the program folder\n"));
}

TEST_F(PipedToolRunnerTest, PendingMessagesAreProcessedWhileTheToolRuns) {
    // The tool is silent for 0.4 s between its two lines, so pumping must not depend on output
    // arriving.
    const ToolCommand command{{"/bin/sh", "-c", "echo a; sleep 0.4; echo b"}};
    EXPECT_TRUE(runner.RunPipedCommand(command, capture(), "", 10000));
    EXPECT_EQ(captured(), Expected(command, "a\nb\n"));
    // 400 ms at one call per 40 ms is about 10 calls; 4 are enough to pass.
    EXPECT_GE(pumps, 4);  // every 40 ms over 400 ms, allowing for a slow machine
}

TEST_F(PipedToolRunnerTest, AHangingToolIsStoppedAtTheTimeLimitWithItsHelpers) {
    // The helper ignores SIGTERM; it must go all the same.
    const std::string tool = WriteScript(temp / "tool",
        "echo $$ > \"$1\"\n"
        "( trap '' TERM; exec sleep 30 ) &\n"
        "echo $! > \"$2\"\n"
        "echo 'Input #0'\n"
        "wait\n");
    // The script writes its own pid to the first file and its background helper's to the second,
    // so both can be looked for after the stop.
    const ToolCommand command{{tool, (temp / "pid").string(), (temp / "helper").string()}};
    int number = 0;
    std::string what;
    const auto started = std::chrono::steady_clock::now();
    try {
        runner.RunPipedCommand(command, capture(), "", 300);
    } catch (const ToolError& error) {
        number = error.number();
        what = error.what();
    }
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(number, 2004);
    EXPECT_EQ(what, "The tool did not finish within 0.3 seconds and was stopped.");
    // Well below the helper's 30 s sleep, so waiting for the helper to end by itself would fail
    // here.
    EXPECT_LT(took, std::chrono::seconds(10));
    // The tool had printed a line before the limit, yet no partial capture may remain.
    EXPECT_FALSE(fs::exists(capture()));
    EXPECT_GT(pumps, 0);

    const pid_t pid = ReadPid(temp / "pid"), helper = ReadPid(temp / "helper");
    ASSERT_GT(pid, 0);
    ASSERT_GT(helper, 0);
    // Signal 0 only asks whether the pid exists, and an uncollected zombie would still answer.
    EXPECT_NE(::kill(pid, 0), 0);  // collected: no zombie
    EXPECT_TRUE(HasNoChildren());
    // The helper is a grandchild, which waitpid in HasNoChildren cannot see, so it is looked up by
    // pid.
    EXPECT_TRUE(HasEnded(helper));
}

TEST_F(PipedToolRunnerTest, ShellCommandWaitsPumpsAndRunsInTheProgramsFolder) {
    fs::create_directory(temp / "bin");
    const std::string tool = WriteScript(temp / "bin" / "grab", "sleep 0.2\necho ignored\npwd > \"$1\"\n");
    const std::string out = (temp / "pwd.txt").string();
    EXPECT_TRUE(runner.RunShellCommand(ToolCommand{{tool, out}}, true, true, 10000));
    // No working folder is passed: RunShellCommand uses the program's own folder, whereas
    // RunPipedCommand with "" stays in ours.
    EXPECT_EQ(ReadBytes(out), fs::canonical(temp / "bin").string() + "\n");  // done when it returns
    // 200 ms of sleep at one call per 10 ms is about 20 calls; 5 are asked for.
    EXPECT_GE(pumps, 5);                                                      // every 10 ms
    EXPECT_TRUE(HasNoChildren());

    // Without pumping, the pump is left alone.
    pumps = 0;
    EXPECT_TRUE(runner.RunShellCommand(ToolCommand{{tool, out}}, true, false, 10000));
    EXPECT_EQ(pumps, 0);
}

TEST_F(PipedToolRunnerTest, ShellCommandTakesABareNameFromTheProgramFolder) {
    WriteScript(temp / "grab", "pwd > \"$1\"\n");
    const std::string out = (temp / "pwd.txt").string();
    EXPECT_TRUE(runner.RunShellCommand(ToolCommand{{"grab", out}}, true, false, 10000));
    // The bare name is resolved first, and the folder it was found in then becomes the working
    // folder.
    EXPECT_EQ(ReadBytes(out), fs::canonical(temp.path()).string() + "\n");
}

TEST_F(PipedToolRunnerTest, ShellCommandThatCannotStartReturnsFalseAtOnce) {
    // A missing path, a missing bare name and an empty command all give false; none of them
    // throws.
    EXPECT_FALSE(runner.RunShellCommand(ToolCommand{{(temp / "missing").string()}}, true, true, 10000));
    EXPECT_FALSE(runner.RunShellCommand(ToolCommand{{"missing"}}, true, true, 10000));
    EXPECT_FALSE(runner.RunShellCommand(ToolCommand{}, true, true, 10000));
    EXPECT_EQ(pumps, 0);
}

TEST_F(PipedToolRunnerTest, ShellCommandIsStoppedAtTheTimeLimit) {
    const std::string tool = WriteScript(temp / "tool", "echo $$ > \"$1\"\nexec sleep 30\n");
    // The limit leaves a loaded machine time to run the script's first line, which names the
    // process to look for; the 30 s sleep is still far beyond it.
    EXPECT_TRUE(runner.RunShellCommand(ToolCommand{{tool, (temp / "pid").string()}}, true, true, 2000));
    const pid_t pid = ReadPid(temp / "pid");
    ASSERT_GT(pid, 0);
    EXPECT_NE(::kill(pid, 0), 0);
    EXPECT_TRUE(HasNoChildren());
}

}  // namespace
}  // namespace korvel::probe
