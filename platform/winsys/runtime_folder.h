#pragma once
// The per-user runtime folder that every winsys process of this user shares.

#include <sys/types.h>

#include <string>

#include "platform/winsys/winsys_export.h"

namespace korvel::winsys::detail {

// Resolves the folder (empty: $XDG_RUNTIME_DIR/korvel, else <tmp>/korvel-<uid>), creates it
// with mode 0700 when missing and makes sure it is a real folder of this user that nobody else
// can enter. Throws std::runtime_error, saying in one line which folder and why, when it is
// not: a link, not a folder, another user's, or open to others. A folder someone else planted
// or could have planted files in must never be used.
std::string prepareRuntimeFolder(const std::string& requested);

// Removes the sockets "ipc.<pid>" of processes that are gone; returns how many.
KORVEL_WINSYS_EXPORT int removeStaleSockets(const std::string& folder);  // exported for the unit tests

// The kernel's start time of a process (clock ticks since boot, /proc/<pid>/stat field 22);
// 0 when the process does not exist. Together with the pid it names one process for good,
// which guards the handle records against pid reuse.
KORVEL_WINSYS_EXPORT unsigned long long processStartTime(pid_t pid);  // exported for the unit tests

}  // namespace korvel::winsys::detail
