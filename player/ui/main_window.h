#pragma once
// The main window: for now a plain Qt window with the video frame; it implements the view the
// player's logic talks to and runs the shutdown sequence when it closes.

#include "player/core/main_view.h"

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <map>

class QFrame;
class QLabel;

namespace korvel::ui {

class MainWindow : public QWidget, public core::MainView {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Runs once, when the window closes (by the user, the desktop session or a signal).
    std::function<void()> onUnload;

    core::ScreenMetrics screen() const override;
    void setWindowSizeTwips(int width, int height) override;
    void setMinimumSizeTwips(int width, int height) override;
    void setWindowPositionTwips(int left, int top) override;
    core::PointTwips windowPositionTwips() const override;
    bool isMaximized() const override { return QWidget::isMaximized(); }
    void setCaption(const std::string& text) override;
    void setTopmost(bool on) override;
    void flashCaption() override;
    void loadDefaultPictures(const std::string& videoPicture, const std::string& audioPicture) override;

    void setMenuEnabled(const std::string& key, bool enabled) override { menuEnabled_[key] = enabled; }
    void setMenuChecked(const std::string& key, bool checked) override { menuChecked_[key] = checked; }
    void setButtonState(int hitIndex, int state) override { buttonStates_[hitIndex] = state; }
    void repaintChrome() override { update(); }
    std::uintptr_t videoWindow() override;
    void setVideoFullScreen(bool on) override;
    void setRateLabel(const std::string& text, bool visible) override;
    void setTimeLabel(const std::string& text) override;
    int progressBarWidth() const override;
    void setProgressWidth(int pixels) override;
    int volumeSliderInnerWidth() const override { return 110; }
    void setVolumeKnobLeft(int) override {}

    std::vector<std::string> showOpenDialog(const std::string& title, const std::string& filter,
                                            const std::string& initialFolder) override;

    QFrame* videoFrame() const { return fraVideo_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* lblCaption_;
    QFrame* fraVideo_;
    QLabel* lblRate_;
    QLabel* lblTimeElapsed_;
    QFrame* progressBack_;
    QFrame* progress_;
    std::map<std::string, bool> menuEnabled_, menuChecked_;
    std::map<int, int> buttonStates_;
    QImage defaultVideoPicture_;
    QImage defaultAudioPicture_;
    // Where the player last placed the window: its twips survive unchanged while the window
    // stays there, so a position that falls between two pixels is not rounded away.
    QPoint placedPx_{-1, -1};
    core::PointTwips placedTwips_;
    bool unloaded_ = false;
};

}  // namespace korvel::ui
