#include "player/accessibility/accessible_chrome.h"

#include "player/accessibility/accessibility.h"
#include "player/core/player.h"
#include "player/ui/chrome_focus.h"

#include <algorithm>
#include <cmath>

namespace korvel::accessibility {

AccessibleChromeButton::AccessibleChromeButton(ui::ChromeButtonFocus* button)
    : QAccessibleWidget(button, QAccessible::Button) {}

QStringList AccessibleChromeButton::actionNames() const {
    return {pressAction(), setFocusAction()};
}

void AccessibleChromeButton::doAction(const QString& actionName) {
    auto* button = static_cast<ui::ChromeButtonFocus*>(widget());
    if (actionName == pressAction()) {
        if (button->isEnabled()) button->activate();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList AccessibleChromeButton::keyBindingsForAction(const QString& actionName) const {
    if (actionName == pressAction()) return {QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

namespace {
double seconds(double ms) { return std::max(0.0, ms) / 1000.0; }
}  // namespace

const SliderValues& PositionValues() {
    static const SliderValues values{
        [](const core::Player& p) { return seconds(p.position().timeMs()); },
        [](const core::Player& p) { return seconds(p.position().lengthMs()); },
        [](core::Player& p, double value) { p.SeekToTime(value * 1000.0); },
    };
    return values;
}

const SliderValues& VolumeValues() {
    static const SliderValues values{
        [](const core::Player& p) { return static_cast<double>(p.transport().volume()); },
        [](const core::Player&) { return 100.0; },
        [](core::Player& p, double value) { p.setVolume(static_cast<int>(std::lround(value))); },
    };
    return values;
}

AccessibleSlider::AccessibleSlider(QWidget* bar, const SliderValues& values)
    : QAccessibleWidget(bar, QAccessible::Slider), values_(values) {}

void* AccessibleSlider::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QVariant AccessibleSlider::currentValue() const {
    const core::Player* player = BridgedPlayer();
    return player ? values_.current(*player) : 0.0;
}

QVariant AccessibleSlider::maximumValue() const {
    const core::Player* player = BridgedPlayer();
    return player ? values_.maximum(*player) : 0.0;
}

void AccessibleSlider::setCurrentValue(const QVariant& value) {
    bool ok = false;
    const double v = value.toDouble(&ok);
    // A value from outside: only a finite number, kept inside the slider's range.
    core::Player* player = BridgedPlayer();
    if (!player || !ok || !std::isfinite(v)) return;
    values_.set(*player, std::clamp(v, 0.0, values_.maximum(*player)));
}

}  // namespace korvel::accessibility
