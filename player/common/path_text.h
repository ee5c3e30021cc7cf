#pragma once
// Small path and text helpers of the tool runner, the open-file dialog and the places where a
// path enters the player.

#include <string>
#include <string_view>

namespace korvel::common {

// The text before the last "/" of path (without it); a path without "/" comes back unchanged.
// "/usr/bin/ffmpeg" gives "/usr/bin", "/ffmpeg" gives "" (the caller decides what that means).
std::string FolderOfPath(std::string_view path);

// text without its trailing NUL characters; an empty text, or one made only of NULs, comes back
// unchanged.
std::string StripTrailingNulls(std::string_view text);

// path made absolute against workingFolder, then lexically normal ("." and ".." and doubled
// slashes resolved in the text alone: symbolic links are not followed and the file need not
// exist). An empty path stays empty; a relative path stays as given when workingFolder is not
// absolute, for a relative name cannot be placed anywhere safer than where it was given.
std::string AbsolutePath(std::string_view path, std::string_view workingFolder);
// The same against the process's current folder.
std::string AbsolutePath(std::string_view path);

}  // namespace korvel::common
