#pragma once
// The drawn chrome for assistive technology: each drawn button is a button with its name, its
// enabled state and a press that runs through the command table what a click on it runs (the
// title bar's buttons: what the window does on their click); the progress bar and the volume are
// sliders whose values are the player's position and volume, set through the table.

#include <QAccessibleWidget>

namespace korvel::core {
class PlayerView;
}
namespace korvel::ui {
class ChromeButtonFocus;
}

namespace korvel::accessibility {

class AccessibleChromeButton : public QAccessibleWidget {
public:
    explicit AccessibleChromeButton(ui::ChromeButtonFocus* button);
    // The name is the button's tooltip; the description the help line of the command it runs.
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;
};

// Where a slider's value comes from and goes to.
struct SliderValues {
    double (*current)(const core::PlayerView& player);
    double (*maximum)(const core::PlayerView& player);
    void (*set)(core::PlayerView& player, double value);
};
// The position in seconds of the entry's length; the volume 0..100.
const SliderValues& PositionValues();
const SliderValues& VolumeValues();

class AccessibleSlider : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    // Values come from the bridged player; without one the slider reads 0 and takes nothing.
    AccessibleSlider(QWidget* bar, const SliderValues& values);
    void* interface_cast(QAccessible::InterfaceType type) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 1.0; }

private:
    const SliderValues& values_;
};

}  // namespace korvel::accessibility
