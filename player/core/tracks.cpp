/*
 * Keeps a copy of the engine's track lists and feeds the menus and listeners from it. Selections,
 * loads and timer ticks all come together in read(), which checks on a loading file, looks at the
 * engine's change count, puts the user's choice back and announces only a real difference. A
 * choice goes to the engine first and is remembered only when accepted. StartEntry must run for a
 * new entry, because it clears the choice and the pending file of the one before.
 */
#include "player/core/tracks.h"

#include "player/core/media_files.h"
#include "player/core/subtitle_files.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace korvel::core {

namespace {

constexpr const char* kNoAudio = "<No audio tracks>";

std::vector<TrackItem> items(const std::vector<engine::EngineTrack>& tracks) {
    std::vector<TrackItem> out;
    // An unnamed track is numbered by its place in the list, not by its id: out.size() is still 0
    // for the first, which becomes "Track 1".
    for (const engine::EngineTrack& track : tracks)
        out.push_back({track.id, track.name.empty() ? "Track " + std::to_string(out.size() + 1) : track.name});
    return out;
}

int indexOf(const std::vector<TrackItem>& tracks, int id) {
    const auto found = std::find_if(tracks.begin(), tracks.end(), [&](const TrackItem& t) { return t.id == id; });
    return found == tracks.end() ? -1 : static_cast<int>(found - tracks.begin());
}

std::string subtitleKey(int k) { return "SubtitleTrack" + std::to_string(k); }
std::string audioKey(int k) { return "AudioTrack" + std::to_string(k); }

}  // namespace

// Filling the menus here gives them a defined state before any engine is read: "Off" checked and
// the audio placeholder shown.
Tracks::Tracks(Transport& transport, CommandStates& commands, PlayerEvents& events, common::MessagePort& messages,
               sys::Clock& clock)
    : transport_(transport), commands_(commands), events_(events), messages_(messages), clock_(clock) {
    events_.subscribe(*this);
    showMenus();
}

Tracks::~Tracks() {
    // Both the subscription and the timer's callback refer to this object, so both must end with
    // it.
    events_.unsubscribe(*this);
    if (watch_) clock_.stopTimer(watch_);
}

void Tracks::playbackStateChanged() {
    // The watch rests while nothing is held that could change.
    const bool held = transport_.IsPlaying() || (transport_.IsPaused() && !transport_.IsStopped());
    // watch_ is 0 while no timer runs, so repeated state changes neither start a second timer nor
    // stop one twice.
    if (held && !watch_) {
        watch_ = clock_.startTimer(kTrackWatchMs, [this] { Refresh(); });
    } else if (!held && watch_) {
        clock_.stopTimer(std::exchange(watch_, 0));
    }
    // Read on every state change, because after a stop no further tick would bring the lists up to
    // date.
    Refresh();
}

void Tracks::StartEntry(const std::string& path) {
    chosenAudio_.reset();
    chosenSubtitle_.reset();
    loading_.reset();
    readFrom_ = nullptr;
    if (engine::EngineControl* engine = transport_.VLCPlayer())
        for (const std::string& file : SidecarSubtitles(path)) engine->addSubtitleFile(file);
    read(true);
}

void Tracks::SelectSubtitle(int index) {
    engine::EngineControl* engine = transport_.VLCPlayer();
    // Index 0 is "Off", so size() itself is still valid: with two tracks 0, 1 and 2 are taken.
    if (!engine || index < 0 || index > static_cast<int>(subtitles_.size())) return;
    const int id = index == 0 ? engine::kNoTrack : subtitles_[static_cast<std::size_t>(index - 1)].id;
    if (!engine->setSubtitleTrack(id)) return;
    chosenSubtitle_ = id;
    // Reads whatever the change count says, so the new selection shows even if the count did not
    // move.
    read(true);
}

void Tracks::SelectAudio(int index) {
    engine::EngineControl* engine = transport_.VLCPlayer();
    if (!engine || index < 0 || index >= static_cast<int>(audio_.size())) return;
    const int id = audio_[static_cast<std::size_t>(index)].id;
    if (!engine->setAudioTrack(id)) return;
    chosenAudio_ = id;
    read(true);
}

void Tracks::CycleSubtitles() {
    Refresh();
    // The stored index is -1 for off and the menu index is one higher, so the next one is + 2.
    // With two tracks, -1 gives 1 (the first), 0 gives 2, and 1 gives 3 % 3 = 0, off again.
    if (subtitles_.empty()) return;
    // Off is index 0 of the menu, the tracks follow it.
    SelectSubtitle((subtitleIndex_ + 2) % (static_cast<int>(subtitles_.size()) + 1));
}

void Tracks::CycleAudio() {
    Refresh();
    if (audio_.size() < 2) return;
    // With no track selected, -1 + 1 gives the first; with three tracks, index 2 wraps to 0.
    SelectAudio((audioIndex_ + 1) % static_cast<int>(audio_.size()));
}

