#pragma once
// The entries the front ends show: a playlist entry (plain data with a stable id) and a
// recently played file.

#include "player/core/events.h"

#include <QImage>

#include <string>

namespace korvel::core {

struct PlaylistEntry {
    EntryId id = 0;
    std::string path;
    std::string title;
    std::string report;  // the media information text
    QImage picture;
};

struct HistoryEntry {
    std::string path;
    std::string title;
};

// The caption of a history entry: its title, or when that is blank the file's name (or path),
// so that no visible entry is ever blank.
std::string HistoryCaption(const HistoryEntry& entry);

// The message for a file that is in the playlist already.
std::string AlreadyInPlaylistText(const std::string& title);

}  // namespace korvel::core
