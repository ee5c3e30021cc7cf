#include "player/ui/message_boxes.h"

#include "player/ui/native_position.h"

#include <QLoggingCategory>
#include <QMessageBox>

Q_LOGGING_CATEGORY(lcMessages, "korvel.messages", QtInfoMsg)

namespace korvel::ui {

void MessageBoxes::showMessage(const std::string& text, common::MessageIcon icon, const std::string& caption) {
    const QString message = QString::fromStdString(text);
    qCDebug(lcMessages).noquote() << message;  // also for logs and headless tests
    const QMessageBox::Icon qtIcon = icon == common::MessageIcon::Information ? QMessageBox::Information
                                     : icon == common::MessageIcon::Critical  ? QMessageBox::Critical
                                                                             : QMessageBox::Warning;
    if (owner_) TellNativePosition(*owner_);  // the box is centred on the window where it is
    QMessageBox box(qtIcon, QString::fromStdString(caption), message, QMessageBox::Ok, owner_);
    box.exec();
}

}  // namespace korvel::ui
