#pragma once
// A drawn button's stand-in for the keyboard and for assistive technology: an unpainted widget
// lying over the piece, which takes Tab focus, answers Space and Enter, and carries the button's
// name. The window draws the focus ring on the piece and carries out a key as the mouse would
// (a held Space holds rewind and fast forward).

#include "player/core/chrome_buttons.h"

#include <QWidget>

namespace korvel::ui {

class ChromeButtonFocus : public QWidget {
    Q_OBJECT
public:
    ChromeButtonFocus(core::ChromeButton button, const QString& name, QWidget* window);
    core::ChromeButton button() const { return button_; }
    // Pressed and let go at once: what assistive technology's press does.
    void activate();

Q_SIGNALS:
    void pressed(korvel::core::ChromeButton button);
    void released(korvel::core::ChromeButton button);  // let go: the click follows
    void cancelled(korvel::core::ChromeButton button);  // focus went while pressed: no click
    // Focus came or went: the ring is drawn again.
    void focusMoved(korvel::core::ChromeButton button);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent*) override {}

private:
    core::ChromeButton button_;
    bool down_ = false;
};

// The keys that press a focused control, before the window's own shortcuts take them (Space
// is play/pause there, Enter full screen).
bool IsPressKey(int key);

}  // namespace korvel::ui
