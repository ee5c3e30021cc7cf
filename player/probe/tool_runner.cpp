/*
 * Turns a tool's argument vector into one readable line, and a file path into an argument that
 * starts with a slash or "./".
 */
#include "player/probe/tool_runner.h"

namespace korvel::probe {

std::string ToolCommand::text() const {
    std::string line;
    for (const std::string& arg : argv) {
        if (!line.empty()) line += ' ';
        const bool quote = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
        line += quote ? "\"" + arg + "\"" : arg;
    }
    return line;
}

std::string FileArgument(const std::string& path) { return path.starts_with('/') ? path : "./" + path; }

}  // namespace korvel::probe
