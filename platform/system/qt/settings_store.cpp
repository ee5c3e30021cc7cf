#include "platform/system/qt/settings_store.h"

#include <QSettings>

namespace korvel::sys {

namespace {
// A fresh QSettings per call: another player process may have written the file meanwhile.
QSettings open(const std::string& application) {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("korvel"),
                     QString::fromStdString(application));
}
QString keyOf(const std::string& section, const std::string& key) {
    return QString::fromStdString(section) + u'/' + QString::fromStdString(key);
}
}  // namespace

SettingsStore::SettingsStore(std::string application) : application_(std::move(application)) {}

std::string SettingsStore::get(const std::string& section, const std::string& key,
                               const std::string& fallback) const {
    QSettings settings = open(application_);
    const QVariant value = settings.value(keyOf(section, key));
    return value.isValid() ? value.toString().toStdString() : fallback;
}

bool SettingsStore::set(const std::string& section, const std::string& key, const std::string& value) {
    QSettings settings = open(application_);
    settings.setValue(keyOf(section, key), QString::fromStdString(value));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace korvel::sys
