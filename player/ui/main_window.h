#pragma once
// The main window, still unskinned: caption, video frame, playlist, progress bar, time and rate
// labels and the transport buttons. It runs the player's commands on clicks and keys, repaints
// from the player's events, and runs the shutdown sequence when it closes.

#include "player/core/chrome_buttons.h"
#include "player/core/events.h"
#include "player/core/window_view.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

class QFrame;
class QLabel;
class QSplitter;
class QToolButton;

namespace korvel::core {
class Player;
}
namespace korvel::playlist_control {
class FancyList;
}

namespace korvel::ui {

class ProgressBar;
class VolumeSlider;

class MainWindow : public QWidget, public core::WindowView, public core::DialogView, private core::PlayerListener {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Runs once, when the window closes (by the user, the desktop session or a signal).
    std::function<void()> onUnload;
    // Connects the controls to the player's commands and listens to its events.
    void attach(core::Player& player);
    // Stops listening; before the player goes.
    void detach();

    playlist_control::FancyList& playlist() { return *FancyList1_; }

    core::ScreenMetrics screen() const override;
    void setWindowSizeTwips(int width, int height) override;
    void setMinimumSizeTwips(int width, int height) override;
    void setWindowPositionTwips(int left, int top) override;
    core::PointTwips windowPositionTwips() const override;
    bool isMaximized() const override { return QWidget::isMaximized(); }
    void setTopmost(bool on) override;
    void flashCaption() override;
    std::uintptr_t videoWindow() override;
    std::vector<std::string> showOpenDialog(const std::string& title, const std::string& filter,
                                            const std::string& initialFolder) override;
    void showAbout() override;

    QFrame* videoFrame() const { return fraVideo_; }
    // The menu bar, placed on the menu strip.
    void setMenuStrip(QWidget* bar);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* addButton(core::ChromeButton button, const QString& text, const QString& tip);
    void setVideoFullScreen(bool on);

    // core::PlayerListener: what the player announces, shown.
    void buttonChanged(core::ChromeButton button) override;
    void captionChanged() override;
    void progressChanged() override;
    void rateLabelChanged() override;
    void statusChanged() override;
    void volumeChanged() override;
    void fullScreenChanged() override;
    void playlistShownChanged() override;

    QLabel* lblCaption_;
    QSplitter* splitter_;
    playlist_control::FancyList* FancyList1_;
    QFrame* fraVideo_;
    ProgressBar* progress_;
    QLabel* lblTimeElapsed_;
    QLabel* lblRate_;
    QLabel* status_;
    VolumeSlider* volume_;
    QWidget* transportBar_;
    std::map<core::ChromeButton, QToolButton*> buttons_;
    // The window's position is its frame's top-left (what the user sees move), both when it is
    // placed and when it is read back; its size is the inner area's.
    QPoint framePositionPx() const;
    void placeFrame();
    void moveFrameTo(QPoint topLeft);
    void keepPendingPlacement();
    void confirmPlacement();

    // Where the player last placed the window: its twips survive unchanged while the window
    // stays there, so a position that falls between two pixels is not rounded away.
    QPoint placedPx_{-1, -1};
    core::PointTwips placedTwips_;
    // Placed before the window manager framed the window: the frame's size was not known yet.
    bool placementPending_ = false;
    QPointer<QObject> exposureWatch_;
    QWidget* menuStrip_ = nullptr;
    void placeMenuStrip();
    bool videoFullScreen_ = false;
    core::Player* player_ = nullptr;
    bool unloaded_ = false;
};

}  // namespace korvel::ui
