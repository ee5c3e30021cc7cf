#pragma once
// The media types the player accepts, and the small path helpers built on them.

#include "filetypes/further_types.h"

#include <array>
#include <string>
#include <string_view>

namespace korvel::core {

// In table order; the index is shared with the association flags and the options dialog.
inline constexpr std::array<std::string_view, 24> kExtensions = {
    "wav", "flv", "mka", "mkv", "mp3", "mpg", "mpe", "mpeg", "aac", "mp4", "m4v", "m4a",
    "ogm", "ogg", "mov", "hdmov", "qt", "3gp", "3gpp", "3g2", "avi", "wma", "wmv", "asf"};

// The further types, opened everywhere files enter but not associable.
inline constexpr const auto& kFurtherExtensions = filetypes::kFurtherExtensions;

// The text after the last "/" (the whole text when there is none): a playlist entry's title.
std::string FileNameOfPath(const std::string& path);

// The extension of the last path component in lower case, without the dot; "" when it has none.
std::string ExtensionOfPath(const std::string& path);

// True when the extension of the last path component, in lower case, is one of kExtensions or
// kFurtherExtensions.
bool IsSupportedMediaFile(const std::string& path);

// True when a regular file (or a link to one) exists at the path.
bool FileExists(const std::string& path);

}  // namespace korvel::core
