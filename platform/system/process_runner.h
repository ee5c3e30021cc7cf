#pragma once
// Running a child program from an argument vector (never through a shell). The child's standard
// output and standard error go into one pipe whose bytes are handed to a callback chunk by chunk
// as they are read (or to /dev/null); its standard input is /dev/null. While it waits, the runner
// sleeps in poll() on the pipe and on a pidfd of the child, so it wakes the moment there is
// output or the child ends, and calls a pump callback at a fixed rhythm so the user interface
// keeps running. A time limit ends the child's whole process group: SIGTERM, then SIGKILL.
// The child is always collected: no zombie is left behind, also when a callback throws.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::sys {

// The step at which a start failed.
enum class StartStep {
    None,       // the child started
    Pipe,       // the output pipe could not be created
    PipeState,  // the pipe's read end could not be made non-blocking
    Spawn,      // posix_spawn failed (a missing program gives ENOENT, a bad folder too)
};

struct ProcessRequest {
    // argv[0] is the program's path, used as given (no PATH search); it must not be empty.
    std::vector<std::string> argv;
    // The child's current directory; "" = ours.
    std::string workingDirectory;
    // true: stdout and stderr into one pipe, each chunk read (up to 4096 bytes) goes to onOutput;
    // false: both go to /dev/null.
    bool captureOutput = false;
    std::function<void(std::string_view chunk)> onOutput;
    // Called once the child is running, before any of its output is handed over. May throw: the
    // child is then ended and collected, and the exception passes on.
    std::function<void()> onStarted;
    // "Let pending messages be processed": called every pumpIntervalMs while waiting (may be empty).
    std::function<void()> pump;
    int pumpIntervalMs = 40;
    // Time limit from the start; <= 0 means none. At the limit the child's process group gets
    // SIGTERM, and SIGKILL after killGraceMs.
    int timeoutMs = 0;
    int killGraceMs = 500;
    // false: return once the child started; a background reaper enforces the time limit and
    // collects the child. Only without captureOutput (nobody would read the pipe).
    bool wait = true;
};

struct ProcessResult {
    bool started = false;
    StartStep failedStep = StartStep::None;
    int startError = 0;     // errno of the failed step
    bool timedOut = false;  // ended by the runner at the time limit
    bool exited = false;    // ended normally; exitCode is its status
    int exitCode = -1;
    int termSignal = 0;     // the signal that ended it, 0 if none
};

// Starts the child and, with request.wait, waits for its end while reading its output and
// pumping. Throws std::invalid_argument for an empty argv or wait=false with captureOutput;
// exceptions from the callbacks pass on after the child has been ended and collected.
ProcessResult RunProcess(const ProcessRequest& request);

}  // namespace korvel::sys
