#pragma once
// Running the outside tools (ffmpeg, mpgtx): the port the probe and the thumbnail grabber use.
// The real runner starts a process from an argument vector (never a shell); the fake in tests
// writes canned output.

#include <stdexcept>
#include <string>
#include <vector>

namespace korvel::probe {

// A tool invocation. argv[0] is the program's path; each further entry is one argument, passed
// as is, so a path with blanks, quotes or shell characters stays one argument.
struct ToolCommand {
    std::vector<std::string> argv;
    // The command line as text, for people and for the capture file's first line: arguments
    // that hold a blank or are empty are shown in double quotes.
    std::string text() const;
};

// A file's path as one argument of a tool: a relative path gets "./" in front, so that no name
// ("-x.mp4", "pipe:1.mp4", "http:a.mkv") is ever read as an option or a protocol by ffmpeg or
// mpgtx; an absolute path already starts with "/" and goes as it is.
std::string FileArgument(const std::string& path);

// A tool that could not be run. number: 2001 (pipe), 2002 (pipe state), 2003 (process could not
// be started), 2004 (the tool outran its time limit and was ended), 2005 (the capture file could
// not be written); what(): the description, ending in the system's error number where there is one.
class ToolError : public std::runtime_error {
public:
    ToolError(int number, const std::string& description, int systemError = 0)
        : std::runtime_error(description), number_(number), systemError_(systemError) {}
    int number() const { return number_; }
    int systemError() const { return systemError_; }

private:
    int number_;
    int systemError_;
};

class ToolRunner {
public:
    virtual ~ToolRunner() = default;
    // Runs the command with standard output and standard error into one pipe and writes the
    // capture file: the command's text and CR LF, then the bytes exactly as read. Waits for the
    // end while pending messages keep being processed. workingDirectory "" = the current one.
    // Throws ToolError; a tool that ends with an error status still counts as run.
    virtual bool RunPipedCommand(const ToolCommand& command, const std::string& captureFile,
                                 const std::string& workingDirectory, int timeoutMs) = 0;
    // Starts the command (its output discarded) in the folder of its program; with wait, returns
    // once it ended (or was ended at the time limit), processing messages meanwhile when
    // pumpMessages. Returns whether it started.
    virtual bool RunShellCommand(const ToolCommand& command, bool wait, bool pumpMessages, int timeoutMs) = 0;
};

}  // namespace korvel::probe
