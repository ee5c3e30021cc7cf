// sys::RunProcess: the generic child-process runner under the tool runner.

#include "platform/system/process_runner.h"
#include "tests/probe/runner/runner_test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace korvel::sys {
namespace {

using korvel::test::HasEnded;
using korvel::test::HasNoChildren;
using korvel::test::ReadPid;
using korvel::test::TempFolder;
using korvel::test::WriteScript;

// Runs small shell commands through RunProcess and checks what the result says about start, end
// and time limit, and what the callbacks receive. In waiting mode the output arrives through
// onOutput during the call, so the tests gather it in local strings and check them afterwards.
// Without waiting, the call returns while the child still runs, and the tests poll the child's pid
// until it no longer exists. Several tests change state of the whole test process, such as
// standard input or signal handling, and put it back before checking.
struct Captured {
    ProcessResult result;
    std::string output;
};

// Runs argv to its end and returns the result with all its output joined. The callback holds a
// reference to the local captured, which works because the request waits by default. Each chunk is
// copied by +=, since a string_view does not own its bytes.
Captured RunCaptured(std::vector<std::string> argv, int timeoutMs = 10000) {
    Captured captured;
    ProcessRequest request;
    request.argv = std::move(argv);
    request.captureOutput = true;
    request.timeoutMs = timeoutMs;
    request.onOutput = [&](std::string_view chunk) { captured.output += chunk; };
    captured.result = RunProcess(request);
    return captured;
}

TEST(ProcessRunner, ReportsHowTheChildEnded) {
    // exitCode and signal exclude each other: a normal end has signal 0, and an end by signal has
    // exitCode -1. "exit 7" gives true, 7, 0; "kill -TERM $$", where the shell signals itself,
    // gives false, -1, SIGTERM.
    const struct {
        std::string script;
        bool exited;
        int exitCode;
        int signal;
    } cases[] = {
        {"exit 0", true, 0, 0},
        {"exit 7", true, 7, 0},
        {"kill -KILL $$", false, -1, SIGKILL},
        {"kill -TERM $$", false, -1, SIGTERM},
    };
    for (const auto& c : cases) {
        const auto run = RunCaptured({"/bin/sh", "-c", c.script});
        EXPECT_TRUE(run.result.started) << c.script;
        EXPECT_FALSE(run.result.timedOut) << c.script;
        EXPECT_EQ(run.result.exited, c.exited) << c.script;
        EXPECT_EQ(run.result.exitCode, c.exitCode) << c.script;
        EXPECT_EQ(run.result.termSignal, c.signal) << c.script;
    }
    EXPECT_TRUE(HasNoChildren());
}

TEST(ProcessRunner, StartFailuresSayWhichStepAndWhy) {
    TempFolder temp;
    // WriteScript makes the file executable, so the mode is set back to 0644 below. With no
    // execute bit left even root gets EACCES.
    WriteScript(temp / "not-executable", "exit 0");
    ::chmod((temp / "not-executable").c_str(), 0644);
    // In the second case the program exists and the working folder does not. It gives the same
    // step and the same ENOENT as a missing program, so the result alone does not tell the two
    // apart.
    const struct {
        std::string program, folder;
        int error;
    } cases[] = {
        {(temp / "missing").string(), "", ENOENT},
        {"/bin/true", (temp / "no-such-folder").string(), ENOENT},
        {(temp / "not-executable").string(), "", EACCES},
    };
    for (const auto& c : cases) {
        ProcessRequest request;
        request.argv = {c.program};
        request.workingDirectory = c.folder;
        request.captureOutput = true;
        bool startedCalled = false;
        // Registered to show that it is not called when the start fails, so callers can rely on it
        // as the sign of a running child.
        request.onStarted = [&] { startedCalled = true; };
        const ProcessResult result = RunProcess(request);
        EXPECT_FALSE(result.started) << c.program;
        EXPECT_EQ(result.failedStep, StartStep::Spawn) << c.program;
        EXPECT_EQ(result.startError, c.error) << c.program;
        EXPECT_FALSE(startedCalled) << c.program;
    }
    // An empty argv is a mistake of the caller and throws, unlike a failed start, which is
    // reported in the result.
    EXPECT_THROW(RunProcess(ProcessRequest{}), std::invalid_argument);
}

TEST(ProcessRunner, OutputComesInChunksOfAtMost4096BytesAfterTheStart) {
    TempFolder temp;
    // 100,000 bytes need at least 25 chunks: 24 full ones carry 98,304, and 1,696 are left.
    const std::string data(100000, 'k');
    korvel::test::WriteBytes(temp / "data", data);
    std::string events, output;
    std::size_t largest = 0;
    ProcessRequest request;
    request.argv = {"/bin/cat", (temp / "data").string()};
    request.captureOutput = true;
    request.onStarted = [&] { events += "started;"; };
    request.onOutput = [&](std::string_view chunk) {
        // output is empty only at the first chunk, so "output;" is noted once and its place after
        // "started;" shows the order.
        if (output.empty()) events += "output;";
        largest = std::max(largest, chunk.size());
        output += chunk;
    };
    EXPECT_TRUE(RunProcess(request).exited);
    EXPECT_EQ(events, "started;output;");
    EXPECT_EQ(output, data);
    EXPECT_LE(largest, 4096u);
}

TEST(ProcessRunner, WhatIsLeftInThePipeWhenTheChildEndsIsReadToo) {
    // The child widens its pipe to 1 MB, fills it without blocking and ends, while the first
    // chunk is slow to be taken (a slow disk): most of its output is still in the pipe when its
    // end is seen.
    const std::string perl = "/usr/bin/perl";
    if (::access(perl.c_str(), X_OK) != 0) GTEST_SKIP() << "no perl";
    std::string output;
    ProcessRequest request;
    request.argv = {perl, "-e",
                    "fcntl(STDOUT, 1031, 1048576) or die; binmode STDOUT;"
                    "print join('', map { sprintf(\"%07d\\n\", $_) } 0 .. 131071)"};
    request.captureOutput = true;
    request.timeoutMs = 20000;
    request.onOutput = [&](std::string_view chunk) {
        // Only the first chunk is delayed, which gives the child time to write everything and end
        // before reading goes on.
        if (output.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        output += chunk;
    };
    const ProcessResult result = RunProcess(request);
    ASSERT_TRUE(result.exited);
    // The script dies if it cannot widen the pipe. Checking the exit code first keeps that apart
    // from lost output, and the start of the output is shown as the reason.
    ASSERT_EQ(result.exitCode, 0) << output.substr(0, 200);
    // 131,072 lines of seven digits and a line feed make 1,048,576 bytes, exactly the widened
    // pipe's size.
    ASSERT_EQ(output.size(), 131072u * 8);
    EXPECT_EQ(output.substr(output.size() - 8), "0131071\n");
}

TEST(ProcessRunner, StandardInputIsEmpty) {
    // Our own input is a pipe that never ends: a child reading it would wait until the limit.
    int never[2];
    // The write end stays open in this process, so a reader of never[0] gets neither data nor an
    // end of file.
    ASSERT_EQ(::pipe(never), 0);
    const int savedInput = ::dup(0);
    ::dup2(never[0], 0);
    // cat has to see an end of file before "done" is printed. If our input were passed on, the 3 s
    // limit would end the wait and timedOut would show it.
    const auto run = RunCaptured({"/bin/sh", "-c", "cat; echo done"}, 3000);
    ::dup2(savedInput, 0);
    ::close(savedInput);
    ::close(never[0]);
    ::close(never[1]);
    EXPECT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.output, "done\n");
}

TEST(ProcessRunner, TheChildInheritsNoOtherDescriptor) {
    // Opened without close-on-exec on purpose, as a careless library might.
    const int leaked = ::open("/dev/null", O_RDONLY);
    // 0 to 2 are the standard streams, which a child has in any case; only a higher number can
    // show a leak.
    ASSERT_GE(leaked, 3);
    const std::string fd = std::to_string(leaked);
    const auto run = RunCaptured({"/bin/sh", "-c", "test -e /proc/self/fd/" + fd + " && echo leaked || echo clean"});
    ::close(leaked);
    EXPECT_EQ(run.output, "clean\n");
}

TEST(ProcessRunner, IgnoredSignalsAndBlockedMasksAreNotPassedOn) {
    // The player may ignore SIGTERM or SIGPIPE; the tool must still be stoppable and see SIGPIPE.
    struct sigaction ignore{}, oldTerm{}, oldPipe{};
    // Ignored signals and the blocked mask survive exec, unlike handlers. Unless the runner resets
    // them for the child, sleep would not react to SIGTERM.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGTERM, &ignore, &oldTerm);
    ::sigaction(SIGPIPE, &ignore, &oldPipe);
    sigset_t block, oldMask;
    sigemptyset(&block);
    sigaddset(&block, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &block, &oldMask);

    ProcessRequest request;
    request.argv = {"/bin/sleep", "30"};
    request.timeoutMs = 200;
    // The pause between SIGTERM and SIGKILL is long, so a child that reacts to SIGTERM is sure to
    // end by it. One that does not would be reported with SIGKILL.
    request.killGraceMs = 5000;
    const ProcessResult result = RunProcess(request);

    ::sigprocmask(SIG_SETMASK, &oldMask, nullptr);
    ::sigaction(SIGTERM, &oldTerm, nullptr);
    ::sigaction(SIGPIPE, &oldPipe, nullptr);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.termSignal, SIGTERM);  // it went at SIGTERM, not only at SIGKILL
}

