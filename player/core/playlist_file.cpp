#include "player/core/playlist_file.h"

#include "player/core/media_files.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace korvel::core {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t\r";

// What one entry names.
struct Reference {
    enum Kind { LocalFile, Remote, NoFile } kind = NoFile;
    std::string path;  // absolute and lexically normal, for a local file
};

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char lower, char c) { return std::tolower(static_cast<unsigned char>(c)) == lower; });
}

bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiAlnum(char c) { return isAsciiAlpha(c) || (c >= '0' && c <= '9'); }

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes a percent-encoded text stands for; none for a broken escape or a NUL byte.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return bytes;
}

// An address of a scheme with an authority ("http://...", "smb://..."). Only these are taken for
// addresses: a file name may well hold a colon ("Act 1: Overture.flac").
bool isNetworkAddress(std::string_view text) {
    const auto colon = text.find("://");
    if (colon == std::string_view::npos || colon < 2) return false;  // "C://" is a drive, not a scheme
    if (!isAsciiAlpha(text[0])) return false;
    return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon),
                       [](char c) { return isAsciiAlnum(c) || c == '+' || c == '-' || c == '.'; });
}

Reference localFile(const std::string& folder, std::string path) {
    if (path.empty() || path.size() > kLongestPlaylistPath || path.find('\0') != std::string::npos) return {};
    std::filesystem::path full(path);
    if (full.is_relative()) full = std::filesystem::path(folder) / full;
    // ".." is taken lexically: the entry names the file the playlist's reader would find there.
    return {Reference::LocalFile, full.lexically_normal().string()};
}

// "file:///a/b%20c.flac", "file://localhost/a", "file:/a": the local path; another host, a
// query or a fragment names no file here.
Reference fileUri(std::string_view uri) {
    std::string_view rest = uri.substr(5);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        if (slash == std::string_view::npos) return {};
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !(host.size() == 9 && startsWithNoCase(host, "localhost"))) return {};
        rest.remove_prefix(slash);
    }
    if (rest.empty() || rest.front() != '/' || rest.find_first_of("?#") != std::string_view::npos) return {};
    const auto path = percentDecoded(rest);
    return path ? localFile("/", *path) : Reference{};
}

// An M3U line that is no directive, or an XSPF location (a URI reference, so percent-encoded).
Reference referenceOf(std::string_view text, const std::string& folder, bool uriReference) {
    // Even percent-encoded, a path the file system takes is shorter.
    if (text.size() > 3 * kLongestPlaylistPath + 16) return {};
    if (startsWithNoCase(text, "file:")) return fileUri(text);
    if (isNetworkAddress(text)) return {Reference::Remote, {}};
    if (!uriReference) return localFile(folder, std::string(text));
    const auto path = percentDecoded(text);
    return path ? localFile(folder, *path) : Reference{};
}

class Collector {
public:
    explicit Collector(PlaylistContents& contents) : c_(contents) {}
    void take(const Reference& reference) {
        switch (reference.kind) {
            case Reference::Remote: ++c_.remote; return;
            case Reference::NoFile: ++c_.unreadable; return;
            case Reference::LocalFile: break;
        }
        if (!IsSupportedMediaFile(reference.path)) ++c_.notMedia;
        else if (static_cast<int>(c_.paths.size()) >= kMostPlaylistEntries) ++c_.beyondLimit;
        else c_.paths.push_back(reference.path);
    }

private:
    PlaylistContents& c_;
};

void parseM3u(std::string_view text, const std::string& folder, PlaylistContents& contents) {
    Collector collect(contents);
    if (text.substr(0, kUtf8Mark.size()) == kUtf8Mark) text.remove_prefix(kUtf8Mark.size());
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;  // a directive, a comment or nothing
        collect.take(referenceOf(line, folder, false));
    }
}

