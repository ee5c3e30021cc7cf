/*
 * Pairs file extensions with MIME types in one table that both functions scan from front to back.
 * MimeTypeOf takes the first row whose extension matches, and SupportedMimeTypes lists each type
 * at the place where it first appears, so the order of the rows decides the order of that list.
 */
#include "player/mpris/mime_types.h"

#include "player/core/media_files.h"

#include <array>
#include <utility>

namespace korvel::mpris {

namespace {
// The size is the sum of the three groups, 24, 38 and 3, and has to grow with them: a row too many
// does not compile, while a row too few leaves an empty pair at the end.
constexpr std::array<std::pair<std::string_view, std::string_view>, 24 + 38 + 3> kMimeTypes = {{
    {"wav", "audio/x-wav"},       {"flv", "video/x-flv"},    {"mka", "audio/x-matroska"},
    {"mkv", "video/x-matroska"},  {"mp3", "audio/mpeg"},     {"mpg", "video/mpeg"},
    {"mpe", "video/mpeg"},        {"mpeg", "video/mpeg"},    {"aac", "audio/aac"},
    {"mp4", "video/mp4"},         {"m4v", "video/x-m4v"},    {"m4a", "audio/mp4"},
    {"ogm", "video/ogg"},         {"ogg", "audio/ogg"},      {"mov", "video/quicktime"},
    {"hdmov", "video/quicktime"}, {"qt", "video/quicktime"}, {"3gp", "video/3gpp"},
    {"3gpp", "video/3gpp"},       {"3g2", "video/3gpp2"},    {"avi", "video/x-msvideo"},
    {"wma", "audio/x-ms-wma"},    {"wmv", "video/x-ms-wmv"}, {"asf", "video/x-ms-asf"},
    // The further types.
    {"flac", "audio/flac"},       {"opus", "audio/x-opus+ogg"}, {"oga", "audio/ogg"},
    {"spx", "audio/x-speex"},     {"wv", "audio/x-wavpack"},    {"m4b", "audio/x-m4b"},
    {"aif", "audio/x-aiff"},      {"aiff", "audio/x-aiff"},     {"ac3", "audio/ac3"},
    {"eac3", "audio/eac3"},       {"dts", "audio/vnd.dts"},     {"mp2", "audio/mp2"},
    {"mpa", "audio/mpeg"},        {"amr", "audio/AMR"},         {"au", "audio/basic"},
    {"caf", "audio/x-caf"},       {"ape", "audio/x-ape"},       {"mpc", "audio/x-musepack"},
    {"tta", "audio/x-tta"},       {"w64", "audio/x-w64"},       {"ra", "audio/vnd.rn-realaudio"},
    {"webm", "video/webm"},       {"ogv", "video/ogg"},         {"ts", "video/mp2t"},
    {"m2ts", "video/mp2t"},       {"mts", "video/mp2t"},        {"m2t", "video/mp2t"},
    {"vob", "video/mpeg"},        {"mxf", "application/mxf"},   {"m2v", "video/mpeg"},
    {"divx", "video/x-msvideo"},  {"rm", "application/vnd.rn-realmedia"},
    {"rmvb", "application/vnd.rn-realmedia"},                   {"dv", "video/dv"},
    {"nut", "video/x-nut"},       {"f4v", "video/mp4"},         {"mk3d", "video/x-matroska-3d"},
    {"y4m", "video/x-yuv4mpeg"},
    // Playlist files, which open as their entries.
    {"m3u8", "audio/x-mpegurl"},  {"m3u", "audio/x-mpegurl"},   {"xspf", "application/xspf+xml"},
}};
}  // namespace

std::string_view MimeTypeOf(std::string_view extension) {
    for (const auto& [ext, mime] : kMimeTypes) {
        // An exact comparison: "mkv" is found, "MKV" and ".mkv" are not. The view returned points
        // at a string literal, so it stays valid.
        if (ext == extension) return mime;
    }
    return {};
}

QStringList SupportedMimeTypes() {
    QStringList types;
    for (const auto& [extension, mime] : kMimeTypes) {
        const QString type = QString::fromLatin1(mime.data(), static_cast<qsizetype>(mime.size()));
        // Several extensions share a type: mpg, mpe and mpeg add video/mpeg once. An empty pair
        // adds nothing.
        if (!type.isEmpty() && !types.contains(type)) types.push_back(type);
    }
    return types;
}

}  // namespace korvel::mpris
