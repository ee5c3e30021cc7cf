#pragma once
// Placed by some window managers (openbox), a native window believes it stands at 0,0 until it
// is first moved: a system move started from it makes the window jump, and menus and dialogs
// open at the screen's corner. It is told where the widget is before any of those.

#include <QWidget>
#include <QWindow>

namespace korvel::ui {

inline void TellNativePosition(QWidget& window) {
    QWindow* handle = window.windowHandle();
    const QPoint inner = window.geometry().topLeft();
    if (handle && handle->position() != inner) handle->setPosition(inner);
}

}  // namespace korvel::ui
