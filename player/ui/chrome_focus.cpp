/*
 * Turns Space, Return and keypad Enter on a focused widget into the pressed, released and
 * cancelled signals of one button. The ShortcutOverride event claims the key first; the key
 * handlers then use down_ to pair a press with one release, or with a cancel when focus goes.
 */
#include "player/ui/chrome_focus.h"

#include <QKeyEvent>

namespace korvel::ui {

bool IsPressKey(int key) { return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter; }

ChromeButtonFocus::ChromeButtonFocus(core::ChromeButton button, const QString& name, QWidget* window)
    : QWidget(window), button_(button) {
    setObjectName(QStringLiteral("button ") + name);
    setAccessibleName(name);
    // Tab gives focus; a mouse click does not.
    setFocusPolicy(Qt::TabFocus);
    // The window's own mouse handling serves the piece under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void ChromeButtonFocus::activate() {
    Q_EMIT pressed(button_);
    Q_EMIT released(button_);
}

bool ChromeButtonFocus::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the key as a plain key press instead of firing a
        // shortcut. Keypad Enter carries KeypadModifier, so that bit is masked out first.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && IsPressKey(key->key())) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void ChromeButtonFocus::keyPressEvent(QKeyEvent* event) {
    if (!IsPressKey(event->key())) return QWidget::keyPressEvent(event);
    // A held key presses once.
    if (!event->isAutoRepeat() && !down_) {
        down_ = true;
        Q_EMIT pressed(button_);
    }
}

void ChromeButtonFocus::keyReleaseEvent(QKeyEvent* event) {
    if (!IsPressKey(event->key())) return QWidget::keyReleaseEvent(event);
    // A release with no press behind it, such as one after focusOutEvent has cancelled, sends
    // nothing.
    if (event->isAutoRepeat() || !down_) return;
    down_ = false;
    Q_EMIT released(button_);
}

void ChromeButtonFocus::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    Q_EMIT focusMoved(button_);
}

void ChromeButtonFocus::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Focus going mid-press lets go without a click, as a release away from the piece would.
    if (down_) {
        down_ = false;
        Q_EMIT cancelled(button_);
    }
    Q_EMIT focusMoved(button_);
}

}  // namespace korvel::ui
