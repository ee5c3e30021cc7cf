#pragma once
// The progress bar and the volume slider, drawn from the window's skin. Each reports presses and
// drags in its own pixels; the player decides what they mean.

#include <QWidget>

namespace korvel::ui {

class ScaledSkin;

// The background the length of the entry (14 high) and the played part inside it (9 high, 2
// below its top). Focused by Tab, it shows the skin's focus ring; the window's Left and Right
// seek.
class ProgressBar : public QWidget {
    Q_OBJECT
public:
    ProgressBar(ScaledSkin& skin, QWidget* parent = nullptr);
    // The played fraction, 0..1; only the strip that changed is drawn again.
    void setFraction(double fraction);
    // Where the bar's top-left is on the screen, as the pointer's last event over it tells: the
    // window system's own coordinates, right also where the toolkit does not know where a
    // frameless window was placed.
    QPoint screenOrigin() const { return screenOrigin_; }

Q_SIGNALS:
    void leftButtonAt(int x);   // pressed, or dragged with the left button held
    void otherButtonAt(int x);  // another button pressed
    void hoveredAt(int x);      // the pointer over the bar, buttons held or not
    void left();                // the pointer went off the bar

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }

private:
    ScaledSkin& skin_;
    double fraction_ = 0;
    int filled_ = 0;
    QPoint screenOrigin_;
};

// The slider's background (61 × 12) with its knob (10 × 17) standing out above and below it.
// Focused by Tab, the arrow keys move it (Left and Right too, which seek elsewhere).
class VolumeSlider : public QWidget {
    Q_OBJECT
public:
    VolumeSlider(ScaledSkin& skin, QWidget* parent = nullptr);
    void setKnobLeft(int pixels);
    // How far the knob stands out above the background: the widget starts that much higher.
    static constexpr int kOverhang = 2;

Q_SIGNALS:
    void pressedAt(int x);
    // An arrow key on the focused slider: +1 louder, -1 quieter.
    void stepped(int direction);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }

private:
    ScaledSkin& skin_;
    int knob_ = 0;
};

}  // namespace korvel::ui
