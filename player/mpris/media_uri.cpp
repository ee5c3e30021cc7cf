#include "player/mpris/media_uri.h"

#include "player/common/file_check.h"
#include "player/core/media_files.h"

#include <QUrl>

#include <filesystem>

namespace korvel::mpris {

MediaUri LocalMediaPath(const QString& uri) {
    QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("file"))
        return {{}, QStringLiteral("Only file URIs can be opened")};
    // A host names another machine's share; a query or fragment is no part of a file name.
    if ((!url.host().isEmpty() && url.host() != QLatin1String("localhost")) || url.hasQuery() ||
        url.hasFragment())
        return {{}, QStringLiteral("Only local file URIs can be opened")};
    url.setHost({});  // "localhost" is this machine; left in, it would read as a share
    // Only an absolute path names a file: "file:clip.mkv" or "file:%2Fclip.mkv" would be taken
    // from whatever folder the player happens to run in.
    const QString local = url.toLocalFile();
    if (!url.path(QUrl::FullyEncoded).startsWith(QLatin1Char('/')) || !local.startsWith(QLatin1Char('/')) ||
        local.contains(QChar(u'\0')))
        return {{}, QStringLiteral("The URI names no local file")};
    std::string path = std::filesystem::path(local.toStdString()).lexically_normal().string();
    if (!core::IsSupportedMediaFile(path))
        return {{}, QStringLiteral("The file is not of a supported media type")};
    if (const auto refusal = common::NotARegularFile(path)) return {{}, QString::fromStdString(*refusal)};
    return {std::move(path), {}};
}

QString FileUrl(const std::string& path) {
    return QString::fromUtf8(QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded());
}

}  // namespace korvel::mpris
