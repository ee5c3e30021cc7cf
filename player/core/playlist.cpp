/*
 * Holds the playlist's entries alongside the rows of the list control, and decides which row plays
 * next. The order of play is a list of row numbers kept as text, with a position in it; it is
 * built from the entries and the play mode, and appending leaves it alone until BuildOrder is
 * called. When an entry ends, EndOfItem weighs repeat mode, play mode and position, selects a row
 * and asks the host to play it. Changes are announced after the data has been updated.
 */
#include "player/core/playlist.h"

#include "player/common/rounding.h"
#include "player/core/media_files.h"

#include <charconv>
#include <chrono>
#include <memory>
#include <random>

namespace korvel::core {

namespace {
// A fresh generator seeded from the clock at each shuffle.
std::function<double()> clockSeededRandom() {
    // The generator is shared because std::function copies its target: every copy then draws from
    // the same running sequence.
    auto engine = std::make_shared<std::mt19937_64>(
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

// The current position may only name an entry of the order (or none).
int positionFor(int selected, const PlayOrder& order) {
    // With last() at 3, the values 3 and -1 pass unchanged, while 4 and -2 become -1.
    return selected >= -1 && selected <= order.last() ? selected : -1;
}

// The whole text must be a number: "12" gives 12, while "12a" and an empty text give nothing. The
// number is not compared with the count of rows.
std::optional<int> entryIndex(const PlayOrder& order, int position) {
    if (position < 0 || position > order.last()) return std::nullopt;
    const std::string& text = order.entries[static_cast<std::size_t>(position)];
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Returned by reference for rows that do not exist, so it has to outlive every call.
const std::string kNone;
}  // namespace

Playlist::Playlist(PlaylistControl& control, CommandStates& commands, PlayerEvents& events, PlaylistHost& host,
                   std::function<double()> random)
    : control_(control), commands_(commands), events_(events), host_(host), random_(std::move(random)) {}

const PlaylistEntry* Playlist::entryAt(int row) const {
    return row >= 0 && row < count() ? &entries_[static_cast<std::size_t>(row)] : nullptr;
}

std::optional<int> Playlist::rowOf(EntryId id) const {
    for (int row = 0; row < count(); ++row)
        if (entries_[static_cast<std::size_t>(row)].id == id) return row;
    return std::nullopt;
}

// A path whose count falls to zero is erased by removeRow, so being in the map is enough.
bool Playlist::containsPath(const std::string& path) const {
    return pathCounts_.count(path) != 0;
}

const std::string& Playlist::lstFullPath(int row) const {
    const PlaylistEntry* entry = entryAt(row);
    return entry ? entry->path : kNone;
}

const std::string& Playlist::lstMediaInfo(int row) const {
    const PlaylistEntry* entry = entryAt(row);
    return entry ? entry->report : kNone;
}

// Each place names the row of the same number: three rows give "0", "1", "2", and with row 1
// selected the position is 1.
void Playlist::BuildNormalOrder() {
    const int n = count();
    lstSequence_.entries.clear();
    for (int i = 0; i < n; ++i) lstSequence_.entries.push_back(std::to_string(i));
    lstSequence_.position = positionFor(control_.SelectedItem(), lstSequence_);
}

void Playlist::BuildShuffledOrder() {
    const int n = count();
    lstSequence_.entries.assign(static_cast<std::size_t>(n), "-1");
    auto random = random_ ? random_ : clockSeededRandom();
    // The source must stay within 0 to 1 to keep the place in range: with four rows, 0.4 gives 1.2
    // and so place 1, and 1.0 gives place 3. An empty list never draws.
    auto draw = [&] { return common::RoundToInt32(random() * (n - 1)); };
    for (int i = 0; i < n; ++i) {
        // Draws again until a free place turns up. One is always left, as there are as many places
        // as rows, but the source must be able to reach each of them.
        int b = draw();
        while (lstSequence_.entries[static_cast<std::size_t>(b)] != "-1") b = draw();
        lstSequence_.entries[static_cast<std::size_t>(b)] = std::to_string(i);
    }
    // The current position is the selected row's number, not where that entry landed.
    lstSequence_.position = positionFor(control_.SelectedItem(), lstSequence_);
}

void Playlist::BuildOrder() {
    if (playMode_ == PlayMode::Shuffle) BuildShuffledOrder();
    else BuildNormalOrder();
}

// The keys stand in the order of the enum's values, which index them. The order is rebuilt even if
// the mode stays the same, so choosing shuffle again shuffles anew.
void Playlist::SetPlayMode(PlayMode mode) {
    playMode_ = mode;
    static constexpr const char* kKeys[] = {"PMNormal", "PMContinuous", "PMShuffle"};
    commands_.checkOneOf({kKeys[0], kKeys[1], kKeys[2]}, kKeys[static_cast<int>(mode)]);
    BuildOrder();
    events_.announce(&PlayerListener::modesChanged);
}

// The order is left alone, since repeating matters only when an entry ends.
void Playlist::SetRepeatMode(RepeatMode mode) {
    repeatMode_ = mode;
    static constexpr const char* kKeys[] = {"RMNoRepeat", "RMSingleRepeat", "RMRepeatAll"};
    commands_.checkOneOf({kKeys[0], kKeys[1], kKeys[2]}, kKeys[static_cast<int>(mode)]);
    events_.announce(&PlayerListener::modesChanged);
}

void Playlist::SetOrderPosition(int row) { lstSequence_.position = positionFor(row, lstSequence_); }

// The position serves directly as the row, without reading the order's text as EndOfItem does. The
// row is selected before playing because the window caption is made from the selection.
void Playlist::stepTo(int position) {
    lstSequence_.position = position;
    control_.setSelectedItem(position);
    host_.PlayItem(position, false);
}

// Wraps whatever the repeat mode: with last() at 3, position 3 goes to 0, and so does -1.
void Playlist::cmdNextClick() {
    if (!host_.IsPlaying() || lstSequence_.entries.empty()) return;
    stepTo(lstSequence_.position >= lstSequence_.last() ? 0 : lstSequence_.position + 1);
}

void Playlist::cmdPreviousClick() {
    if (!host_.IsPlaying() || lstSequence_.entries.empty()) return;
    stepTo(lstSequence_.position <= 0 ? lstSequence_.last() : lstSequence_.position - 1);
}

// Outside shuffle the click also decides what follows: in continuous play, clicking row 3 while
// row 0 plays makes row 4 next. In shuffle the place in the order stays.
void Playlist::Click() {
    if (playMode_ != PlayMode::Shuffle) SetOrderPosition(control_.SelectedItem());
}

void Playlist::DblClick() {
    const int selected = control_.SelectedItem();
    if (selected < 0) return;
    host_.PlayItem(selected, false);
    host_.HidePlaylist();
    SetOrderPosition(selected);
}

// Unsupported files are left out silently, and none of the accepted ones is asked to play at once.
void Playlist::OLEDragDrop(const std::vector<std::string>& paths) {
    std::vector<std::string> accepted;
    for (const std::string& path : paths) {
        if (IsSupportedMediaFile(path)) accepted.push_back(path);
    }
    if (!accepted.empty()) host_.AddFiles(accepted, false);
}

void Playlist::EndOfItem() {
    if (host_.EngineItemsCount() <= 0) return;
    // Tested before the play mode, so a single repeat works in normal mode too. Stopping first
    // makes CMDPlayClick start the selected row again rather than resume.
    if (repeatMode_ == RepeatMode::Single) {
        host_.cmdStopClick();
        host_.CMDPlayClick();
        return;
    }
    // Normal mode stops after one entry, even with Repeat All.
    if (playMode_ == PlayMode::Normal) {
        host_.cmdStopClick();
        host_.DoAfterFinishPlay();
        return;
    }
    // With last() at 2 and Repeat All, position 2 goes back to 0; position 0 goes to 1, and -1 to
    // 0.
    if (lstSequence_.position >= lstSequence_.last()) {
        if (repeatMode_ == RepeatMode::None) {
            host_.cmdStopClick();
            host_.DoAfterFinishPlay();
            return;
        }
        lstSequence_.position = 0;
    } else {
        ++lstSequence_.position;
    }
    // An order entry that no longer names a row leaves the selection where it was.
    if (auto k = entryIndex(lstSequence_, lstSequence_.position)) control_.setSelectedItem(*k);
    host_.PlayItem(control_.SelectedItem(), false);
}

// The row must exist. Its id and path are used before the erase, and the announcement follows it,
// so listeners already count one entry less.
void Playlist::removeRow(int row) {
    const EntryId id = entries_[static_cast<std::size_t>(row)].id;
    if (auto it = pathCounts_.find(entries_[static_cast<std::size_t>(row)].path); it != pathCounts_.end() && --it->second == 0)
        pathCounts_.erase(it);
    entries_.erase(entries_.begin() + row);
    events_.announce(&PlayerListener::entryRemoved, id, row);
}

void Playlist::RemoveSelected() {
    const int s = control_.SelectedItem();
    if (s < 0 || s >= count()) return;
    // A row appended since the order was last built may have no place in it yet.
    if (s <= lstSequence_.last()) {
        // The remaining numbers keep their text until BuildOrder writes them afresh. With the
        // position at 2, removing row 1 moves it to 1, and removing row 3 leaves it.
        lstSequence_.entries.erase(lstSequence_.entries.begin() + s);
        // The current place stays on the entry that followed the removed one.
        if (s <= lstSequence_.position) --lstSequence_.position;
    }
    control_.RemoveItem(s);
    removeRow(s);
}

// nextId_ is not set back, so an id remembered from before cannot match an entry added later.
void Playlist::RemoveAll() {
    control_.Clear();
    entries_.clear();
    pathCounts_.clear();
    lstSequence_ = {};
    events_.announce(&PlayerListener::entriesCleared);
}

// The same path may be added more than once; each entry gets its own id and raises the path's
// count. The caller builds the order afterwards.
void Playlist::Append(const std::string& title, const QImage& picture, const std::string& path,
                      const std::string& report) {
    control_.AddItem(title, picture);
    entries_.push_back({nextId_++, path, title, report, picture});
    ++pathCounts_[path];
    events_.announce(&PlayerListener::entryAdded, count() - 1);
}

}  // namespace korvel::core