TEST(ProcessRunner, ALeftOverHelperHoldingThePipeDoesNotHoldTheRunner) {
    // The child ends at once; its background helper keeps the pipe's write end for 30 s.
    const auto started = std::chrono::steady_clock::now();
    // The helper inherits the write end, so the pipe reaches no end of file when the shell exits;
    // the runner must go by the child's end instead. The 20 s limit lies above the 10 s allowed
    // below, so running into it would fail the test too.
    const auto run = RunCaptured({"/bin/sh", "-c", "sleep 30 & echo $!"}, 20000);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(run.result.exited);
    EXPECT_FALSE(run.result.timedOut);
    EXPECT_LT(took, std::chrono::seconds(10));
    const pid_t helper = std::stoi(run.output);
    // kill with pid 0 would signal the test's own process group, so the number is checked before
    // it is used.
    ASSERT_GT(helper, 0);
    ::kill(helper, SIGKILL);
}

TEST(ProcessRunner, AThrowingCallbackEndsAndCollectsTheChild) {
    TempFolder temp;
    // The pid is written before "ready" is printed, so the file is complete when the first output
    // makes the callback throw.
    const std::string tool = WriteScript(temp / "tool", "echo $$ > \"$1\"\necho ready\nexec sleep 30\n");
    ProcessRequest request;
    request.argv = {tool, (temp / "pid").string()};
    request.captureOutput = true;
    request.onOutput = [](std::string_view) { throw std::runtime_error("disk full"); };
    // The callback's exception reaches the caller, but only after the child has been ended;
    // otherwise the 30 s sleep would still be found below.
    EXPECT_THROW(RunProcess(request), std::runtime_error);
    const pid_t pid = ReadPid(temp / "pid");
    ASSERT_GT(pid, 0);
    EXPECT_NE(::kill(pid, 0), 0);  // collected, not a zombie
    EXPECT_TRUE(HasNoChildren());
}

