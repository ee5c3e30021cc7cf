#pragma once
// The player's desktop entries, written from one place for the package (system-wide) and for
// the bridge (per user): "korvel.desktop", the player as the application menu and "Open With"
// show it, listing every MIME type it plays; and "korvel_playlist_add.desktop", "Add to Korvel
// Playlist", an entry of its own in "Open With" (a desktop action gets no file from most launchers).

#include <string>
#include <string_view>
#include <vector>

namespace korvel::filetypes {

inline constexpr std::string_view kPlayerEntryId = "korvel.desktop";
// Where no default is set (a type only Korvel plays, not ticked) the desktop takes the first entry
// of mimeinfo.cache, which lists ids in byte order, or of the folder's file list: the add entry's
// id sorts after the player's either way ("_" after "." and "p" after "d"), so such a file plays.
inline constexpr std::string_view kAddEntryId = "korvel_playlist_add.desktop";

struct EntryParts {
    std::string execOpen;  // Exec values (see ExecLine)
    std::string execAdd;
    std::string icon;      // an icon name or an absolute file; "" for none
    std::string tryExec;   // the program, so that a removed player leaves no dead entry; "" for none
    std::vector<std::string> mimeTypes;
};

std::string PlayerEntryText(const EntryParts& parts);
std::string AddEntryText(const EntryParts& parts);

// The Exec value of a desktop entry for a shell command: the quoted program, "%1" as "%f",
// escaped for the desktop entry format. "" when the command names no program.
std::string ExecLine(std::string_view command);

// A "string" value of a desktop entry: backslashes and line breaks escaped.
std::string EscapeEntryValue(std::string_view text);

}  // namespace korvel::filetypes
