#pragma once
// The player's command line: one media path, quotes allowed, optionally followed by the
// add-only marker " *Add" (the desktop's "Add To Playlist" action). The path is made absolute
// here, where it enters, so that neither the running player (another process, another folder)
// nor an outside tool (another working folder) reads it relative to the wrong place.

#include <string>
#include <vector>

namespace korvel::core {

struct CommandLine {
    // What a second start hands over: the start-up file, then " *Add" when the marker was given.
    // Otherwise (no file) the arguments' text with every double quote removed.
    std::string raw;
    std::string startupFile;  // absolute and lexically normal; empty when none was given
    bool playOnAdd = true;    // false when the marker was given
};

// argumentsText: the arguments joined by single blanks, as the desktop handed them over.
// workingFolder: the folder a relative path is taken from (absolute).
CommandLine ParseCommandLine(const std::string& argumentsText, const std::string& workingFolder);
// The same from the process's current folder.
CommandLine ParseCommandLine(const std::string& argumentsText);

// Joins argv[1..] the way the arguments' text is seen: blank-separated.
std::string ArgumentsText(int argc, const char* const* argv);

}  // namespace korvel::core
