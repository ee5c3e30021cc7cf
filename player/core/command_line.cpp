#include "player/core/command_line.h"

#include "player/common/text.h"

#include <algorithm>

namespace korvel::core {

CommandLine ParseCommandLine(const std::string& argumentsText) {
    CommandLine line;
    line.raw = argumentsText;
    line.raw.erase(std::remove(line.raw.begin(), line.raw.end(), '"'), line.raw.end());
    line.startupFile = line.raw;
    if (common::endsWith(line.startupFile, "*Add")) {
        line.playOnAdd = false;
        line.startupFile.erase(line.startupFile.size() - std::min<std::size_t>(5, line.startupFile.size()));
    }
    return line;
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
