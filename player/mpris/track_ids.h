#pragma once
// MPRIS track ids are the playlist entries' own ids, so an entry keeps its id while it stays
// in the list and a file added again is a new track.

#include "player/core/events.h"

#include <QDBusObjectPath>

#include <optional>

namespace korvel::mpris {

// "No current track" and "insert at the start", in MPRIS terms.
inline const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

QDBusObjectPath TrackId(core::EntryId id);
// The entry an id names; none for an id of no form of ours.
std::optional<core::EntryId> EntryOf(const QDBusObjectPath& id);

}  // namespace korvel::mpris
