#pragma once
// Track ids for the playlist rows. An id stays with its entry while the entry stays in the
// list, so removing a row never renames the rows after it.

#include <QDBusObjectPath>
#include <QList>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvel::mpris {

// "No current track" and "insert at the start", in MPRIS terms.
inline const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

class TrackIds {
public:
    // The ids of the rows, in row order. Entries are known by their path; a path listed twice
    // gets one id per occurrence.
    QList<QDBusObjectPath> idsFor(const std::vector<std::string>& paths);
    // The row an id names now, none when no row holds it.
    std::optional<int> rowOf(const QDBusObjectPath& id, const std::vector<std::string>& paths);

private:
    std::map<std::string, std::vector<std::uint64_t>> serials_;  // path → ids of its occurrences
    std::uint64_t next_ = 0;
};

}  // namespace korvel::mpris
