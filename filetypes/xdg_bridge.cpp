#include "filetypes/xdg_bridge.h"

#include "filetypes/associations.h"
#include "filetypes/file_types.h"
#include "filetypes/mimeapps_list.h"
#include "platform/system/atomic_file.h"
#include "platform/system/process_runner.h"
#include "platform/system/xdg_folders.h"

#include <QMimeDatabase>
#include <QStandardPaths>
#include <QString>

#include <unistd.h>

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
constexpr std::size_t kMaxListBytes = 1024 * 1024;

std::string ownMimeType(std::size_t index) {
    return "video/x-korvel-" + std::string(FileTypes()[index].name);
}

bool isOurs(std::string_view mimeType) { return mimeType.find("/x-korvel-") != std::string_view::npos; }

bool isOurEntry(std::string_view desktopId) {
    return desktopId.starts_with("korvel-") && desktopId.ends_with(".desktop");
}

std::string entryId(std::size_t index) {
    return "korvel-" + std::string(FileTypes()[index].name) + ".desktop";
}

// The whole file, nullopt when it exists but cannot be read whole (or is too big to be ours).
std::optional<std::string> readWhole(const fs::path& file, bool* exists = nullptr) {
    std::error_code error;
    const auto status = fs::status(file, error);
    if (exists) *exists = fs::exists(status);
    if (!fs::exists(status)) return std::string();
    if (!fs::is_regular_file(status) || fs::file_size(file, error) > kMaxListBytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return text;
}

// Writes only when the contents differ; true when the file changed.
bool writeIfChanged(const fs::path& file, const std::string& text) {
    bool exists = false;
    if (readWhole(file, &exists) == text && exists) return false;
    return !sys::WriteFileAtomically(file, text, sys::SystemFileCalls(), 0644).has_value();
}

bool removeFile(const fs::path& file) {
    std::error_code error;
    return fs::remove(file, error);
}

void runTool(const char* name, const fs::path& folder) {
    const QString tool = QStandardPaths::findExecutable(QString::fromUtf8(name));
    if (tool.isEmpty()) return;
    sys::ProcessRequest request;
    request.argv = {tool.toStdString(), folder.string()};
    request.timeoutMs = 20000;
    try {
        (void)sys::RunProcess(request);
    } catch (...) {
        // A refresh that cannot run leaves the caches as they were; the files are right.
    }
}

// "String" values of a desktop entry escape the backslash.
std::string escapeValue(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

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
    for (const QMimeType& type : database.mimeTypesForFileName(fileName))
        if (!isOurs(type.name().toStdString())) types.push_back(type.name().toStdString());
    if (types.empty()) types.push_back(ownMimeType(index));
    return types;
}

bool NeedsOwnMimeType(std::size_t index) {
    const auto types = MimeTypesOf(index);
    return types.size() == 1 && isOurs(types.front());
}

std::string OwnMimePackage(const std::vector<std::size_t>& indexes) {
    std::string package;
    for (const std::size_t i : indexes) {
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

std::string ExecLine(std::string_view command) {
    if (command.empty() || command.front() != '"') return {};
    std::string rest;
    const std::string program = UnquoteProgram(command, &rest);
    if (program.empty()) return {};
    // One argument of the Exec key: quoted only when it holds a reserved character (some tools
    // read the program as the line's first word), "%" doubled as a literal.
    const auto argument = [](std::string_view text) {
        constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
        const bool quote = text.find_first_of(reserved) != std::string_view::npos;
        std::string out;
        for (const char c : text) {
            if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
            out += c;
            if (c == '%') out += '%';
        }
        return quote ? '"' + out + '"' : out;
    };
    std::string exec = argument(program);
    std::size_t start = 0;
    while (start < rest.size()) {
        if (rest[start] == ' ') {
            ++start;
            continue;
        }
        auto end = rest.find(' ', start);
        if (end == std::string::npos) end = rest.size();
        const std::string_view word = std::string_view(rest).substr(start, end - start);
        exec += ' ';
        exec += word == "%1" ? std::string("%f") : argument(word);
        start = end;
    }
    return escapeValue(exec);
}

XdgBridge::XdgBridge(registry::RegistryStore& store, XdgFolders folders)
    : store_(store), folders_(std::move(folders)) {}

fs::path XdgBridge::entryFile(std::size_t index) const {
    return folders_.dataHome / "applications" / entryId(index);
}

fs::path XdgBridge::mimePackageFile() const { return folders_.dataHome / "mime" / "packages" / "korvel.xml"; }

void XdgBridge::sync() {
    Associations reader(store_, "", "");
    const auto root = registry::kClassesRoot;

    struct TypeState {
        bool associated = false;
        std::vector<std::string> mimeTypes;
        std::string entry;  // the desktop entry's text
    };
    std::vector<TypeState> types(kTypeCount);
    for (std::size_t i = 0; i < kTypeCount; ++i) {
        TypeState& type = types[i];
        const std::string progID = ClassName(i);
        type.mimeTypes = MimeTypesOf(i);
        if (!reader.IsAssociated(Extension(i), progID)) continue;
        const std::string shell = progID + "\\shell\\";
        const std::string open = ExecLine(reader.ReadRegString(root, shell + "open\\command", "", ""));
        if (open.empty()) continue;  // an extension pointing at a class without a command opens nothing
        type.associated = true;
        std::string icon = reader.ReadRegString(root, progID + "\\DefaultIcon", "", "");
        std::erase(icon, '"');
        if (const auto comma = icon.find(','); comma != std::string::npos) icon.resize(comma);

        std::string& text = type.entry;
        text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
        text += "Name=" + escapeValue(reader.ReadRegString(root, progID, "", ClassDescription(i))) + "\n";
        text += "Exec=" + open + "\n";
        if (!icon.empty()) text += "Icon=" + escapeValue(icon) + "\n";
        text += "MimeType=" + JoinList(type.mimeTypes) + "\n";
        text += "NoDisplay=true\nTerminal=false\n";
        const std::string add = ExecLine(reader.ReadRegString(root, shell + "Add To Playlist\\command", "", ""));
        if (!add.empty()) {
            text += "Actions=AddToPlaylist;\n\n[Desktop Action AddToPlaylist]\nName=Add To Playlist\n";
            text += "Exec=" + add + "\n";
        }
    }

    // Our own MIME types first, so that the entries naming them are understood.
    std::vector<std::size_t> associated;
    for (std::size_t i = 0; i < kTypeCount; ++i)
        if (types[i].associated) associated.push_back(i);
    const std::string package = OwnMimePackage(associated);
    bool mimeChanged = false;
    if (!package.empty()) {
        mimeChanged = writeIfChanged(mimePackageFile(), package);
    } else {
        mimeChanged = removeFile(mimePackageFile());
    }
    if (mimeChanged) runTool("update-mime-database", folders_.dataHome / "mime");

    bool entriesChanged = false;
    for (std::size_t i = 0; i < kTypeCount; ++i)
        if (types[i].associated) entriesChanged |= writeIfChanged(entryFile(i), types[i].entry);

    // The defaults. Each MIME type belongs to the first associated type that has it.
    std::map<std::string, std::optional<std::size_t>> owners;
    for (std::size_t i = 0; i < kTypeCount; ++i)
        for (const std::string& mimeType : types[i].mimeTypes) {
            auto& owner = owners[mimeType];
            if (!owner && types[i].associated) owner = i;
        }

    const fs::path listFile = mimeAppsFile();
    bool exists = false;
    const auto text = readWhole(listFile, &exists);
    std::optional<KeyFileLines> list = text ? KeyFileLines::parse(*text) : std::nullopt;
    // A file the user made read-only stays as it is.
    // (the mode bits too: rights that ignore them must not override the user's wish).
    if (exists && (::access(listFile.c_str(), W_OK) != 0 ||
                   (fs::status(listFile).permissions() & fs::perms::owner_write) == fs::perms::none))
        list.reset();
    if (list) {
        // What to remember (a value) or forget (nullopt), once the list has been written.
        std::vector<std::pair<std::string, std::optional<std::string>>> remember;
        for (const auto& [mimeType, owner] : owners) {
            const std::string current = list->get(kDefaultGroup, mimeType).value_or("");
            const auto currentItems = SplitList(current);
            const bool currentIsOurs = !currentItems.empty() && isOurEntry(currentItems.front());
            const auto addedBefore = SplitList(list->get(kAddedGroup, mimeType).value_or(""));
            auto added = addedBefore;
            std::erase_if(added, [](const std::string& id) { return isOurEntry(id); });
            // A value remembered means this MIME type was taken over already: a default the user
            // chose since then is theirs and stays.
            const std::string remembered =
                reader.ReadRegString(registry::kCurrentUser, kPreviousDefaultsKey, mimeType, "\x01");
            const bool claimed = remembered != "\x01";
            if (owner) {
                const std::string id = entryId(*owner);
                if (!claimed) {
                    remember.emplace_back(mimeType, currentIsOurs ? "" : current);
                    list->set(kDefaultGroup, mimeType, id + ";");
                } else if (currentIsOurs && currentItems.front() != id) {
                    list->set(kDefaultGroup, mimeType, id + ";");
                }
                added.insert(added.begin(), id);
            } else {
                if (currentIsOurs) {
                    if (!claimed || remembered.empty())
                        list->remove(kDefaultGroup, mimeType);
                    else
                        list->set(kDefaultGroup, mimeType, remembered);
                }
                if (claimed) remember.emplace_back(mimeType, std::nullopt);
            }
            if (added != addedBefore) {
                if (added.empty())
                    list->remove(kAddedGroup, mimeType);
                else
                    list->set(kAddedGroup, mimeType, JoinList(added));
            }
        }
        const std::string updated = list->text();
        const bool written = updated == *text ||
                             !sys::WriteFileAtomically(listFile, updated, sys::SystemFileCalls(), 0644);
        for (const auto& [mimeType, previous] : written ? remember : decltype(remember){}) {
            if (previous)
                reader.WriteRegString(registry::kCurrentUser, kPreviousDefaultsKey, mimeType, *previous);
            else
                reader.DeleteRegValue(registry::kCurrentUser, kPreviousDefaultsKey, mimeType);
        }
    }

    for (std::size_t i = 0; i < kTypeCount; ++i)
        if (!types[i].associated) entriesChanged |= removeFile(entryFile(i));
    if (entriesChanged) runTool("update-desktop-database", folders_.dataHome / "applications");
}

}  // namespace korvel::filetypes
