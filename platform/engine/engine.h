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
