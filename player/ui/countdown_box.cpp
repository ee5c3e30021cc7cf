/*
 * Shows a running countdown in a small dialog and turns its buttons into player commands. Once
 * attached, it listens to the player's events: a change of the countdown updates the text and
 * shows or hides the box. The player must outlive the attachment, since detaching, also done on
 * destruction, unsubscribes from it.
 */
#include "player/ui/countdown_box.h"

#include "player/core/countdown.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvel::ui {

CountdownBox::CountdownBox() : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    // A window of its own: it stays up while the main window is minimized or hidden.
    setObjectName(QStringLiteral("countdownBox"));
    setWindowTitle(QStringLiteral("Korvel"));
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("countdownText"));
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("countdownCancel"));
    now_ = new QPushButton(QStringLiteral("Now"), this);
    now_->setObjectName(QStringLiteral("countdownNow"));
    // Enter presses Cancel wherever the focus is; only a click or Space on "Now" goes ahead.
    cancel_->setDefault(true);
    cancel_->setAutoDefault(true);
    now_->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(now_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addLayout(buttons);
    text_->setText(QString::fromStdString(core::CountdownText(3, 30)));  // the widest text sizes the box
    adjustSize();
    // The hint for the widest text is fixed as the size, at least 360 pixels wide, so the box does
    // not jump as the count changes.
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));

    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    connect(now_, &QPushButton::clicked, this, [this] {
        if (player_) player_->Execute("countdownNow");
    });
}

CountdownBox::~CountdownBox() { detach(); }

void CountdownBox::attach(core::PlayerView& player) {
    detach();
    player_ = &player;
    player_->events().subscribe(*this);
    // A countdown may already be running, so the present state is shown without waiting for an
    // event.
    countdownChanged();
}

void CountdownBox::detach() {
    if (player_) player_->events().unsubscribe(*this);
    player_ = nullptr;
}

QString CountdownBox::text() const { return text_->text(); }

void CountdownBox::reject() {
    if (player_) player_->Execute("cancelCountdown");
    QDialog::reject();
}

void CountdownBox::countdownChanged() {
    if (!player_ || !player_->countdownRunning()) {
        // Plain hide, not reject: reject would send cancelCountdown.
        hide();
        return;
    }
    text_->setText(QString::fromStdString(core::CountdownText(player_->facts().afterPlay, player_->countdownSeconds())));
    // The box is brought forward only while it is not yet visible; otherwise every count would
    // pull the focus back to Cancel.
    if (!isVisible()) bringForward();
}

void CountdownBox::bringForward() {
    show();
    raise();
    activateWindow();
    cancel_->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace korvel::ui
