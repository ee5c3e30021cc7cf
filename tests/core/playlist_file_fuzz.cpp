// libFuzzer target for the playlist file reader: any bytes must read as either format without
// harm, and what was read, written again, must read back as the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "player/core/playlist_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvel::core;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const PlaylistFormat format : {PlaylistFormat::M3u, PlaylistFormat::Xspf}) {
        const PlaylistContents read = ParsePlaylist(text, format, "/pl");
        std::vector<PlaylistItem> items;
        for (const std::string& path : read.paths) items.push_back({path, path});
        for (const PlaylistFormat again : {PlaylistFormat::M3u, PlaylistFormat::Xspf}) {
            const PlaylistContents back = ParsePlaylist(FormatPlaylist(items, again, "/pl"), again, "/pl");
            if (back.paths != read.paths || back.skipped() != 0 || back.damaged) std::abort();
        }
    }
    return 0;
}