void Tracks::LoadSubtitleFile(const std::string& path) {
    engine::EngineControl* engine = transport_.VLCPlayer();
    const std::string name = FileNameOfPath(path);
    if (!engine || !transport_.HoldsMedia() || transport_.IsStopped())
        return failed("A subtitle file can be loaded while a file plays.");
    std::error_code error;
    if (!path.starts_with('/') || !std::filesystem::is_regular_file(path, error))
        return failed("The subtitle file was not found: " + path);
    // The ids are collected from a fresh list and before the file is added; otherwise a track that
    // was already there could be taken for the file's.
    Refresh();
    std::set<int> before;
    for (const TrackItem& track : subtitles_) before.insert(track.id);
    if (!engine->addSubtitleFile(path)) return failed("The subtitle file could not be loaded: " + name);
    // Only one file is watched at a time: a second load replaces the first with its own time
    // limit.
    loading_ = Loading{path, std::move(before), clock_.nowMs() + kSubtitleLoadLimitMs};
    read(true);
}

void Tracks::Refresh() { read(false); }

void Tracks::read(bool always) {
    engine::EngineControl* engine = transport_.VLCPlayer();
    // Comes before the early return below, since the time limit must run out even when the engine
    // reports no change.
    if (engine && loading_) watchLoading(*engine);
    // The count is taken before the lists, so a change arriving during the read leaves an older
    // count behind and the next tick reads again.
    const unsigned version = engine ? engine->tracksVersion() : 0;
    if (!always && engine == readFrom_ && version == readVersion_) return;
    readFrom_ = engine;
    readVersion_ = version;
    // Done before the lists and indexes are fetched, so that they are read after the choice was
    // put back.
    if (engine) holdChoice(*engine);
    std::vector<TrackItem> audio = engine ? items(engine->audioTracks()) : std::vector<TrackItem>{};
    std::vector<TrackItem> subtitles = engine ? items(engine->subtitleTracks()) : std::vector<TrackItem>{};
    const int audioIndex = engine ? indexOf(audio, engine->audioTrack()) : -1;
    const int subtitleIndex = engine ? indexOf(subtitles, engine->subtitleTrack()) : -1;
    if (audio == audio_ && subtitles == subtitles_ && audioIndex == audioIndex_ && subtitleIndex == subtitleIndex_)
        return;
    audio_ = std::move(audio);
    subtitles_ = std::move(subtitles);
    audioIndex_ = audioIndex;
    subtitleIndex_ = subtitleIndex;
    showMenus();
    events_.announce(&PlayerListener::tracksChanged);
}

void Tracks::holdChoice(engine::EngineControl& engine) {
    const auto offered = [](const std::vector<engine::EngineTrack>& tracks, int id) {
        return std::any_of(tracks.begin(), tracks.end(), [&](const engine::EngineTrack& t) { return t.id == id; });
    };
    if (chosenAudio_ && engine.audioTrack() != *chosenAudio_ && offered(engine.audioTracks(), *chosenAudio_))
        engine.setAudioTrack(*chosenAudio_);
    // A track is put back only once the engine lists it; until then the choice is kept and tried
    // at a later read. Off needs no such wait, as it is not in the list.
    if (chosenSubtitle_ && engine.subtitleTrack() != *chosenSubtitle_ &&
        (*chosenSubtitle_ == engine::kNoTrack || offered(engine.subtitleTracks(), *chosenSubtitle_)))
        engine.setSubtitleTrack(*chosenSubtitle_);
}

void Tracks::watchLoading(engine::EngineControl& engine) {
    for (const engine::EngineTrack& track : engine.subtitleTracks()) {
        if (loading_->before.count(track.id)) continue;
        // The file's first track is shown, and holds as the user's choice.
        loading_.reset();
        // A track the engine refuses leaves the earlier choice in force.
        if (engine.setSubtitleTrack(track.id)) chosenSubtitle_ = track.id;
        return;
    }
    // Before the deadline an absent track only means the engine is still reading; the next tick
    // looks again.
    if (clock_.nowMs() < loading_->deadlineMs) return;
    const std::string name = FileNameOfPath(loading_->path);
    failed("No subtitles could be read from " + name + ".");
}

void Tracks::failed(const std::string& text) {
    // Cleared first: the box lets the ticks run on meanwhile.
    loading_.reset();
    messages_.showMessage(text, common::MessageIcon::Exclamation, "Korvel");
}

void Tracks::showMenus() {
    commands_.setCaption(subtitleKey(0), "Off");
    commands_.setChecked(subtitleKey(0), subtitleIndex_ < 0);
    // Item k shows the track at k - 1, as item 0 is "Off". Items past the end of the list are
    // hidden and emptied, so no caption of an earlier entry stays behind.
    for (int k = 1; k <= kTrackMenuSlots; ++k) {
        const bool shown = k <= static_cast<int>(subtitles_.size());
        commands_.setVisible(subtitleKey(k), shown);
        commands_.setCaption(subtitleKey(k), shown ? subtitles_[static_cast<std::size_t>(k - 1)].caption : "");
        commands_.setChecked(subtitleKey(k), subtitleIndex_ == k - 1);
    }
    commands_.setEnabled(audioKey(0), !audio_.empty());
    // Audio has no "Off", so item k is the track at k. Item 0 stays visible without tracks,
    // disabled, to carry the placeholder text.
    for (int k = 0; k < kTrackMenuSlots; ++k) {
        const bool shown = k < static_cast<int>(audio_.size());
        commands_.setVisible(audioKey(k), shown || k == 0);
        commands_.setCaption(audioKey(k), shown ? audio_[static_cast<std::size_t>(k)].caption : k == 0 ? kNoAudio : "");
        commands_.setChecked(audioKey(k), audioIndex_ == k);
    }
}

}  // namespace korvel::core
