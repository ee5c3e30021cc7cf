#include "player/probe/piped_tool_runner.h"

#include "platform/system/process_runner.h"
#include "platform/system/program_folder.h"
#include "player/common/number_format.h"
#include "player/common/path_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

namespace korvel::probe {
namespace {

// The capture file, written straight through: nothing of the tool's output is kept in memory.
class CaptureFile {
public:
    explicit CaptureFile(std::string path) : path_(std::move(path)) {}
    ~CaptureFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    // Creates it, or empties an existing one.
    void create() {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd_ < 0) fail(errno);
        created_ = true;
    }

    void append(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                fail(errno);
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    void close() {
        const int fd = std::exchange(fd_, -1);
        if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) fail(errno);
    }

    // Removes a file this run created (an incomplete one must not be read as a tool's answer).
    void remove() {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
        if (created_) ::unlink(path_.c_str());
        created_ = false;
    }

private:
    [[noreturn]] static void fail(int error) {
        throw ToolError(2005, "Could not write capture file LastError " + std::to_string(error), error);
    }

    std::string path_;
    int fd_ = -1;
    bool created_ = false;
};

[[noreturn]] void ThrowStartError(const sys::ProcessResult& result) {
    const std::string n = std::to_string(result.startError);
    switch (result.failedStep) {
    case sys::StartStep::Pipe:
        throw ToolError(2001, "Could not create pipe LastError " + n, result.startError);
    case sys::StartStep::PipeState:
        throw ToolError(2002, "Could not set pipe state LastError " + n, result.startError);
    default:
        throw ToolError(2003, "Could not create piped process. LastError " + n, result.startError);
    }
}

}  // namespace

PipedToolRunner::PipedToolRunner(std::function<void()> pump, std::string programFolder)
    : pump_(std::move(pump)), programFolder_(std::move(programFolder)) {
    if (programFolder_.empty()) programFolder_ = sys::programFolder();
    if (!programFolder_.empty() && programFolder_.back() != '/') programFolder_ += '/';
}

std::string PipedToolRunner::programPath(const std::string& program) const {
    // A bare name is the copy in the program folder; a path is used as given.
    if (program.find('/') != std::string::npos) return program;
    return programFolder_ + program;
}

bool PipedToolRunner::RunPipedCommand(const ToolCommand& command, const std::string& captureFile,
                                      const std::string& workingDirectory, int timeoutMs) {
    if (command.argv.empty() || command.argv.front().empty())
        throw ToolError(2003, "Could not create piped process. LastError " + std::to_string(ENOENT), ENOENT);

    CaptureFile capture(captureFile);
    const std::string header = command.text() + "\r\n";  // the command line is the first line

    sys::ProcessRequest request;
    request.argv = command.argv;
    request.argv.front() = programPath(command.argv.front());
    request.workingDirectory = workingDirectory;
    request.captureOutput = true;
    request.pump = pump_;
    request.pumpIntervalMs = kPipedPumpIntervalMs;
    request.timeoutMs = timeoutMs;
    // Created only once the child runs, so a tool that cannot start leaves no capture file.
    request.onStarted = [&] {
        capture.create();
        capture.append(header);
    };
    request.onOutput = [&](std::string_view chunk) { capture.append(chunk); };

    sys::ProcessResult result;
    try {
        result = sys::RunProcess(request);
        capture.close();
    } catch (...) {
        capture.remove();
        throw;
    }
    if (!result.started) ThrowStartError(result);
    if (result.timedOut) {
        capture.remove();
        throw ToolError(2004, "The tool did not finish within " + common::FormatSingle(timeoutMs / 1000.0) +
                                  " seconds and was stopped.");
    }
    // A tool that ends with an error status still ran: its messages are in the capture file.
    return true;
}

bool PipedToolRunner::RunShellCommand(const ToolCommand& command, bool wait, bool pumpMessages, int timeoutMs) {
    if (command.argv.empty() || command.argv.front().empty()) return false;

    sys::ProcessRequest request;
    request.argv = command.argv;
    request.argv.front() = programPath(command.argv.front());
    request.workingDirectory = common::FolderOfPath(request.argv.front());
    if (request.workingDirectory.empty()) request.workingDirectory = "/";  // a program in "/"
    request.captureOutput = false;
    request.wait = wait;
    if (pumpMessages) request.pump = pump_;
    request.pumpIntervalMs = kShellPumpIntervalMs;
    request.timeoutMs = timeoutMs;
    return sys::RunProcess(request).started;
}

}  // namespace korvel::probe
