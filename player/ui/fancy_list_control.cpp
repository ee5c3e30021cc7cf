/*
 * Adds a titled picture to the list's model, converting the title from UTF-8, and logs it at debug
 * level.
 */
#include "player/ui/fancy_list_control.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPlaylist, "korvel.playlist", QtInfoMsg)

namespace korvel::ui {

void FancyListControl::AddItem(const std::string& title, const QImage& picture) {
    list_.Model().AddItem(QString::fromStdString(title), picture);
    qCDebug(lcPlaylist).noquote() << "added" << QString::fromStdString(title);
}

}  // namespace korvel::ui