void parseXspf(std::string_view text, const std::string& folder, PlaylistContents& contents) {
    Collector collect(contents);
    QXmlStreamReader xml(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
    // A track may give several locations of one work: the first local media file among them.
    std::vector<Reference> locations;
    bool inTrack = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("track")) {
            inTrack = true;
            locations.clear();
        } else if (inTrack && xml.isStartElement() && xml.name() == QLatin1String("location")) {
            const QByteArray location =
                xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed().toUtf8();
            locations.push_back(referenceOf(std::string_view(location.constData(), location.size()), folder, true));
        } else if (inTrack && xml.isEndElement() && xml.name() == QLatin1String("track")) {
            inTrack = false;
            const auto local = std::find_if(locations.begin(), locations.end(), [](const Reference& r) {
                return r.kind == Reference::LocalFile && IsSupportedMediaFile(r.path);
            });
            collect.take(local != locations.end() ? *local : locations.empty() ? Reference{} : locations.front());
        }
    }
    contents.damaged = xml.hasError();
}

// Whether a text would read back as something else than the relative path it is: an address,
// a file URI, a directive, or blanks a reader trims.
bool readsAsOtherThanPath(std::string_view relative) {
    const auto slash = relative.find('/');
    return relative.substr(0, slash).find(':') != std::string_view::npos ||
           relative.find_first_of(kBlanks) == 0 || relative.front() == '#';
}

std::string m3uReference(const std::string& path, const std::string& folder) {
    // A line ends at a line break, and a reader trims the ends of a line.
    if (path.find_first_of("\r\n") != std::string::npos || trimmed(path).size() != path.size()) return FileUri(path);
    const std::string prefix = folder.ends_with('/') ? folder : folder + '/';
    if (!folder.empty() && path.starts_with(prefix) && path.size() > prefix.size()) {
        const std::string relative = path.substr(prefix.size());
        return readsAsOtherThanPath(relative) ? "./" + relative : relative;
    }
    return path;
}

// A title as text an XML file and an M3U line can hold: valid UTF-8, no control characters.
QString cleanTitle(const std::string& title) {
    QString text = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.isNonCharacter() || c.isSurrogate()) c = QLatin1Char(' ');
    return text;
}

std::string formatM3u(const std::vector<PlaylistItem>& items, const std::string& folder) {
    std::string text = "#EXTM3U\n";
    for (const PlaylistItem& item : items) {
        text += "#EXTINF:-1," + cleanTitle(item.title).toStdString() + "\n";
        text += m3uReference(item.path, folder) + "\n";
    }
    return text;
}

std::string formatXspf(const std::vector<PlaylistItem>& items) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(QStringLiteral("http://xspf.org/ns/0/"));
    xml.writeStartElement(QStringLiteral("playlist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    xml.writeStartElement(QStringLiteral("trackList"));
    for (const PlaylistItem& item : items) {
        xml.writeStartElement(QStringLiteral("track"));
        xml.writeTextElement(QStringLiteral("location"), QString::fromLatin1(FileUri(item.path)));
        xml.writeTextElement(QStringLiteral("title"), cleanTitle(item.title));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes.toStdString();
}

}  // namespace

std::optional<PlaylistFormat> PlaylistFormatOf(const std::string& path) {
    const std::string ext = ExtensionOfPath(path);
    if (ext == "m3u8" || ext == "m3u") return PlaylistFormat::M3u;
    if (ext == "xspf") return PlaylistFormat::Xspf;
    return std::nullopt;
}

bool IsMediaOrPlaylistFile(const std::string& path) {
    return IsSupportedMediaFile(path) || PlaylistFormatOf(path).has_value();
}

PlaylistContents ParsePlaylist(std::string_view text, PlaylistFormat format, const std::string& folder) {
    PlaylistContents contents;
    if (format == PlaylistFormat::M3u) parseM3u(text, folder, contents);
    else parseXspf(text, folder, contents);
    return contents;
}

std::string FormatPlaylist(const std::vector<PlaylistItem>& items, PlaylistFormat format, const std::string& folder) {
    return format == PlaylistFormat::M3u ? formatM3u(items, folder) : formatXspf(items);
}

std::string FileUri(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (isAsciiAlnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 15];
        }
    }
    return uri;
}

}  // namespace korvel::core
