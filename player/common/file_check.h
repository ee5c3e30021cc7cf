#pragma once
// What a path names when it should name a media file. A FIFO or a device would hold a tool that
// reads it until its time limit and a folder is no media file, so every way in refuses them at
// once, in words that say what is there.

#include <optional>
#include <string>

namespace korvel::common {

// Nothing when path names a regular file (or a link to one); else why it cannot be one, as a
// sentence without its full stop: "The file does not exist", "The path names a folder, not a
// file", "The path names a pipe (FIFO), not a file", ...
std::optional<std::string> NotARegularFile(const std::string& path);

}  // namespace korvel::common
