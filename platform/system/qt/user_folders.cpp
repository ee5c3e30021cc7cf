#include "platform/system/qt/user_folders.h"

#include <QStandardPaths>

namespace korvel::sys {

std::string desktopFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
}

std::string picturesFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString();
}

}  // namespace korvel::sys
