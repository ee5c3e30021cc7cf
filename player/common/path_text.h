#pragma once
// Small path and text helpers of the tool runner and the open-file dialog.

#include <string>
#include <string_view>

namespace korvel::common {

// The text before the last "/" of path (without it); a path without "/" comes back unchanged.
// "/usr/bin/ffmpeg" gives "/usr/bin", "/ffmpeg" gives "" (the caller decides what that means).
std::string FolderOfPath(std::string_view path);

// text without its trailing NUL characters; an empty text, or one made only of NULs, comes back
// unchanged.
std::string StripTrailingNulls(std::string_view text);

}  // namespace korvel::common
