/*
 * Covers the video frame with a picture while a sound-only entry is current and the player is not
 * stopped. Attaching and player events both lead to follow, which works out the visibility afresh;
 * resizes of the frame arrive through eventFilter.
 */
#include "player/ui/audio_logo.h"

#include "player/core/player_view.h"
#include "player/core/media_kind.h"

#include <QEvent>
#include <QPainter>

namespace korvel::ui {

AudioLogo::AudioLogo(const QString& file, QWidget* videoFrame) : QWidget(videoFrame), image_(file) {
    setObjectName(QStringLiteral("VLCAudioLogo"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(videoFrame->rect());
    videoFrame->installEventFilter(this);
    hide();
}

// The player is held by plain pointer, so it must outlive the logo or be detached first.
AudioLogo::~AudioLogo() { detach(); }

void AudioLogo::attach(core::PlayerView& player) {
    detach();
    player_ = &player;
    player.events().subscribe(*this);
    // Picks up an entry that was already loaded before subscribing.
    follow();
}

void AudioLogo::detach() {
    if (player_) player_->events().unsubscribe(*this);
    player_ = nullptr;
}

void AudioLogo::follow() {
    bool show = false;
    if (player_ && !image_.isNull() && !player_->stopped()) {
        const core::PlaylistEntry* entry = player_->currentEntry();
        show = entry && core::IsSoundOnly(entry->report);
    }
    setVisible(show);
    if (show) raise();
}

bool AudioLogo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void AudioLogo::paintEvent(QPaintEvent*) {
    // Sizes are compared in device pixels: at ratio 2 a 300 × 200 widget needs a 600 × 400 pixmap.
    if (scaled_.size() != size() * devicePixelRatioF()) {
        scaled_ = QPixmap::fromImage(image_.scaled(size() * devicePixelRatioF(), Qt::IgnoreAspectRatio,
                                                   Qt::SmoothTransformation));
        scaled_.setDevicePixelRatio(devicePixelRatioF());
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, scaled_);
}

}  // namespace korvel::ui
