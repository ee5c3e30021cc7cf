#pragma once
// The box that counts down to a restart or power-off of the computer: always on top, it takes
// the keyboard when it appears so that Escape or Enter cancels even when nobody sees the screen
// (locked, or switched off). Cancel is the default; "Now" goes ahead at once. Both run the
// core's commands; the box only shows the count the core announces.

#include "player/core/player_view.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace korvel::ui {

class CountdownBox : public QDialog, private core::PlayerListener {
public:
    CountdownBox();
    ~CountdownBox() override;

    void attach(core::PlayerView& player);
    void detach();

    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* nowButton() const { return now_; }
    QString text() const;

    // Escape and the window's close button cancel.
    void reject() override;

private:
    void countdownChanged() override;
    void bringForward();

    core::PlayerView* player_ = nullptr;
    QLabel* text_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* now_ = nullptr;
};

}  // namespace korvel::ui
