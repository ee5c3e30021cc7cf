#pragma once
// The main window, still unskinned: caption, video frame, playlist, progress bar, time and rate
// labels and the transport buttons. It implements the view the player's logic talks to, turns
// clicks into core calls and runs the shutdown sequence when it closes.

#include "player/core/main_view.h"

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

namespace korvel::ui {

class FancyList;
class ProgressBar;
class VolumeSlider;

class MainWindow : public QWidget, public core::MainView {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Runs once, when the window closes (by the user, the desktop session or a signal).
    std::function<void()> onUnload;
    // Connects the controls to the player's operations.
    void attach(core::Player& player);

    FancyList& playlist() { return *FancyList1_; }
    void showPlaylist(bool visible) override;

    core::ScreenMetrics screen() const override;
    void setWindowSizeTwips(int width, int height) override;
    void setMinimumSizeTwips(int width, int height) override;
    void setWindowPositionTwips(int left, int top) override;
    core::PointTwips windowPositionTwips() const override;
    bool isMaximized() const override { return QWidget::isMaximized(); }
    void setCaption(const std::string& text) override;
    void setTopmost(bool on) override;
    void flashCaption() override;
    void setMenuEnabled(const std::string& key, bool enabled) override { menuEnabled_[key] = enabled; }
    void setMenuChecked(const std::string& key, bool checked) override { menuChecked_[key] = checked; }
    void setButtonState(int hitIndex, int state) override;
    void repaintChrome() override { update(); }
    std::uintptr_t videoWindow() override;
    void setVideoFullScreen(bool on) override;
    void setRateLabel(const std::string& text, bool visible) override;
    void setTimeLabel(const std::string& text) override;
    void setStatusText(const std::string& text) override;
    int progressBarWidth() const override;
    void setProgressWidth(int pixels) override;
    int volumeSliderInnerWidth() const override;
    void setVolumeKnobLeft(int pixels) override;
    std::vector<std::string> showOpenDialog(const std::string& title, const std::string& filter,
                                            const std::string& initialFolder) override;

    QFrame* videoFrame() const { return fraVideo_; }

Q_SIGNALS:
    void videoFilesDropped(const QStringList& files);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* addButton(int hitIndex, const QString& text, const QString& tip);

    QLabel* lblCaption_;
    QSplitter* splitter_;
    FancyList* FancyList1_;
    QFrame* fraVideo_;
    ProgressBar* progress_;
    QLabel* lblTimeElapsed_;
    QLabel* lblRate_;
    QLabel* status_;
    VolumeSlider* volume_;
    QWidget* transportBar_;
    std::map<int, QToolButton*> buttons_;  // by hit index
    std::map<std::string, bool> menuEnabled_, menuChecked_;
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
    bool videoFullScreen_ = false;
    core::Player* player_ = nullptr;
    bool unloaded_ = false;
};

}  // namespace korvel::ui
