/*
 * Carries the registry's associations over to the desktop in one pass of sync(). It reads the
 * application's commands, works out for each MIME type whether Korvel should own it, and then
 * updates the MIME package, the desktop entries, mimeapps.list and the remembered defaults, in
 * that order. MimeTypesOf() links the type table to the shared MIME database and feeds the
 * package, the entry's type list and the ownership map alike. Each step compares before it writes,
 * and the remembered defaults change only after the list itself holds the new state.
 */
#include "filetypes/xdg_bridge.h"

#include "filetypes/associations.h"
#include "filetypes/desktop_entries.h"
#include "filetypes/file_types.h"
#include "filetypes/further_types.h"
#include "filetypes/mimeapps_list.h"
#include "platform/system/atomic_file.h"
#include "platform/system/xdg_folders.h"

#include <QMimeDatabase>
#include <QString>

#include <unistd.h>

#include <algorithm>
#include <span>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>

namespace korvel::filetypes {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDefaultGroup = "Default Applications";
constexpr std::string_view kAddedGroup = "Added Associations";
// Upper limit for files readWhole() loads into memory.
constexpr std::size_t kMaxListBytes = 1024 * 1024;

std::string ownMimeType(std::size_t index) {
    return "video/x-korvel-" + std::string(FileTypes()[index].name);
}

bool isOurs(std::string_view mimeType) { return mimeType.find("/x-korvel-") != std::string_view::npos; }

// The player's entry, or one of the per-type entries of earlier versions.
bool isOurEntry(std::string_view desktopId) {
    // The wider pattern lets sync() recognise a default that still names a per-type entry and move
    // it to the present one.
    return desktopId == kPlayerEntryId ||
           (desktopId.starts_with("korvel-") && desktopId.ends_with(".desktop"));
}

// The whole file, nullopt when it exists but cannot be read whole (or is too big to be ours).
std::optional<std::string> readWhole(const fs::path& file, bool* exists = nullptr) {
    std::error_code error;
    const auto status = fs::status(file, error);
    if (exists) *exists = fs::exists(status);
    // A missing file reads as empty text, not as a failure, so sync() can start a new list from
    // it; `exists` tells the two apart.
    if (!fs::exists(status)) return std::string();
    // On an error file_size() returns the largest possible value, so a file whose size cannot be
    // read fails this test as well.
    if (!fs::is_regular_file(status) || fs::file_size(file, error) > kMaxListBytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return text;
}

// Writes only when the contents differ; true when the file changed. A failure is told in
// `problem`.
bool writeIfChanged(const fs::path& file, const std::string& text, std::string* problem) {
    bool exists = false;
    // A missing file also reads as "", so equal text alone does not prove that the file is there.
    // An unreadable file gives nullopt, which differs from any text, and so a write is tried.
    if (readWhole(file, &exists) == text && exists) return false;
    std::error_code ignored;
    fs::create_directories(file.parent_path(), ignored);
    if (const auto error = sys::WriteFileAtomically(file, text, sys::SystemFileCalls(), 0644)) {
        *problem = file.string() + ": " + error->code.message();
        return false;
    }
    return true;
}

// True only when something was deleted. A missing file and a failed removal both give false, so
// neither causes a cache refresh.
bool removeFile(const fs::path& file) {
    std::error_code error;
    return fs::remove(file, error);
}

// Covers element text and double-quoted attributes, the two places OwnMimePackage() puts it.
std::string xmlEscape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

}  // namespace

XdgFolders XdgFolders::fromEnvironment() {
    return {sys::XdgFolder(sys::XdgBase::Data), sys::XdgFolder(sys::XdgBase::Config)};
}

std::vector<std::string> MimeTypesOf(std::size_t index) {
    if (index >= kTypeCount) return {};
    std::vector<std::string> types;
    const QMimeDatabase database;
    const QString fileName = QStringLiteral("file.") + QString::fromUtf8(FileTypes()[index].name.data(),
                                                                            FileTypes()[index].name.size());
    // Our own types are skipped because the database knows them once our package is installed.
    // Counting them would make the answer depend on whether sync() had run before.
    for (const QMimeType& type : database.mimeTypesForFileName(fileName))
        if (!isOurs(type.name().toStdString())) types.push_back(type.name().toStdString());
    if (types.empty()) types.push_back(ownMimeType(index));
    return types;
}

std::vector<std::string> AllMimeTypes() {
    std::vector<std::string> all;
    const auto add = [&](std::string type) {
        // Keeps the first occurrence, so the order stays that of the table; many extensions share
        // a MIME type.
        if (std::find(all.begin(), all.end(), type) == all.end()) all.push_back(std::move(type));
    };
    for (std::size_t i = 0; i < kTypeCount; ++i)
        for (std::string& type : MimeTypesOf(i)) add(std::move(type));
    // The types played but not associable, and playlist files: offered in "Open With" only, with
    // the types the MIME database knows. Of a media extension only its sound and video types (or,
    // with none, its first: "application/mxf"); "*.ts" is also a Qt translation, not ours to open.
    const QMimeDatabase database;
    const auto addKnown = [&](std::span<const std::string_view> extensions, bool media) {
        for (const std::string_view ext : extensions) {
            const auto types = database.mimeTypesForFileName(
                QStringLiteral("file.") + QString::fromUtf8(ext.data(), static_cast<qsizetype>(ext.size())));
            bool added = false;
            for (const QMimeType& type : types) {
                const std::string name = type.name().toStdString();
                // Without `media`, as for playlists, every type but our own is taken.
                if (isOurs(name) || (media && !name.starts_with("audio/") && !name.starts_with("video/"))) continue;
                add(name);
                added = true;
            }
            // Reached when the filter let nothing through; an extension the database does not know
            // adds nothing.
            if (!added && !types.isEmpty()) add(types.front().name().toStdString());
        }
    };
    addKnown(kFurtherExtensions, true);
    addKnown(kPlaylistExtensions, false);
    return all;
}

bool NeedsOwnMimeType(std::size_t index) {
    const auto types = MimeTypesOf(index);
    // MimeTypesOf() filters our types out of the database's answer, so one of them can only appear
    // as the single fallback.
    return types.size() == 1 && isOurs(types.front());
}

std::string OwnMimePackage(const std::vector<std::size_t>& indexes) {
    std::string package;
    for (const std::size_t i : indexes) {
        // Indexes outside the table are skipped, as are types the database already describes.
        if (i >= kTypeCount || !NeedsOwnMimeType(i)) continue;
        const std::string name(FileTypes()[i].name);
        package += "  <mime-type type=\"" + xmlEscape(ownMimeType(i)) + "\">\n";
        package += "    <comment>" + xmlEscape(ClassDescription(i)) + "</comment>\n";
        package += "    <glob pattern=\"*." + xmlEscape(name) + "\"/>\n  </mime-type>\n";
    }
    if (package.empty()) return {};
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n" +
           package + "</mime-info>\n";
}

// The store and a given `caches` are kept by reference and must outlive the bridge; with null, the
// bridge's own atOnce_ is used.
XdgBridge::XdgBridge(registry::RegistryStore& store, XdgFolders folders, DesktopCaches* caches)
    : store_(store), folders_(std::move(folders)), caches_(caches ? *caches : atOnce_) {}

fs::path XdgBridge::playerEntryFile() const { return folders_.dataHome / "applications" / kPlayerEntryId; }

fs::path XdgBridge::addEntryFile() const { return folders_.dataHome / "applications" / kAddEntryId; }

// `index` is not checked here and must be below kTypeCount.
fs::path XdgBridge::legacyEntryFile(std::size_t index) const {
    return folders_.dataHome / "applications" / ("korvel-" + std::string(FileTypes()[index].name) + ".desktop");
}

fs::path XdgBridge::mimePackageFile() const { return folders_.dataHome / "mime" / "packages" / "korvel.xml"; }

XdgBridge::Outcome XdgBridge::sync() {
    // The defaults remembered, one value per MIME type, saved in one write.
    registry::RegistryStore::Batch saveOnce(store_);
    Associations reader(store_, "", "");
    const auto root = registry::kClassesRoot;
    Outcome outcome;

    // The application, as registered by the player or the association program.
    const std::string app(kApplicationKey);
    EntryParts parts;
    const std::string openCommand = reader.ReadRegString(root, app + "\\shell\\open\\command", "", "");
    parts.execOpen = ExecLine(openCommand);
    parts.execAdd = ExecLine(reader.ReadRegString(root, app + "\\shell\\Add To Playlist\\command", "", ""));
    parts.tryExec = UnquoteProgram(openCommand);
    parts.icon = reader.ReadRegString(root, app + "\\DefaultIcon", "", "");
    std::erase(parts.icon, '"');
    if (const auto comma = parts.icon.find(','); comma != std::string::npos) parts.icon.resize(comma);
    // Both commands are needed. With only one of them the application counts as unregistered, and
    // the entries and defaults are withdrawn.
    const bool registered = !parts.execOpen.empty() && !parts.execAdd.empty();

    // Each MIME type is Korvel's when a type that has it is associated.
    parts.mimeTypes = AllMimeTypes();
    std::map<std::string, bool> owned;
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i < kTypeCount; ++i) {
        all.push_back(i);
        const bool associated = registered && reader.IsAssociated(Extension(i), ClassName(i));
        // Types that share a MIME type are joined by "or": one associated and one not still gives
        // true. Unowned MIME types stay in the map as false, because the loop over the list has to
        // visit them to give their defaults back.
        for (const std::string& mimeType : MimeTypesOf(i)) owned[mimeType] = owned[mimeType] || associated;
    }

