#pragma once
// The user's base folders by the XDG base-directory rules, looked up in one place: a variable
// that is unset, empty or not an absolute path is ignored and the default under the home folder
// is used. The runtime folder has no such default; its callers pick their own stand-in.

#include <filesystem>

namespace korvel::sys {

enum class XdgBase { Config, Cache, Data, State, Runtime };

// $HOME when it is absolute, else the account's home folder; empty when neither is known.
std::filesystem::path HomeFolder();
// The base folder; empty when there is none (no runtime folder, or no home to put one under).
std::filesystem::path XdgFolder(XdgBase base);

// The rule itself: the variable's value (nullptr when unset) and the home folder give the base.
std::filesystem::path XdgFolderFrom(XdgBase base, const char* value, const std::filesystem::path& home);
// The home folder from $HOME's value (nullptr when unset) and the account's home.
std::filesystem::path HomeFolderFrom(const char* value, const std::filesystem::path& accountHome);

}  // namespace korvel::sys
