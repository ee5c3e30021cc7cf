#pragma once
// The probe's and the player's messages as message boxes over the main window.

#include "player/common/message_port.h"

class QWidget;

namespace korvel::ui {

class MessageBoxes : public common::MessagePort {
public:
    explicit MessageBoxes(QWidget* owner) : owner_(owner) {}
    void showMessage(const std::string& text, common::MessageIcon icon, const std::string& caption) override;

private:
    QWidget* owner_;
};

}  // namespace korvel::ui
