#pragma once
// Files and folders that a killed process of ours left behind: each carries its writer's pid in
// its name, and is removed once that writer is gone.

#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace korvel::sys {

// True when the process that wrote something at `changed` under pid `pid` is gone: no process
// has that pid any more, or the one that has it started after the change (the pid was reused).
// A pid of this process is never gone.
bool WriterIsGone(pid_t pid, std::time_t changed);

// The pid written in decimal at the start of `text`, followed by `end` (or by nothing when `end`
// is empty); nullopt for anything else.
std::optional<pid_t> PidAtStart(std::string_view text, std::string_view end);

// What a leftover must be besides being named after a gone writer.
enum class LeftoverKind { RegularFile, Folder, Socket };

// Removes the entries of `folder` (not following links) of that kind, owned by this user, for
// which `writerOf` finds a pid in the name and that writer is gone. A folder goes with what is
// inside. Returns how many were removed; a folder that cannot be listed removes nothing.
int RemoveLeftovers(const std::filesystem::path& folder, LeftoverKind kind,
                    const std::function<std::optional<pid_t>(std::string_view name)>& writerOf);

}  // namespace korvel::sys
