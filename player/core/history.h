#pragma once
// The recently played files: eleven slots kept under "Software\Lindqvar\Korvel" in the
// registry store (RecentFileNames and RecentFileTitles, values "0" to "10", oldest first), and
// the menu entries "History0" to "History10" that show them. Every entry PlayItem starts is
// recorded once; a full list drops its oldest entry for the new one.

#include "platform/registry/registry_store.h"
#include "player/core/command_states.h"
#include "player/core/entries.h"

#include <array>
#include <string>
#include <vector>

namespace korvel::core {

inline constexpr int kHistorySlots = 11;

class History {
public:
    // store: none keeps the list for this run only.
    History(registry::RegistryStore* store, CommandStates& commands);

    // The number of slots in use (0 to 11).
    int HistoryCount() const { return static_cast<int>(entries_.size()); }
    // Fills the list and the menu from the store; once, at start-up.
    void LoadHistory();
    // Records a file that started playing; a path already listed (exactly, letter case
    // included) is left where it is.
    void AddToHistory(const std::string& path, const std::string& title);

    const std::vector<HistoryEntry>& entries() const { return entries_; }
    // The entry of menu item "History" + k; none for an unused slot.
    const HistoryEntry* entry(int k) const;

private:
    // The texts of slots 0 to 10 under the key; "" for an empty or missing slot.
    std::vector<std::string> readSlots(const char* key) const;
    void write(const char* key, int slot, const std::string& value);
    // The store and the menu after a change of the list.
    void store();
    void showMenu();

    registry::RegistryStore* store_;
    CommandStates& commands_;
    std::vector<HistoryEntry> entries_;
    // What the store holds, as last read or written: only slots that change are written.
    std::array<HistoryEntry, kHistorySlots> stored_;
};

}  // namespace korvel::core
