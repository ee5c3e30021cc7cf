#pragma once
// The audio and subtitle tracks of the playing entry: the lists the engine offers, the one
// chosen of each, the subtitle files that go with a video, and the menu items that show them
// ("SubtitleTrack0" is "Off", "SubtitleTrack<k>" the k-th subtitle track, "AudioTrack<k>" the
// audio track at k). A choice holds for the entry (through pause, seek and the engine opening
// the entry again) and starts afresh with the next entry. Changes are announced (tracksChanged).

#include "platform/engine/engine.h"
#include "platform/system/clock.h"
#include "player/common/message_port.h"
#include "player/core/command_states.h"
#include "player/core/events.h"
#include "player/core/transport.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace korvel::core {

struct TrackItem {
    int id = engine::kNoTrack;  // the engine's
    std::string caption;
    friend bool operator==(const TrackItem&, const TrackItem&) = default;
};

// The numbered menu items each list fills; tracks beyond are reached by the cycling keys and the
// popups.
inline constexpr int kTrackMenuSlots = 16;
// How long a subtitle file loaded by hand may take to show its tracks before it is reported.
inline constexpr int kSubtitleLoadLimitMs = 5000;
// The engine reports track changes on its own threads and only counts them; the count is read on
// this thread this often while an entry is playing or paused.
inline constexpr int kTrackWatchMs = 250;

class Tracks : private PlayerListener {
public:
    Tracks(Transport& transport, CommandStates& commands, PlayerEvents& events, common::MessagePort& messages,
           sys::Clock& clock);
    ~Tracks() override;

    // A new engine control for an entry, before it is given the entry: the choice starts afresh,
    // and the subtitle files beside path (none for "") go with it.
    void StartEntry(const std::string& path);

    // 0 turns subtitles off, k shows the k-th subtitle track.
    void SelectSubtitle(int index);
    // The audio track at index.
    void SelectAudio(int index);
    // Off, the first track, the next ... the last, off again.
    void CycleSubtitles();
    // The next audio track, after the last the first.
    void CycleAudio();
    // A subtitle file for the playing entry, shown once the engine has read it; a message when it
    // cannot be taken, or when no track came of it in time.
    void LoadSubtitleFile(const std::string& path);

    // Reads the engine's tracks again when it reports a change (and checks on a loading file).
    void Refresh();

    const std::vector<TrackItem>& audio() const { return audio_; }
    const std::vector<TrackItem>& subtitles() const { return subtitles_; }
    // Indexes into the lists; -1 for no audio track, or subtitles off.
    int audioIndex() const { return audioIndex_; }
    int subtitleIndex() const { return subtitleIndex_; }

private:
    void playbackStateChanged() override;
    void read(bool always);
    // The chosen track put back where the engine lost it (it opened the entry again).
    void holdChoice(engine::EngineControl& engine);
    void watchLoading(engine::EngineControl& engine);
    void showMenus();
    void failed(const std::string& text);

    Transport& transport_;
    CommandStates& commands_;
    PlayerEvents& events_;
    common::MessagePort& messages_;
    sys::Clock& clock_;
    std::vector<TrackItem> audio_;
    std::vector<TrackItem> subtitles_;
    int audioIndex_ = -1;
    int subtitleIndex_ = -1;
    // What the user chose for this entry, by the engine's id (kNoTrack: subtitles off).
    std::optional<int> chosenAudio_;
    std::optional<int> chosenSubtitle_;
    // The engine and its change count when the lists were read.
    const engine::EngineControl* readFrom_ = nullptr;
    unsigned readVersion_ = 0;
    // A subtitle file being read: the subtitle tracks there were before, and when to give up.
    struct Loading {
        std::string path;
        std::set<int> before;
        std::int64_t deadlineMs = 0;
    };
    std::optional<Loading> loading_;
    sys::Clock::TimerId watch_ = 0;
};

}  // namespace korvel::core
