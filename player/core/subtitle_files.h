#pragma once
// Subtitle files: which names are ones, the ones beside a video that go with it, and the open
// dialog's filter for choosing one by hand.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::core {

inline constexpr std::array<std::string_view, 5> kSubtitleExtensions = {"srt", "ass", "ssa", "vtt", "sub"};

// True when the last path component ends in one of kSubtitleExtensions, in any letter case.
bool IsSubtitleFile(const std::string& path);

// The subtitle files in the video's folder named as the video without its extension
// ("film.mkv": "film.srt", "film.ASS"), or with a tag between ("film.en.srt"), sorted by name.
// None for a location that is no local file, or a folder that cannot be read.
std::vector<std::string> SidecarSubtitles(const std::string& videoPath);

// "Subtitle Files|*.srt;*.ass;...|All Files|*"
std::string SubtitleFilesFilter();

}  // namespace korvel::core
