/*
 * Holds the recent files in three places that must agree: the list in memory, a slot-by-slot
 * mirror of the store, and the menu items. LoadHistory fills the list and mirror from two parallel
 * registry keys, one for paths and one for titles. AddToHistory changes the list, then writes the
 * slots that differ from the mirror and refreshes the menu. Loading has to come before the first
 * addition, because until then the mirror is blank and says nothing about the store.
 */
#include "player/core/history.h"

#include "player/core/media_files.h"
#include "player/core/tolerant.h"

#include <algorithm>
#include <optional>

namespace korvel::core {

namespace {
constexpr const char* kNames = "Software\\Lindqvar\\Korvel\\RecentFileNames";
constexpr const char* kTitles = "Software\\Lindqvar\\Korvel\\RecentFileTitles";
constexpr const char* kNoHistory = "<No History>";

std::string itemKey(int k) { return "History" + std::to_string(k); }

// Empty text counts as blank too, since the search then also finds nothing.
bool blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }
}  // namespace

std::string HistoryCaption(const HistoryEntry& entry) {
    if (!blank(entry.title)) return entry.title;
    const std::string name = FileNameOfPath(entry.path);
    // A path ending in "/" has an empty name, so the whole path is shown instead.
    return blank(name) ? entry.path : name;
}

History::History(registry::RegistryStore* store, CommandStates& commands) : store_(store), commands_(commands) {
    showMenu();
}

std::vector<std::string> History::readSlots(const char* key) const {
    // Sized up front, so every early return still hands back eleven strings and LoadHistory can
    // index them unchecked.
    std::vector<std::string> slots(kHistorySlots);
    if (!store_) return slots;
    registry::Key handle{};
    if (store_->openKey(registry::kCurrentUser, key, registry::Access::Read, handle) != registry::Status::Success)
        return slots;
    // The names run from "0" to "10" in order, so the value at an index belongs to the slot of
    // that number.
    std::vector<std::string> names;
    for (int slot = 0; slot < kHistorySlots; ++slot) names.push_back(std::to_string(slot));
    std::vector<std::optional<registry::Value>> values;
    // All slots from one reading: the store parses its file once, however many values it holds.
    if (store_->queryValues(handle, names, values) == registry::Status::Success)
        for (std::size_t slot = 0; slot < slots.size(); ++slot)
            if (values[slot]) slots[slot] = std::move(values[slot]->data);
    store_->closeKey(handle);
    return slots;
}

void History::write(const char* key, int slot, const std::string& value) {
    if (!store_) return;
    // A store that cannot be written costs the record, never the playing.
    registry::Key handle{};
    if (store_->createKey(registry::kCurrentUser, key, handle) != registry::Status::Success) return;
    (void)store_->setValue(handle, std::to_string(slot), registry::ValueType::String, value);
    store_->closeKey(handle);
}

const HistoryEntry* History::entry(int k) const {
    // The pointer leads into the list itself, so it holds only until the list next changes.
    return k >= 0 && k < HistoryCount() ? &entries_[static_cast<std::size_t>(k)] : nullptr;
}

void History::LoadHistory() {
    entries_.clear();
    const std::vector<std::string> paths = readSlots(kNames);
    const std::vector<std::string> titles = readSlots(kTitles);
    // Every filled slot is taken, in slot order: a hole an older player left (an empty slot 9
    // before a filled slot 10) loses no file.
    for (std::size_t slot = 0; slot < kHistorySlots; ++slot) {
        // The mirror keeps the store's slot numbers while the list closes the holes. With slot 9
        // empty and slot 10 filled, that file becomes list entry 9 but stays mirrored at 10, so
        // the next store() sees the difference and moves it down.
        HistoryEntry& mirror = stored_[slot];
        mirror = {paths[slot], titles[slot]};
        if (!mirror.path.empty()) entries_.push_back(mirror);
    }
    showMenu();
}

void History::AddToHistory(const std::string& path, const std::string& title) {
    if (path.empty()) return;
    if (std::any_of(entries_.begin(), entries_.end(), [&](const HistoryEntry& e) { return e.path == path; })) return;
    // Oldest first: the newest goes last, and a full list lets its oldest go.
    if (HistoryCount() == kHistorySlots) entries_.erase(entries_.begin());
    // With the oldest already dropped from a full list, this brings it to eleven at most, so every
    // entry has a slot.
    entries_.push_back({path, title});
    store();
    showMenu();
}

void History::store() {
    for (int slot = 0; slot < kHistorySlots; ++slot) {
        // Slots past the end of the list want blank texts, which clears what they held before.
        // Once a full list drops its oldest, every entry moves down one slot, so most texts
        // usually differ and are written again.
        const HistoryEntry wanted = slot < HistoryCount() ? entries_[static_cast<std::size_t>(slot)] : HistoryEntry{};
        HistoryEntry& mirror = stored_[static_cast<std::size_t>(slot)];
        tolerant("recording the history", [&] {
            if (mirror.path != wanted.path) write(kNames, slot, wanted.path);
            if (mirror.title != wanted.title) write(kTitles, slot, wanted.title);
        });
        mirror = wanted;
    }
}

void History::showMenu() {
    for (int k = 0; k < kHistorySlots; ++k) {
        const std::string key = itemKey(k);
        if (const HistoryEntry* e = entry(k)) {
            commands_.setCaption(key, HistoryCaption(*e));
            // Needed for item 0, which the placeholder branch below may have disabled earlier.
            commands_.setEnabled(key, true);
            commands_.setVisible(key, true);
        } else if (k == 0) {
            commands_.setCaption(key, kNoHistory);
            commands_.setEnabled(key, false);
            // The first item stays visible but disabled when the list is empty, so the menu still
            // shows something.
            commands_.setVisible(key, true);
        } else {
            commands_.setCaption(key, "");
            commands_.setVisible(key, false);
        }
    }
}

}  // namespace korvel::core
