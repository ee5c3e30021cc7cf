/*
 * Turns entry ids into D-Bus object paths and back, strictly.
 */
#include "player/mpris/track_ids.h"

namespace korvel::mpris {

namespace {
const QString kPrefix = QStringLiteral("/org/korvel/track/");
}  // namespace

QDBusObjectPath TrackId(core::EntryId id) { return QDBusObjectPath(kPrefix + QString::number(id)); }

std::optional<core::EntryId> EntryOf(const QDBusObjectPath& id) {
    const QString path = id.path();
    if (!path.startsWith(kPrefix)) return std::nullopt;
    bool ok = false;
    const qulonglong value = path.mid(kPrefix.size()).toULongLong(&ok);
    // Takes only the spelling TrackId() writes: "07" parses as 7, but "7" differs from "07", so
    // one entry has one path.
    if (!ok || value == 0 || QString::number(value) != path.mid(kPrefix.size())) return std::nullopt;
    return static_cast<core::EntryId>(value);
}

}  // namespace korvel::mpris
