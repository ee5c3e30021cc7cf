/*
 * Stands in for a real engine behind the EngineFactory and EngineControl interfaces. The factory
 * owns one call log and one script, and lends both by reference to the controls it creates, so it
 * must outlive them. Commands append a line of text to the log and may change the script; queries
 * read the script back and leave no log line. Nothing here advances time or ends an item by
 * itself: a test does that by writing to the script between calls.
 */
#pragma once
// A scripted engine for tests: it records every call and plays by a script of states and times
// that the test sets; failures are injected by refusing to create controls.

#include "platform/engine/engine.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string_view>

namespace korvel::engine {

// Written from both sides: the test sets it up, and the control updates state, time and chosen
// tracks as commands arrive.
struct FakeEngineScript {
    EngineState state = EngineState::Idle;
    double timeMs = 0;
    double lengthMs = 0;
    // The tracks the item offers and the ones chosen; a test that changes them bumps the version,
    // as the engine would.
    std::vector<EngineTrack> audio;
    std::vector<EngineTrack> subtitles;
    int audioTrack = kNoTrack;
    int subtitleTrack = kNoTrack;
    unsigned tracksVersion = 0;
    // The subtitle files given, in order; false refuses them.
    std::vector<std::string> subtitleFiles;
    bool takeSubtitleFiles = true;
};

class FakeEngineControl : public EngineControl {
public:
    explicit FakeEngineControl(std::vector<std::string>& log, FakeEngineScript& script)
        : log_(log), script_(script) {}

    void setVisible(bool v) override { note("visible", v); }
    void setAutoPlay(bool v) override { note("autoplay", v); }
    void move(int l, int t, int w, int h) override {
        log_.push_back("move " + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(w) +
                       "," + std::to_string(h));
    }
    int playlistAdd(const std::string& location, const std::string&,
                    const std::vector<std::string>& options) override {
        log_.push_back("add " + location);
        items_ = 1;
        // Must come before the option loop, which may move the time again.
        script_.timeMs = 0;  // a fresh item starts at its beginning, or where its option says
        script_.state = EngineState::Idle;
        lastOptions = options;
        constexpr std::string_view kStart = ":start-time=";
        for (const std::string& option : options)
            if (option.starts_with(kStart)) {
                double seconds = 0;
                // ":start-time=12.5" leaves "12.5" to parse, giving 12500 ms. Text that is not a
                // number leaves seconds at 0, so the item starts at its beginning. If the option
                // appears twice, the later one wins.
                std::from_chars(option.data() + kStart.size(), option.data() + option.size(), seconds);
                script_.timeMs = seconds * 1000.0;
            }
        return 0;
    }
    void playlistPlay() override {
        log_.push_back("play");
        // Without an added item the call is logged but the state stays as it was.
        if (items_ > 0) script_.state = EngineState::Playing;
    }
    void playlistTogglePause() override {
        log_.push_back("togglePause");
        if (script_.state == EngineState::Playing) script_.state = EngineState::Paused;
        else if (items_ > 0) script_.state = EngineState::Playing;
    }
    void playlistStop() override {
        log_.push_back("stop");
        // The item count is kept, so a later play or toggle starts the same item again from time
        // 0.
        script_.state = EngineState::Stopped;
        script_.timeMs = 0;
    }
    int playlistItemsCount() const override { return items_; }
    EngineState inputState() const override { return script_.state; }
    double inputPosition() const override {
        // 1500 ms of 6000 ms gives 0.25. An unknown length of 0 gives 0 instead of a division by
        // zero, and a time past the end gives 1.
        return script_.lengthMs > 0 ? std::clamp(script_.timeMs / script_.lengthMs, 0.0, 1.0) : 0.0;
    }
    void setInputPosition(double p) override {
        // std::to_string writes six decimals, so 0.25 is logged as "position 0.250000"; the rate
        // is logged the same way.
        log_.push_back("position " + std::to_string(p));
        script_.timeMs = p * script_.lengthMs;
    }
    double inputTime() const override { return script_.timeMs; }
    double inputLength() const override { return script_.lengthMs; }
    void setInputRate(double r) override { log_.push_back("rate " + std::to_string(r)); }
    void setAudioVolume(int v) override { log_.push_back("volume " + std::to_string(v)); }
    void audioToggleMute() override { log_.push_back("toggleMute"); }
    void setVideoFullscreen(bool on) override { note("fullscreen", on); }
    void videoToggleFullscreen() override { log_.push_back("toggleFullscreen"); }
    // Writes "snapshot<n>.png" into the folder, as long as the script says a picture is shown.
    std::optional<std::string> takeSnapshot(const std::string& folder) override {
        log_.push_back("snapshot " + folder);
        if (script_.state != EngineState::Playing && script_.state != EngineState::Paused) return std::nullopt;
        // The number goes up before the file is opened, so a failed write still uses one up; the
        // first name is snapshot1.png.
        const std::string file = folder + "/snapshot" + std::to_string(++snapshots_) + ".png";
        // Opening creates an empty file, and the temporary stream closes it before the name is
        // returned.
        if (!std::ofstream(file, std::ios::binary)) return std::nullopt;
        return file;
    }

