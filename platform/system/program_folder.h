#pragma once
#include <string>

namespace korvel::sys {
// The folder of the running program, always ending in "/"; side files are looked up there.
std::string programFolder();
// True when a file can be created in the folder.
bool isFolderWritable(const std::string& folder);
}  // namespace korvel::sys