    // Our own MIME types first, so that the entries naming them are understood.
    bool mimeChanged = false;
    if (registered) {
        mimeChanged = writeIfChanged(mimePackageFile(), OwnMimePackage(all), &outcome.problem);
    } else {
        mimeChanged = removeFile(mimePackageFile());
    }
    if (mimeChanged) caches_.refresh("update-mime-database", folders_.dataHome / "mime");

    bool entriesChanged = false;
    if (registered) {
        // `|=` evaluates its right side even when the flag is already set, so every file is
        // handled; `||` would skip the later ones. The entries are written before mimeapps.list so
        // that the default set there names an entry that exists.
        entriesChanged |= writeIfChanged(playerEntryFile(), PlayerEntryText(parts), &outcome.problem);
        entriesChanged |= writeIfChanged(addEntryFile(), AddEntryText(parts), &outcome.problem);
    }
    // The entries of one type each that earlier versions wrote.
    for (std::size_t i = 0; i < kTypeCount; ++i) entriesChanged |= removeFile(legacyEntryFile(i));

    const std::string id(kPlayerEntryId);
    const fs::path listFile = mimeAppsFile();
    bool exists = false;
    const auto text = readWhole(listFile, &exists);
    std::optional<KeyFileLines> list = text ? KeyFileLines::parse(*text) : std::nullopt;
    // An unreadable list is reported only if some MIME type should be ours; otherwise there is no
    // default to set and it is passed over in silence.
    const bool wanted = std::any_of(owned.begin(), owned.end(), [](const auto& o) { return o.second; });
    if (!list) {
        if (wanted) outcome.problem = listFile.string() + " cannot be read as a list of default applications";
    } else {
        // What to remember (a value) or forget (nullopt), once the list has been written.
        std::vector<std::pair<std::string, std::optional<std::string>>> remember;
        for (const auto& [mimeType, ours] : owned) {
            const std::string current = list->get(kDefaultGroup, mimeType).value_or("");
            const auto currentItems = SplitList(current);
            // Only the first item counts, as the preferred application of the list; ours further
            // back does not make the default ours.
            const bool currentIsOurs = !currentItems.empty() && isOurEntry(currentItems.front());
            const auto addedBefore = SplitList(list->get(kAddedGroup, mimeType).value_or(""));
            auto added = addedBefore;
            // The entry lists every type itself; earlier versions added theirs here.
            std::erase_if(added, [](const std::string& item) { return isOurEntry(item); });
            // A value remembered means this MIME type was taken over already: a default the user
            // chose since then is theirs and stays.
            const std::string remembered =
                reader.ReadRegString(registry::kCurrentUser, kPreviousDefaultsKey, mimeType, "\x01");
            // The "\x01" fallback separates "nothing remembered" from a remembered "", which means
            // there was no earlier default to return to.
            const bool claimed = remembered != "\x01";
            if (ours) {
                if (!claimed) {
                    // First takeover: with "a.desktop;" as the default, that whole value is
                    // remembered and our id replaces it. If the default is already ours, "" is
                    // stored, so that our own entry is not later restored as the previous one.
                    remember.emplace_back(mimeType, currentIsOurs ? "" : current);
                    list->set(kDefaultGroup, mimeType, id + ";");
                } else if (currentIsOurs && currentItems.front() != id) {
                    // Already claimed and still ours, but under an older entry name: only the name
                    // is updated. A claimed type whose default is someone else's falls through
                    // untouched.
                    list->set(kDefaultGroup, mimeType, id + ";");
                }
            } else {
                if (currentIsOurs) {
                    // Only a default that is still ours is given back. A remembered "a.desktop;"
                    // is restored as it was; with nothing to restore, the key goes, so that the
                    // desktop's own choice applies again.
                    if (!claimed || remembered.empty())
                        list->remove(kDefaultGroup, mimeType);
                    else
                        list->set(kDefaultGroup, mimeType, remembered);
                }
                // Forgotten even if the user has changed the default meanwhile, so that a later
                // association starts as a first takeover and remembers the default of that time.
                if (claimed) remember.emplace_back(mimeType, std::nullopt);
            }
            if (added != addedBefore) {
                // An empty list would leave a key without applications, so the key is removed
                // instead.
                if (added.empty())
                    list->remove(kAddedGroup, mimeType);
                else
                    list->set(kAddedGroup, mimeType, JoinList(added));
            }
        }
        const std::string updated = list->text();
        // `written` means the file holds the wanted state, whether or not a write was needed. Text
        // equal from the start still lets the remembered values through, for example when our
        // default was there but not yet recorded.
        bool written = updated == *text;
        // A file the user made read-only stays as it is (the mode bits too: rights that ignore
        // them must not override the user's wish).
        if (!written && exists &&
            (::access(listFile.c_str(), W_OK) != 0 ||
             (fs::status(listFile).permissions() & fs::perms::owner_write) == fs::perms::none)) {
            outcome.problem = listFile.string() + " is read-only";
        } else if (!written) {
            std::error_code ignored;
            fs::create_directories(listFile.parent_path(), ignored);
            if (const auto error = sys::WriteFileAtomically(listFile, updated, sys::SystemFileCalls(), 0644))
                outcome.problem = listFile.string() + ": " + error->code.message();
            else
                written = true;
        }
        // If the list could not be written, nothing is recorded. Recording it anyway would mark
        // the type as claimed while the old default still stands, and the next sync() would take
        // that for the user's choice and not try again.
        for (const auto& [mimeType, previous] : written ? remember : decltype(remember){}) {
            if (previous)
                reader.WriteRegString(registry::kCurrentUser, kPreviousDefaultsKey, mimeType, *previous);
            else
                reader.DeleteRegValue(registry::kCurrentUser, kPreviousDefaultsKey, mimeType);
        }
    }

    // Removed only after the list has been handled, the reverse of the order for adding, so that
    // defaults are given back before the entries they name disappear.
    if (!registered) {
        entriesChanged |= removeFile(playerEntryFile());
        entriesChanged |= removeFile(addEntryFile());
    }
    // One refresh covers the written, legacy and removed entries together.
    if (entriesChanged) caches_.refresh("update-desktop-database", folders_.dataHome / "applications");

    // Told once: the same problem at the next start says nothing more.
    const std::string told = reader.ReadRegString(registry::kCurrentUser, kProblemKey, kProblemValue, "");
    outcome.newProblem = !outcome.problem.empty() && outcome.problem != told;
    // Clearing the value once all is well lets the same problem be told again if it returns: "X"
    // is new, "X" again is not, and after a run without problems "X" is new once more.
    if (outcome.problem != told) {
        if (outcome.problem.empty())
            reader.DeleteRegValue(registry::kCurrentUser, kProblemKey, kProblemValue);
        else
            reader.WriteRegString(registry::kCurrentUser, kProblemKey, kProblemValue, outcome.problem);
    }
    return outcome;
}

}  // namespace korvel::filetypes
