#pragma once
// The playback engine port: the operations the player drives on an engine control. A control
// is created for each entry, drawn into a native window, and given one item with the engine
// options. The libVLC binding implements it; FakeEngine scripts it in tests.

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvel::engine {

// Engine input states, as the player reads them: below Opening+2 means still opening.
enum class EngineState : std::int32_t {
    Idle = 0, Opening = 1, Buffering = 2, Playing = 3, Paused = 4, Stopped = 5, Ended = 6, Error = 7
};

// An audio or subtitle track of the playing item, by the engine's id for it.
struct EngineTrack {
    int id = -1;
    std::string name;  // the engine's own description: title and language ("Main - [English]")
    friend bool operator==(const EngineTrack&, const EngineTrack&) = default;
};

// No subtitle shown.
inline constexpr int kNoTrack = -1;

class EngineControl {
public:
    virtual ~EngineControl() = default;
    virtual void setVisible(bool visible) = 0;
    virtual void setAutoPlay(bool autoPlay) = 0;
    virtual void move(int left, int top, int width, int height) = 0;

    // playlist: the control holds at most the one item it was given; options beginning with ":"
    // are the item's own (":start-time=SECONDS"), the rest are the control's
    virtual int playlistAdd(const std::string& location, const std::string& name,
                            const std::vector<std::string>& options) = 0;
    virtual void playlistPlay() = 0;
    virtual void playlistTogglePause() = 0;
    virtual void playlistStop() = 0;
    virtual int playlistItemsCount() const = 0;

    // input
    virtual EngineState inputState() const = 0;
    virtual double inputPosition() const = 0;  // 0..1
    virtual void setInputPosition(double position) = 0;
    virtual double inputTime() const = 0;    // milliseconds played
    virtual double inputLength() const = 0;  // milliseconds
    virtual void setInputRate(double rate) = 0;

    // audio and video
    virtual void setAudioVolume(int volume) = 0;  // 0..100
    virtual void audioToggleMute() = 0;
    virtual void setVideoFullscreen(bool on) = 0;
    virtual void videoToggleFullscreen() = 0;
    // A picture of the video as it is shown now, at the video's own size, written as PNG into
    // folder (which must exist) under a name the engine chooses from its snapshot options.
    // Returns the file written; none when there is no video to take or the file could not be
    // written.
    virtual std::optional<std::string> takeSnapshot(const std::string& folder) = 0;

    // tracks: what the playing item offers once it is open (none before); kNoTrack for none
    virtual std::vector<EngineTrack> audioTracks() const = 0;
    virtual int audioTrack() const = 0;
    virtual bool setAudioTrack(int id) = 0;
    virtual std::vector<EngineTrack> subtitleTracks() const = 0;
    virtual int subtitleTrack() const = 0;
    // kNoTrack turns subtitles off.
    virtual bool setSubtitleTrack(int id) = 0;
    // A subtitle file for the item: given before the item, it is opened with it; given while the
    // item plays, it joins it. Its tracks follow once the engine has read it (a file it cannot
    // read adds none); false when it cannot be taken at all.
    virtual bool addSubtitleFile(const std::string& path) = 0;
    // Counts changes of the track lists and of the tracks chosen, as the engine reports them
    // (on its own threads): a new count means the tracks are worth reading again.
    virtual unsigned tracksVersion() const = 0;
};

// The item option that starts playing startMs in; written with "." whatever the locale.
inline std::string StartTimeOption(double startMs) {
    char seconds[32];
    const auto end = std::to_chars(seconds, seconds + sizeof seconds, startMs / 1000.0, std::chars_format::fixed, 3).ptr;
    return ":start-time=" + std::string(seconds, end);
}

class EngineFactory {
public:
    virtual ~EngineFactory() = default;
    // nativeWindow: the window the video is drawn into (0 for none). nullptr when the engine
    // cannot be created (for example a missing plugin).
    virtual std::unique_ptr<EngineControl> create(std::uintptr_t nativeWindow,
                                                  const std::vector<std::string>& engineOptions) = 0;
};

}  // namespace korvel::engine
