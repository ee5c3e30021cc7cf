#pragma once
// The URIs MPRIS callers hand over: only local files of an accepted media type (or playlist
// files, which open as their entries) that exist are opened; everything else, a relative file URI included, is refused with a reason.

#include <QString>

#include <string>

namespace korvel::mpris {

struct MediaUri {
    std::string path;  // the local path, absolute and lexically normal; empty when refused
    QString error;     // why the URI was refused
};

MediaUri LocalMediaPath(const QString& uri);

// The file URL of a local path, percent-encoded.
QString FileUrl(const std::string& path);

}  // namespace korvel::mpris
