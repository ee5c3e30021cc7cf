// The pieces of the MPRIS service that need no bus: MIME types, URIs and track ids.

#include "player/core/media_files.h"
#include "player/mpris/media_uri.h"
#include "player/mpris/mime_types.h"
#include "player/mpris/track_ids.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <QUrl>

#include <filesystem>
#include <set>

namespace korvel::mpris {
namespace {

TEST(MimeTypes, EveryMediaTypeHasOneAndTheListHoldsEachOnce) {
    for (const std::string_view extension : core::kExtensions)
        EXPECT_NE(MimeTypeOf(extension).find('/'), std::string_view::npos) << extension;
    EXPECT_TRUE(MimeTypeOf("txt").empty());
    EXPECT_TRUE(MimeTypeOf("MKV").empty());  // callers pass lower case

    const QStringList types = SupportedMimeTypes();
    const std::set<QString> unique(types.begin(), types.end());
    EXPECT_EQ(unique.size(), static_cast<std::size_t>(types.size()));
    for (const char* type :
         {"video/x-matroska", "audio/mpeg", "video/mp4", "video/x-msvideo", "audio/x-ms-wma",
          "video/quicktime", "video/3gpp2", "audio/ogg", "audio/x-wav", "video/x-ms-asf"})
        EXPECT_TRUE(types.contains(QLatin1String(type))) << type;
}

TEST(MediaUri, OnlyExistingLocalMediaFilesAreAccepted) {
    test::TempFolder temp;
    const std::string film = (temp / "My Film #1.mkv").string();
    const std::string notes = (temp / "notes.txt").string();
    test::WriteBytes(film, "x");
    test::WriteBytes(notes, "x");
    const QString folderUrl =
        QString::fromUtf8(QUrl::fromLocalFile(QString::fromStdString(temp.path().string())).toEncoded());

    // The film by a relative path from the current folder: refused, for the player's folder is
    // nobody's business.
    const QString relative = QString::fromUtf8(
        QUrl::toPercentEncoding(QString::fromStdString(std::filesystem::relative(film).string()), "/"));

    struct Case {
        QString uri;
        std::string path;  // empty: refused
    };
    const Case cases[] = {
        {folderUrl + "/./sub/../My%20Film%20%231.mkv", film},  // lexically normal; sub need not exist
        {"file:////" + folderUrl.mid(8) + "/My%20Film%20%231.mkv", film},
        {"file:" + relative, ""},
        {"file:./" + relative, ""},
        {"file:" + QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(film))), ""},  // "%2F..."
        {"file:", ""},
        {"file://", ""},
        {"file:///", ""},
        {"file://localhost", ""},
        {"file:~/a.mkv", ""},
        {QString::fromStdString(film), ""},  // a path is no URI
        {FileUrl(film), film},
        {folderUrl + "/My%20Film%20%231.mkv", film},
        {"file://localhost" + folderUrl.mid(7) + "/My%20Film%20%231.mkv", film},
        {folderUrl + "/My Film #1.mkv", ""},  // '#' starts a fragment
        {"file://server/share/a.mkv", ""},
        {"http://example.com/a.mkv", ""},
        {"file:relative.mkv", ""},
        {FileUrl(notes), ""},
        {folderUrl + "/gone.mkv", ""},
        {folderUrl + "/a%00.mkv", ""},
        {"", ""},
        {"not a uri at all", ""},
    };
    for (const Case& c : cases) {
        const MediaUri result = LocalMediaPath(c.uri);
        EXPECT_EQ(result.path, c.path) << c.uri.toStdString();
        EXPECT_EQ(result.error.isEmpty(), !c.path.empty()) << c.uri.toStdString();
    }
}

TEST(TrackIds, AreTheEntriesOwnIdsAndOnlyOursParse) {
    EXPECT_EQ(TrackId(42).path(), "/org/korvel/track/42");
    EXPECT_EQ(EntryOf(TrackId(42)), 42u);
    for (const char* path : {"/org/korvel/track/", "/org/korvel/track/0", "/org/korvel/track/12x",
                             "/org/korvel/track/+12", "/org/korvel/track/99999999999999999999999",
                             "/org/mpris/MediaPlayer2/TrackList/NoTrack", "/other/track/3"})
        EXPECT_EQ(EntryOf(QDBusObjectPath(QString::fromLatin1(path))), std::nullopt) << path;
}

}  // namespace
}  // namespace korvel::mpris
