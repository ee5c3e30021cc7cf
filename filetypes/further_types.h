#pragma once
// The media types Korvel plays beyond the 24 of the file-type table: libVLC plays them and
// ffmpeg probes them. They open everywhere files enter and are offered by the desktop entry,
// but have no association of their own (the options dialog and "Config.cfg" keep 24).

#include <array>
#include <string_view>

namespace korvel::filetypes {

inline constexpr std::array<std::string_view, 38> kFurtherExtensions = {
    // sound
    "flac", "opus", "oga", "spx", "wv", "m4b", "aif", "aiff", "ac3", "eac3", "dts", "mp2", "mpa",
    "amr", "au", "caf", "ape", "mpc", "tta", "w64", "ra",
    // video
    "webm", "ogv", "ts", "m2ts", "mts", "m2t", "vob", "mxf", "m2v", "divx", "rm", "rmvb", "dv",
    "nut", "f4v", "mk3d", "y4m"};

// Playlist files: they open as their entries, so the desktop offers Korvel for them too.
inline constexpr std::array<std::string_view, 3> kPlaylistExtensions = {"m3u8", "m3u", "xspf"};

static_assert([] {
    for (const std::string_view ext : kFurtherExtensions)
        if (ext.empty()) return false;
    return true;
}());

}  // namespace korvel::filetypes