TEST(ProcessRunner, WithoutWaitingTheChildIsStillCollected) {
    TempFolder temp;
    const std::string tool = WriteScript(temp / "tool", "echo $$ > \"$1\"\nsleep 0.2\n");
    ProcessRequest request;
    request.argv = {tool, (temp / "pid").string()};
    request.wait = false;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(RunProcess(request).started);
    // The script sleeps for 200 ms, so returning within 150 ms shows that the call did not wait
    // for its end.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(150));
    const pid_t pid = ReadPid(temp / "pid");
    ASSERT_GT(pid, 0);
    bool gone = false;
    // Polls for up to 5 s (500 times 10 ms), since the child is collected some time after
    // RunProcess has returned.
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = ::kill(pid, 0) != 0;  // a zombie would still answer
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone);

    // The same request with captureOutput set is refused: capturing needs a call that waits.
    request.captureOutput = true;
    EXPECT_THROW(RunProcess(request), std::invalid_argument);
}

TEST(ProcessRunner, WithoutWaitingTheTimeLimitStillHolds) {
    TempFolder temp;
    const std::string tool = WriteScript(temp / "tool", "echo $$ > \"$1\"\nexec sleep 30\n");
    ProcessRequest request;
    request.argv = {tool, (temp / "pid").string()};
    request.wait = false;
    // The child sleeps for 30 s and the polling below gives up after about 5 s, so the pid can
    // only be gone in time if this limit was enforced.
    request.timeoutMs = 200;
    EXPECT_TRUE(RunProcess(request).started);
    const pid_t pid = ReadPid(temp / "pid");
    ASSERT_GT(pid, 0);
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = ::kill(pid, 0) != 0;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone);
}

}  // namespace
}  // namespace korvel::sys
