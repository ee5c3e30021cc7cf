/*
 * Keeps string values in an INI file, opening it anew in each call, so this class caches no
 * values. The constructor first tries to clear a folder off the file's path; get and set then
 * address entries as section/key. A failed write goes through tell, which prints once per object.
 */
#include "platform/system/qt/settings_store.h"

#include "platform/system/xdg_folders.h"

#include <QSettings>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace korvel::sys {

namespace {
// A fresh QSettings per call: another player process may have written the file meanwhile.
QSettings open(const std::string& application) {
    const std::filesystem::path config = XdgFolder(XdgBase::Config);
    // Without a config folder Qt chooses the place itself, so other code must ask fileName() for
    // the path.
    if (config.empty())
        return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("korvel"),
                         QString::fromStdString(application));
    return QSettings(QString::fromStdString((config / "korvel" / (application + ".ini")).string()), QSettings::IniFormat);
}
QString keyOf(const std::string& section, const std::string& key) {
    return QString::fromStdString(section) + u'/' + QString::fromStdString(key);
}
}  // namespace

SettingsStore::SettingsStore(std::string application) : application_(std::move(application)) {
    const std::string path = fileName();
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a folder is left alone.
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    // rmdir succeeds only on an empty folder, so no content can be lost here.
    if (st.st_uid == geteuid() && rmdir(path.c_str()) == 0) return;
    const std::string aside = path + ".folder";
    // The check comes first because rename would silently replace an empty folder already standing
    // at the target.
    if (st.st_uid == geteuid() && access(aside.c_str(), F_OK) != 0 && rename(path.c_str(), aside.c_str()) == 0) {
        std::fprintf(stderr, "%s: %s was a folder; moved aside to %s\n", program_invocation_short_name, path.c_str(), aside.c_str());
        return;
    }
    tell("it is a folder");
}

std::string SettingsStore::fileName() const { return open(application_).fileName().toStdString(); }

void SettingsStore::tell(const std::string& what) const {
    if (told_) return;
    told_ = true;
    std::fprintf(stderr, "%s: cannot use %s (%s); every start runs a player of its own\n", program_invocation_short_name,
                 fileName().c_str(), what.c_str());
}

std::string SettingsStore::get(const std::string& section, const std::string& key,
                               const std::string& fallback) const {
    QSettings settings = open(application_);
    const QVariant value = settings.value(keyOf(section, key));
    // Only a missing key gives the fallback; a key stored with an empty value returns that empty
    // value.
    return value.isValid() ? value.toString().toStdString() : fallback;
}

bool SettingsStore::set(const std::string& section, const std::string& key, const std::string& value) {
    QSettings settings = open(application_);
    // Each writing saves the whole file to disk; a start mostly finds its records as the last
    // start left them.
    const QString text = QString::fromStdString(value);
    const QVariant stored = settings.value(keyOf(section, key));
    // An unchanged value counts as success without a write, but only if the file was read without
    // error.
    if (settings.status() == QSettings::NoError && stored.isValid() && stored.toString() == text) return true;
    settings.setValue(keyOf(section, key), text);
    // setValue only changes memory; sync writes the file now, so that status() can report a
    // failure.
    settings.sync();
    if (settings.status() == QSettings::NoError) return true;
    struct stat st {};
    const std::string path = fileName();
    tell(lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? "it is a folder" : "it cannot be written");
    return false;
}

}  // namespace korvel::sys
