#include "player/mpris/track_ids.h"

namespace korvel::mpris {

namespace {
QDBusObjectPath pathOf(std::uint64_t serial) {
    return QDBusObjectPath(QStringLiteral("/org/korvel/track/") + QString::number(serial));
}
}  // namespace

QList<QDBusObjectPath> TrackIds::idsFor(const std::vector<std::string>& paths) {
    std::map<std::string, std::size_t> seen;  // occurrences of each path so far
    QList<QDBusObjectPath> ids;
    ids.reserve(static_cast<qsizetype>(paths.size()));
    for (const std::string& path : paths) {
        const std::size_t occurrence = seen[path]++;
        std::vector<std::uint64_t>& serials = serials_[path];
        if (serials.size() <= occurrence) serials.push_back(next_++);
        ids.push_back(pathOf(serials[occurrence]));
    }
    // Entries that left the list give up their ids: a file added again is a new track.
    for (auto it = serials_.begin(); it != serials_.end();) {
        const auto count = seen.find(it->first);
        if (count == seen.end()) {
            it = serials_.erase(it);
        } else {
            it->second.resize(count->second);
            ++it;
        }
    }
    return ids;
}

std::optional<int> TrackIds::rowOf(const QDBusObjectPath& id, const std::vector<std::string>& paths) {
    const QList<QDBusObjectPath> ids = idsFor(paths);
    const qsizetype row = ids.indexOf(id);
    if (row < 0) return std::nullopt;
    return static_cast<int>(row);
}

}  // namespace korvel::mpris
