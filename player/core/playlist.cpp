#include "player/core/playlist.h"

#include "player/common/rounding.h"
#include "player/core/media_files.h"

#include <charconv>
#include <memory>
#include <optional>
#include <chrono>
#include <random>

namespace korvel::core {

namespace {
constexpr std::int32_t kNormal = 0, kShuffle = 2;
constexpr std::int32_t kNoRepeat = 0, kSingleRepeat = 1;
constexpr const char* kListCommands[] = {"Remove", "RemoveAll", "Next", "Previous"};

// A fresh generator seeded from the clock at each shuffle.
std::function<double()> clockSeededRandom() {
    auto engine = std::make_shared<std::mt19937_64>(
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

// The current position may only name an entry of the order (or none).
int positionFor(int selected, const PlayOrder& order) {
    return selected >= -1 && selected <= order.last() ? selected : -1;
}

std::optional<int> entryIndex(const PlayOrder& order, int position) {
    if (position < 0 || position > order.last()) return std::nullopt;
    const std::string& text = order.entries[static_cast<std::size_t>(position)];
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}
}  // namespace

Playlist::Playlist(PlaylistControl& control, MainView& view, PlaylistHost& host, std::int32_t& playMode,
                   std::int32_t& repeatMode, std::function<double()> random)
    : control_(control),
      view_(view),
      host_(host),
      playMode_(playMode),
      repeatMode_(repeatMode),
      random_(std::move(random)) {}

void Playlist::BuildNormalOrder() {
    const int n = control_.Count();
    lstSequence.entries.clear();
    for (int i = 0; i < n; ++i) lstSequence.entries.push_back(std::to_string(i));
    lstSequence.position = positionFor(control_.SelectedItem(), lstSequence);
}

void Playlist::BuildShuffledOrder() {
    const int n = control_.Count();
    lstSequence.entries.assign(static_cast<std::size_t>(n), "-1");
    auto random = random_ ? random_ : clockSeededRandom();
    auto draw = [&] { return common::RoundToInt32(random() * (n - 1)); };
    for (int i = 0; i < n; ++i) {
        int b = draw();
        while (lstSequence.entries[static_cast<std::size_t>(b)] != "-1") b = draw();
        lstSequence.entries[static_cast<std::size_t>(b)] = std::to_string(i);
    }
    // The current position is the selected row's number, not where that entry landed.
    lstSequence.position = positionFor(control_.SelectedItem(), lstSequence);
}

void Playlist::checkPlayMode(const char* key) {
    for (const char* mode : {"PMNormal", "PMContinuous", "PMShuffle"})
        view_.setMenuChecked(mode, std::string(mode) == key);
}

void Playlist::PBNormal() {
    playMode_ = 0;
    checkPlayMode("PMNormal");
    BuildNormalOrder();
}

void Playlist::PBCont() {
    playMode_ = 1;
    checkPlayMode("PMContinuous");
    BuildNormalOrder();
}

void Playlist::PBShuffle() {
    playMode_ = kShuffle;
    checkPlayMode("PMShuffle");
    BuildShuffledOrder();
}

void Playlist::SetRepeatMode(std::int32_t mode) {
    repeatMode_ = mode;
    const char* keys[] = {"RMNoRepeat", "RMSingleRepeat", "RMRepeatAll"};
    for (std::int32_t i = 0; i < 3; ++i) view_.setMenuChecked(keys[i], i == mode);
}

void Playlist::stepTo(int position) {
    lstSequence.position = position;
    control_.setSelectedItem(position);
    host_.PlayItem(position, false);
}

void Playlist::cmdNextClick() {
    if (!host_.IsPlaying() || lstSequence.entries.empty()) return;
    stepTo(lstSequence.position >= lstSequence.last() ? 0 : lstSequence.position + 1);
}

void Playlist::cmdPreviousClick() {
    if (!host_.IsPlaying() || lstSequence.entries.empty()) return;
    stepTo(lstSequence.position <= 0 ? lstSequence.last() : lstSequence.position - 1);
}

void Playlist::Click() {
    if (playMode_ != kShuffle) lstSequence.position = positionFor(control_.SelectedItem(), lstSequence);
}

void Playlist::DblClick() {
    const int selected = control_.SelectedItem();
    if (selected < 0) return;
    host_.PlayItem(selected, false);
    host_.HidePlaylist();
    lstSequence.position = positionFor(selected, lstSequence);
}

void Playlist::OLEDragDrop(const std::vector<std::string>& paths) {
    std::vector<std::string> accepted;
    for (const std::string& path : paths) {
        if (IsSupportedMediaFile(path)) accepted.push_back(path);
    }
    if (!accepted.empty()) host_.AddFiles(accepted, false);
}

void Playlist::EndOfItem() {
    if (host_.EngineItemsCount() <= 0) return;
    if (repeatMode_ == kSingleRepeat) {
        host_.cmdStopClick();
        host_.CMDPlayClick();
        return;
    }
    if (playMode_ == kNormal) {
        host_.cmdStopClick();
        host_.DoAfterFinishPlay();
        return;
    }
    if (lstSequence.position >= lstSequence.last()) {
        if (repeatMode_ == kNoRepeat) {
            host_.cmdStopClick();
            host_.DoAfterFinishPlay();
            return;
        }
        lstSequence.position = 0;
    } else {
        ++lstSequence.position;
    }
    // An order entry that no longer names a row leaves the selection where it was.
    if (auto k = entryIndex(lstSequence, lstSequence.position)) control_.setSelectedItem(*k);
    host_.PlayItem(control_.SelectedItem(), false);
}

void Playlist::RemoveSelected() {
    const int s = control_.SelectedItem();
    const auto at = [](auto& list, int index) { return list.begin() + index; };
    if (s >= 0 && s < static_cast<int>(lstFullPath.size())) lstFullPath.erase(at(lstFullPath, s));
    if (s >= 0 && s <= lstSequence.last()) {
        lstSequence.entries.erase(at(lstSequence.entries, s));
        // The current place stays on the entry that followed the removed one.
        if (s <= lstSequence.position) --lstSequence.position;
    }
    control_.RemoveItem(s);
    const int info = control_.SelectedItem();
    if (info >= 0 && info < static_cast<int>(lstMediaInfo.size())) lstMediaInfo.erase(at(lstMediaInfo, info));
    if (lstFullPath.empty()) {
        for (const char* key : kListCommands) view_.setMenuEnabled(key, false);
    }
}

void Playlist::RemoveAll() {
    control_.Clear();
    lstFullPath.clear();
    lstSequence = {};
    lstMediaInfo.clear();
    for (const char* key : kListCommands) view_.setMenuEnabled(key, false);
}

void Playlist::Append(const std::string& title, const QImage& picture, const std::string& path,
                      const std::string& report) {
    control_.AddItem(title, picture);
    lstFullPath.push_back(path);
    lstMediaInfo.push_back(report);
    enableListCommands();
}

void Playlist::enableListCommands() {
    for (const char* key : kListCommands) view_.setMenuEnabled(key, true);
}

}  // namespace korvel::core
