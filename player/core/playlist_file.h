#pragma once
// Playlist files as text: extended M3U in UTF-8 (.m3u8, .m3u) and XSPF (.xspf), read and
// written. Reading keeps local media files only; anything else a file names (addresses of other
// schemes, other programs' files, lines that name no file) is counted, never followed. No disk
// is touched here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::core {

enum class PlaylistFormat : std::uint8_t { M3u, Xspf };

// The format a path's extension names (any case); none for other files.
std::optional<PlaylistFormat> PlaylistFormatOf(const std::string& path);

// A media file or a playlist file, by its extension: what the ways in accept.
bool IsMediaOrPlaylistFile(const std::string& path);

// Longer than any path the file system takes: such an entry names no file.
inline constexpr std::size_t kLongestPlaylistPath = 4096;
// The most entries one playlist file gives: each costs a probe and a thumbnail.
inline constexpr int kMostPlaylistEntries = 10000;

// What a playlist file names, and what of it was left out and why.
struct PlaylistContents {
    // Local media files, absolute and lexically normal, in the file's order.
    std::vector<std::string> paths;
    int remote = 0;       // addresses of other schemes (http:, smb:, ...)
    int notMedia = 0;     // local files of no type the player plays (other programs' files, playlists)
    int unreadable = 0;   // entries that name no file: NUL bytes, too long, broken file URIs
    int beyondLimit = 0;  // entries past kMostPlaylistEntries
    bool damaged = false;  // the file broke off (XSPF that is no well-formed XML): the rest was not read
    int skipped() const { return remote + notMedia + unreadable + beyondLimit; }
};

// folder: the playlist file's own folder (absolute), which relative entries are taken from.
PlaylistContents ParsePlaylist(std::string_view text, PlaylistFormat format, const std::string& folder);

struct PlaylistItem {
    std::string path;  // absolute
    std::string title;
};

// The playlist file's text. M3U names an entry beside or below folder by its relative path and
// any other by its absolute path (a path no M3U line can hold, by its file URI); XSPF names each
// by its percent-encoded file URI.
std::string FormatPlaylist(const std::vector<PlaylistItem>& items, PlaylistFormat format, const std::string& folder);

// The file URI of an absolute path, every byte but the unreserved ones and "/" percent-encoded.
std::string FileUri(std::string_view path);

}  // namespace korvel::core
