/*
 * Works on file names: the extension decides what counts as a subtitle file, the name before it
 * which video the file belongs to. The folder search applies the cheap name tests first and asks
 * for the file's type last. The extension test and the dialog filter use the same list, so an
 * extension added there reaches both.
 */
#include "player/core/subtitle_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace korvel::core {

namespace {

std::string lower(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for the negative values that
    // non-ASCII bytes can have as plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The name without its last extension; the whole name when it has none (or only a leading dot).
std::string stem(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

bool IsSubtitleFile(const std::string& path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    const std::string name = path.substr(path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    const std::string extension = lower(name.substr(dot + 1));
    return std::find(kSubtitleExtensions.begin(), kSubtitleExtensions.end(), extension) != kSubtitleExtensions.end();
}

std::vector<std::string> SidecarSubtitles(const std::string& videoPath) {
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    if (!videoPath.starts_with('/')) return found;
    const fs::path video(videoPath);
    const std::string base = stem(video.filename().string());
    if (base.empty()) return found;
    std::error_code error;
    for (fs::directory_iterator it(video.parent_path(), error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!IsSubtitleFile(name)) continue;
        const std::string named = stem(name);
        // For "film.mkv" the base is "film": "film.en.srt" passes as "film.en", while "film2.srt"
        // fails for want of the dot.
        if (named != base && !named.starts_with(base + ".")) continue;
        std::error_code kind;
        if (it->is_regular_file(kind)) found.push_back(it->path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string SubtitleFilesFilter() {
    std::string filter = "Subtitle Files|";
    for (std::size_t i = 0; i < kSubtitleExtensions.size(); ++i)
        filter += (i > 0 ? ";*." : "*.") + std::string(kSubtitleExtensions[i]);
    return filter + "|All Files|*";
}

}  // namespace korvel::core
