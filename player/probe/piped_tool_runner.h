#pragma once
// The real tool runner: the outside tools run as child processes through sys::RunProcess (an
// argument vector, never a shell). While a tool runs, pending messages keep being processed
// through the pump function, so the window keeps painting during a probe.

#include "player/probe/tool_runner.h"

#include <functional>
#include <string>

namespace korvel::probe {

class PipedToolRunner : public ToolRunner {
public:
    // pump: "let pending messages be processed" (e.g. the clock's processPendingEvents); may be
    // empty. programFolder: where a bare program name (no "/") is taken from; "" = the running
    // program's folder.
    explicit PipedToolRunner(std::function<void()> pump, std::string programFolder = {});

    // Throws ToolError 2001/2002/2003 when the tool could not be started (no capture file is
    // written then), 2004 when it outran timeoutMs (> 0; the capture file is removed), 2005 when
    // the capture file could not be written (it is removed).
    bool RunPipedCommand(const ToolCommand& command, const std::string& captureFile,
                         const std::string& workingDirectory, int timeoutMs) override;
    // Runs in the folder of the program; output discarded. Returns false when it did not start.
    bool RunShellCommand(const ToolCommand& command, bool wait, bool pumpMessages, int timeoutMs) override;

    // Between the waits of a tool run.
    static constexpr int kPipedPumpIntervalMs = 40;
    static constexpr int kShellPumpIntervalMs = 10;

private:
    std::string programPath(const std::string& program) const;

    std::function<void()> pump_;
    std::string programFolder_;  // ends in "/"
};

}  // namespace korvel::probe