    std::vector<EngineTrack> audioTracks() const override { return script_.audio; }
    int audioTrack() const override { return script_.audioTrack; }
    bool setAudioTrack(int id) override { return choose(script_.audio, script_.audioTrack, id, "audio "); }
    std::vector<EngineTrack> subtitleTracks() const override { return script_.subtitles; }
    int subtitleTrack() const override { return script_.subtitleTrack; }
    bool setSubtitleTrack(int id) override {
        // Switching subtitles off skips the lookup in choose, which accepts only ids found in the
        // track list.
        if (id != kNoTrack) return choose(script_.subtitles, script_.subtitleTrack, id, "subtitle ");
        log_.push_back("subtitle off");
        script_.subtitleTrack = kNoTrack;
        ++script_.tracksVersion;
        return true;
    }
    bool addSubtitleFile(const std::string& path) override {
        log_.push_back("subtitle file " + path);
        if (!script_.takeSubtitleFiles) return false;
        script_.subtitleFiles.push_back(path);
        return true;
    }
    unsigned tracksVersion() const override { return script_.tracksVersion; }

    std::vector<std::string> lastOptions;

private:
    // Logs the request first, so refused ids show up too. An unknown id returns false and leaves
    // both the choice and the version untouched.
    bool choose(const std::vector<EngineTrack>& tracks, int& current, int id, const std::string& what) {
        log_.push_back(what + std::to_string(id));
        if (std::none_of(tracks.begin(), tracks.end(), [&](const EngineTrack& t) { return t.id == id; })) return false;
        current = id;
        ++script_.tracksVersion;
        return true;
    }
    void note(const char* what, bool v) { log_.push_back(std::string(what) + (v ? " on" : " off")); }
    std::vector<std::string>& log_;
    FakeEngineScript& script_;
    // Belongs to this control, unlike the script: a second control from the same engine starts
    // with no item but sees the state the first one left.
    int items_ = 0;
    int snapshots_ = 0;
};

class FakeEngine : public EngineFactory {
public:
    std::unique_ptr<EngineControl> create(std::uintptr_t nativeWindow,
                                          const std::vector<std::string>& options) override {
        log.push_back("create " + std::to_string(nativeWindow));
        // The attempt is already logged here, but the count and the stored options change only on
        // success.
        if (refuseCreate) return nullptr;
        ++created;
        createdWithOptions = options;
        return std::make_unique<FakeEngineControl>(log, script);
    }

    std::vector<std::string> log;
    FakeEngineScript script;
    std::vector<std::string> createdWithOptions;
    bool refuseCreate = false;
    int created = 0;
};

}  // namespace korvel::engine
