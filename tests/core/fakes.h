#pragma once
// Fakes of the player's window, hand-over channel and adding path.

#include "player/core/events.h"
#include "player/core/frame_previewer.h"
#include "player/core/window_view.h"
#include "player/core/media_prober.h"
#include "player/core/playlist_control.h"
#include "player/core/single_instance.h"

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvel::test {

struct FakeView : core::WindowView, core::DialogView {
    core::ScreenMetrics metrics{15, 15, 1920, 1080};
    std::pair<int, int> size{0, 0}, minimum{0, 0};
    core::PointTwips position;
    bool maximized = false, topmost = false;
    int flashes = 0;
    std::uintptr_t videoHandle = 77;

    core::ScreenMetrics screen() const override { return metrics; }
    void setWindowSizeTwips(int w, int h) override { size = {w, h}; }
    void setMinimumSizeTwips(int w, int h) override { minimum = {w, h}; }
    void setWindowPositionTwips(int l, int t) override { position = {double(l), double(t)}; }
    core::PointTwips windowPositionTwips() const override { return position; }
    bool isMaximized() const override { return maximized; }
    void setTopmost(bool on) override { topmost = on; }
    void flashCaption() override { ++flashes; }
    std::uintptr_t videoWindow() override { return videoHandle; }

    int abouts = 0;
    bool topmostDuringAbout = false;
    void showAbout() override {
        ++abouts;
        topmostDuringAbout = topmost;
    }

    std::vector<std::string> dialogAnswer;
    std::vector<std::string> dialogFolders;  // the folder each dialog opened in
    std::vector<std::string> showOpenDialog(const std::string&, const std::string&,
                                            const std::string& folder) override {
        dialogFolders.push_back(folder);
        return dialogAnswer;
    }
    std::string saveAnswer;
    std::string showSaveDialog(const std::string&, const std::string&, const std::string&) override {
        return saveAnswer;
    }
};

// Records what the player announces, in order, by name.
struct EventLog : core::PlayerListener {
    std::vector<std::string> seen;
    int count(const std::string& name) const {
        return static_cast<int>(std::count(seen.begin(), seen.end(), name));
    }
    void entryAdded(int row) override { seen.push_back("added " + std::to_string(row)); }
    void entryRemoved(core::EntryId id, int row) override {
        seen.push_back("removed " + std::to_string(id) + "@" + std::to_string(row));
    }
    void entriesCleared() override { seen.push_back("cleared"); }
    void currentEntryChanged() override { seen.push_back("current"); }
    void playbackStateChanged() override { seen.push_back("state"); }
    void positionJumped(double ms) override { seen.push_back("jumped " + std::to_string(static_cast<long>(ms))); }
    void volumeChanged() override { seen.push_back("volume"); }
    void rateChanged() override { seen.push_back("rate"); }
    void modesChanged() override { seen.push_back("modes"); }
    void captionChanged() override { seen.push_back("caption"); }
    void playlistShownChanged() override { seen.push_back("playlist"); }
    void fullScreenChanged() override { seen.push_back("fullscreen"); }
    void statusChanged() override { seen.push_back("status"); }
};

// Keeps the list control's rules: selection writes outside the rows are ignored, and removing
// a row moves the selection to the row that takes its place.
struct FakeControl : core::PlaylistControl {
    std::vector<std::string> rows;
    int selected = -1;
    int imageWidth = 0, imageHeight = 0, itemHeight = 0;
    int Count() const override { return static_cast<int>(rows.size()); }
    int SelectedItem() const override { return selected; }
    void setSelectedItem(int i) override {
        if (i >= 0 && i < Count()) selected = i;
    }
    std::string SelectedText() const override { return selected >= 0 && selected < Count() ? rows[selected] : ""; }
    void AddItem(const std::string& title, const QImage&) override { rows.push_back(title); }
    void RemoveItem(int i) override {
        if (i < 0 || i >= Count()) return;
        rows.erase(rows.begin() + i);
        if (!rows.empty() && i < Count()) selected = i;
    }
    void Clear() override {
        rows.clear();
        selected = -1;
    }
    void setImageSize(int w, int h) override {
        imageWidth = w;
        imageHeight = h;
    }
    void setItemHeight(int h) override { itemHeight = h; }
};

// Probes fail for paths holding "bad" and succeed for the rest. They answer at once, or, with
// hold set, when the test releases them (in any order it likes).
struct FakeProber : core::MediaProber {
    std::vector<std::string> probed;
    std::function<void()> whileProbing;  // what the user does while the tool runs
    bool hold = false;
    std::vector<std::pair<std::string, Done>> held;
    int cancels = 0;

    std::string note;  // a message every probe has for the user
    std::map<std::string, std::string> reports;  // a path's own media information

    core::ProbeOutcome outcomeFor(const std::string& path) const {
        const bool ok = path.find("bad") == std::string::npos;
        const auto own = reports.find(path);
        const std::string report = own != reports.end() ? own->second : "report of " + path;
        core::ProbeOutcome outcome{ok, ok ? report : "", QImage(),
                                   ok ? "" : "Unsupported file format or the file is corrupted.", {}};
        if (!note.empty()) outcome.notes.push_back({note + " " + path, common::MessageIcon::Exclamation, "Korvel"});
        return outcome;
    }
    void Start(const std::string& path, Done done) override {
        if (path.find("unstartable") != std::string::npos) throw std::runtime_error("no worker could be started");
        probed.push_back(path);
        if (hold) {
            held.emplace_back(path, std::move(done));
            return;
        }
        if (whileProbing) whileProbing();
        done(outcomeFor(path));
    }
    void CancelAll() override {
        ++cancels;
        held.clear();
    }
    // Answers the held probe number i (in the order they started).
    void release(std::size_t i) {
        auto [path, done] = std::move(held.at(i));
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
        done(outcomeFor(path));
    }
    void releaseAll() {
        while (!held.empty()) release(0);
    }
};

// Keeps the progress bar's requests for pictures; the test answers them (in any order).
struct FakePreviewer : core::FramePreviewer {
    std::vector<std::pair<std::string, long long>> requests;
    std::vector<Done> answers;  // one per request, in order
    int cancels = 0;
    void Request(const std::string& path, long long timeMs, Done done) override {
        requests.emplace_back(path, timeMs);
        answers.push_back(std::move(done));
    }
    void Cancel() override { ++cancels; }
};

// Other players are windows of this table: handle → the answer its owner gives to set-text.
struct FakeChannel : core::InstanceChannel {
    std::int32_t ownCommand = 501, ownCheck = 502;
    std::map<std::int32_t, std::intptr_t> liveWindows;
    std::vector<std::pair<std::int32_t, std::string>> sent;
    int locks = 0, unlocks = 0, clears = 0;

    std::int32_t commandBox() const override { return ownCommand; }
    std::int32_t checkBox() const override { return ownCheck; }
    bool isWindow(std::int32_t h) const override { return liveWindows.count(h) != 0; }
    std::intptr_t sendText(std::int32_t h, const std::string& text) override {
        sent.emplace_back(h, text);
        auto it = liveWindows.find(h);
        return it == liveWindows.end() ? 0 : it->second;
    }
    void clearCommandText() override { ++clears; }
    bool lock() override { ++locks; return true; }
    void unlock() override { ++unlocks; }
};

}  // namespace korvel::test
