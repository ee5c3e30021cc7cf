#include "player/mpris/mime_types.h"

#include "player/core/media_files.h"

#include <array>
#include <utility>

namespace korvel::mpris {

namespace {
constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kMimeTypes = {{
    {"wav", "audio/x-wav"},       {"flv", "video/x-flv"},    {"mka", "audio/x-matroska"},
    {"mkv", "video/x-matroska"},  {"mp3", "audio/mpeg"},     {"mpg", "video/mpeg"},
    {"mpe", "video/mpeg"},        {"mpeg", "video/mpeg"},    {"aac", "audio/aac"},
    {"mp4", "video/mp4"},         {"m4v", "video/x-m4v"},    {"m4a", "audio/mp4"},
    {"ogm", "video/ogg"},         {"ogg", "audio/ogg"},      {"mov", "video/quicktime"},
    {"hdmov", "video/quicktime"}, {"qt", "video/quicktime"}, {"3gp", "video/3gpp"},
    {"3gpp", "video/3gpp"},       {"3g2", "video/3gpp2"},    {"avi", "video/x-msvideo"},
    {"wma", "audio/x-ms-wma"},    {"wmv", "video/x-ms-wmv"}, {"asf", "video/x-ms-asf"},
}};
}  // namespace

std::string_view MimeTypeOf(std::string_view extension) {
    for (const auto& [ext, mime] : kMimeTypes) {
        if (ext == extension) return mime;
    }
    return {};
}

QStringList SupportedMimeTypes() {
    QStringList types;
    for (const std::string_view extension : core::kExtensions) {
        const std::string_view mime = MimeTypeOf(extension);
        const QString type = QString::fromLatin1(mime.data(), static_cast<qsizetype>(mime.size()));
        if (!type.isEmpty() && !types.contains(type)) types.push_back(type);
    }
    return types;
}

}  // namespace korvel::mpris
