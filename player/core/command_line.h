#pragma once
// The player's command line: one media path, quotes allowed, optionally followed by the
// add-only marker " *Add" (the desktop's "Add To Playlist" action).

#include <string>
#include <vector>

namespace korvel::core {

struct CommandLine {
    std::string raw;          // the arguments' text with every double quote removed
    std::string startupFile;  // raw without the add-only marker
    bool playOnAdd = true;    // false when the marker was given
};

// argumentsText: the arguments joined by single blanks, as the desktop handed them over.
CommandLine ParseCommandLine(const std::string& argumentsText);

// Joins argv[1..] the way the arguments' text is seen: blank-separated.
std::string ArgumentsText(int argc, const char* const* argv);

}  // namespace korvel::core
