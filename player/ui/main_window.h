#pragma once
// The main window: a frameless window drawn from the skin (title bar, borders, menu strip, the
// bottom panel and its buttons, progress bar and volume slider) around the client area with the
// video and the playlist. Its drawn buttons run the player's commands; it moves by its title bar
// and resizes by its right and bottom edges; it repaints from the player's events and runs the
// shutdown sequence when it closes.

#include "player/core/chrome_buttons.h"
#include "player/core/events.h"
#include "player/core/window_view.h"
#include "player/ui/chrome_mouse.h"
#include "player/ui/dock_layout.h"
#include "player/ui/skin_images.h"
#include "player/ui/window_placement.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;

namespace korvel::core {
class PlayerView;
}
namespace korvel::engine {
class FrameSink;
}
namespace korvel::playlist_control {
class FancyList;
}

namespace korvel::ui {

class AudioLogo;
class ChromeButtonFocus;
class VideoPane;
class ClientLayout;
class FivePaneSplitter;
class PreviewPopup;
class ProgressBar;
class VolumeSlider;

class MainWindow : public QWidget, public core::WindowView, public core::DialogView, private core::PlayerListener {
    Q_OBJECT
public:
    // skin: the pictures read at start-up; they outlive the window.
    explicit MainWindow(const SkinImages& skin, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Runs once, when the window closes (by the user, the desktop session or a signal).
    std::function<void()> onUnload;
    // Connects the controls to the player's commands and listens to its events.
    void attach(core::PlayerView& player);
    // Stops listening; before the player goes.
    void detach();

    playlist_control::FancyList& playlist() { return *FancyList1_; }

    core::ScreenMetrics screen() const override;
    void setWindowSizeTwips(int width, int height) override;
    void setMinimumSizeTwips(int width, int height) override;
    void setWindowPositionTwips(int left, int top) override;
    core::PointTwips windowPositionTwips() const override;
    bool isMaximized() const override { return QWidget::isMaximized() || ownMaximized_; }
    void setTopmost(bool on) override;
    void flashCaption() override;
    std::uintptr_t videoWindow() override;
    std::vector<std::string> showOpenDialog(const std::string& title, const std::string& filter,
                                            const std::string& initialFolder) override;
    std::string showSaveDialog(const std::string& title, const std::string& filter,
                               const std::string& initialFolder) override;
    void showAbout() override;

    QFrame* videoFrame() const;
    // Where the video is painted when there is no native window to give the engine.
    engine::FrameSink& frameSink();
    // The video's native window was made anew (the one given out before is gone).
    std::function<void(std::uintptr_t)> onVideoWindowChanged;
    // The menu bar, placed on the menu strip.
    void setMenuStrip(QWidget* bar);
    // The chrome's pieces and rectangles at the window's current size, and its buttons' faces.
    const chrome::ChromeMouse& chrome() const { return mouse_; }
    // A drawn button's stand-in for the keyboard and assistive technology; none for the title
    // bar and the icon.
    ChromeButtonFocus* buttonFocus(core::ChromeButton button) const;
    ProgressBar* progressBar() const { return progress_; }
    VolumeSlider* volumeSlider() const { return volume_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The chrome: the outcome of a mouse event carried out.
    void apply(const chrome::Outcome& outcome);
    void repaintPieces(const std::vector<int>& indexes);
    void refreshButton(int index);
    void BeginWindowDrag();
    bool beginSystemResize(unsigned edges);
    void layOutChrome();
    // The client area and the labels, in the rectangles the chrome leaves for them.
    void layOutClientArea();
    WindowState layoutState() const;
    void setVideoFullScreen(bool on);
    // Tab order, names and keys of the drawn buttons; a key on a button acts as the mouse would.
    void makeButtonsFocusable();
    void keyDown(core::ChromeButton button);
    void keyUp(core::ChromeButton button, bool click);
    // Whether the video area shows how to begin: nothing listed, nothing playing.
    bool showsEmptyHint() const;

    // core::PlayerListener: what the player announces, shown.
    void buttonChanged(core::ChromeButton button) override;
    void captionChanged() override;
    void progressChanged() override;
    void rateLabelChanged() override;
    void statusChanged() override;
    void showStatus();
    void commandChanged(std::string_view key) override;
    void showCancelAdding();
    void volumeChanged() override;
    void fullScreenChanged() override;
    void playlistShownChanged() override;
    // The list's length and the playback state decide whether the empty hint shows.
    void entryAdded(int) override { emptyHintMayChange(); }
    void entriesCleared() override { emptyHintMayChange(); }
    void entryRemoved(core::EntryId, int) override { emptyHintMayChange(); }
    void playbackStateChanged() override { emptyHintMayChange(); }
    void emptyHintMayChange();
    void settingsApplied() override { playlistShownChanged(); }
    void previewChanged() override;

    ScaledSkin skin_;
    chrome::ChromeMouse mouse_;
    // A press on the surface that no drag took: its release is a click.
    bool clickPending_ = false;
    // Moving the window ourselves where the window system does not: the pointer's offset from
    // the window's corner.
    std::optional<QPoint> ownMove_;

    QLabel* lblCaption_;
    FivePaneSplitter* SSSplitMain_;
    playlist_control::FancyList* FancyList1_;
    VideoPane* fraVideo_;
    AudioLogo* VLCAudioLogo_;
    ProgressBar* progress_;
    QLabel* lblTimeElapsed_;
    QLabel* lblRate_;
    QLabel* status_;
    QLabel* cancelAdding_;  // ends the adding of the files still queued
    QLabel* lblVolume_;
    VolumeSlider* volume_;
    std::array<ChromeButtonFocus*, core::kChromeButtonCount> buttonFocus_{};
    std::unique_ptr<ClientLayout> layout_;
    // The window's position is its frame's top-left (what the user sees move), both when it is
    // placed and when it is read back; its size is the inner area's. Frameless, the two agree
    // unless a window manager frames the window anyway.
    QPoint framePositionPx() const;
    QPoint placedPx() const;
    void placeFrame();
    void moveFrameTo(QPoint topLeft);
    void keepPendingPlacement();
    void askForFramePosition();
    void confirmPlacement();

    WindowPlacement placement_;
    QPointer<QObject> exposureWatch_;
    QWidget* menuStrip_ = nullptr;
    void placeMenuStrip();
    bool videoFullScreen_ = false;
    bool topmost_ = false;  // kept above the other windows
    // Maximized by the window itself, where no window manager would: the place it came from.
    void maximizeWindow();
    void restoreWindow();
    bool ownMaximized_ = false;
    QRect normalBeforeMaximize_;
    core::PlayerView* player_ = nullptr;
    bool unloaded_ = false;
    PreviewPopup* preview_;
    // Since when the preview waits for the picture of its moment (for the log).
    QElapsedTimer previewWait_;
    long long previewWaitSlot_ = -1;
};

}  // namespace korvel::ui
