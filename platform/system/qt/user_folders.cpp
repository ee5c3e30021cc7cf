/*
 * Asks Qt for the user's desktop and pictures folders; the result is empty when Qt can't determine
 * one.
 */
#include "platform/system/qt/user_folders.h"

#include <QStandardPaths>

namespace korvel::sys {

std::string DesktopFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
}

std::string PicturesFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString();
}

}  // namespace korvel::sys
