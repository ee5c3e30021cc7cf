#pragma once
// The audio logo: "Audio.JPG" of the program folder stretched over the video frame while an
// entry with sound and no picture is loaded, so the area does not stay black. It follows the
// frame's size and lets the mouse through to it (double-click, drops).

#include "player/core/events.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace korvel::core {
class PlayerView;
}

namespace korvel::ui {

class AudioLogo : public QWidget, private core::PlayerListener {
    Q_OBJECT
public:
    // A missing or unreadable file leaves the logo empty (it never shows).
    AudioLogo(const QString& file, QWidget* videoFrame);
    ~AudioLogo() override;

    void attach(core::PlayerView& player);
    void detach();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void currentEntryChanged() override { follow(); }
    void playbackStateChanged() override { follow(); }
    void follow();

    QImage image_;
    QPixmap scaled_;  // the image at the frame's size, made once per size
    core::PlayerView* player_ = nullptr;
};

}  // namespace korvel::ui
