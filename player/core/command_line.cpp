/*
 * Turns the program's arguments into a CommandLine: argv joined by blanks, double quotes dropped,
 * the " *Add" marker cut off and the rest made absolute.
 */
#include "player/core/command_line.h"

#include "player/common/path_text.h"
#include "player/common/text.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace korvel::core {

CommandLine ParseCommandLine(const std::string& argumentsText, const std::string& workingFolder) {
    CommandLine line;
    line.raw = argumentsText;
    line.raw.erase(std::remove(line.raw.begin(), line.raw.end(), '"'), line.raw.end());
    line.startupFile = line.raw;
    if (common::endsWith(line.startupFile, "*Add")) {
        line.playOnAdd = false;
        // Cuts five characters, the marker and the blank before it: "a.mp4 *Add" (10) leaves
        // "a.mp4". The min covers a text of just "*Add", where size() - 5 would wrap around.
        line.startupFile.erase(line.startupFile.size() - std::min<std::size_t>(5, line.startupFile.size()));
    }
    // Without a file raw keeps the unquoted text, marker included.
    if (line.startupFile.empty()) return line;
    // The hand-over text is rebuilt from the absolute path, in the form the running player reads.
    line.startupFile = common::AbsolutePath(line.startupFile, workingFolder);
    line.raw = line.playOnAdd ? line.startupFile : line.startupFile + " *Add";
    return line;
}

CommandLine ParseCommandLine(const std::string& argumentsText) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return ParseCommandLine(argumentsText, error ? std::string() : folder.string());
}

std::string ArgumentsText(int argc, const char* const* argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    return text;
}

}  // namespace korvel::core
