#pragma once
// Fakes of the player's window, hand-over channel and adding path.

#include "player/core/main_view.h"
#include "player/core/media_prober.h"
#include "player/core/playlist_control.h"
#include "player/core/single_instance.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korvel::test {

struct FakeView : core::MainView {
    core::ScreenMetrics metrics{15, 15, 1920, 1080};
    std::pair<int, int> size{0, 0}, minimum{0, 0};
    core::PointTwips position;
    bool maximized = false, topmost = false;
    std::string caption;
    int flashes = 0;

    core::ScreenMetrics screen() const override { return metrics; }
    void setWindowSizeTwips(int w, int h) override { size = {w, h}; }
    void setMinimumSizeTwips(int w, int h) override { minimum = {w, h}; }
    void setWindowPositionTwips(int l, int t) override { position = {double(l), double(t)}; }
    core::PointTwips windowPositionTwips() const override { return position; }
    bool isMaximized() const override { return maximized; }
    void setCaption(const std::string& text) override { caption = text; }
    void setTopmost(bool on) override { topmost = on; }
    void flashCaption() override { ++flashes; }
    std::map<std::string, bool> menuEnabled, menuChecked;
    std::map<int, int> buttons;
    int repaints = 0;
    std::uintptr_t videoHandle = 77;
    bool videoFullScreen = false;
    std::string rateLabel, timeLabel;
    bool rateVisible = false;
    int barWidth = 200, progressWidth = -1, sliderWidth = 110, knobLeft = -1;

    void setMenuEnabled(const std::string& key, bool on) override { menuEnabled[key] = on; }
    void setMenuChecked(const std::string& key, bool on) override { menuChecked[key] = on; }
    void setButtonState(int index, int state) override { buttons[index] = state; }
    void repaintChrome() override { ++repaints; }
    std::uintptr_t videoWindow() override { return videoHandle; }
    void setVideoFullScreen(bool on) override { videoFullScreen = on; }
    bool playlistShown = true;
    void showPlaylist(bool visible) override { playlistShown = visible; }
    void setRateLabel(const std::string& text, bool visible) override {
        rateLabel = text;
        rateVisible = visible;
    }
    void setTimeLabel(const std::string& text) override { timeLabel = text; }
    std::vector<std::string> statusTexts;
    void setStatusText(const std::string& text) override { statusTexts.push_back(text); }
    int progressBarWidth() const override { return barWidth; }
    void setProgressWidth(int pixels) override { progressWidth = pixels; }
    int volumeSliderInnerWidth() const override { return sliderWidth; }
    void setVolumeKnobLeft(int pixels) override { knobLeft = pixels; }

    std::vector<std::string> dialogAnswer;
    std::vector<std::string> dialogFolders;  // the folder each dialog opened in
    std::vector<std::string> showOpenDialog(const std::string&, const std::string&,
                                            const std::string& folder) override {
        dialogFolders.push_back(folder);
        return dialogAnswer;
    }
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

// Probes fail for paths holding "bad" and succeed for the rest.
struct FakeProber : core::MediaProber {
    std::vector<std::string> probed;
    std::function<void()> whileProbing;  // what the user does while the tool runs
    core::ProbeOutcome Probe(const std::string& path) override {
        probed.push_back(path);
        if (whileProbing) whileProbing();
        const bool ok = path.find("bad") == std::string::npos;
        return {ok, ok ? "report of " + path : "", QImage(), ok ? "" : "Unsupported file format or the file is corrupted."};
    }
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
