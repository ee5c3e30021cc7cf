#pragma once
// The progress bar: a background the length of the entry and the played part inside it. It
// reports presses and drags in its own pixels; the player decides what they mean.

#include <QWidget>

namespace korvel::ui {

class ProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);
    void setFilledWidth(int pixels);
    int filledWidth() const { return filled_; }

Q_SIGNALS:
    void leftButtonAt(int x);   // pressed, or dragged with the left button held
    void otherButtonAt(int x);  // another button pressed

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int filled_ = 0;
};

// The volume slider: presses and drags in its own pixels; the knob where the player puts it.
class VolumeSlider : public QWidget {
    Q_OBJECT
public:
    explicit VolumeSlider(QWidget* parent = nullptr);
    void setKnobLeft(int pixels);

Q_SIGNALS:
    void pressedAt(int x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int knob_ = 0;
};

}  // namespace korvel::ui
