#pragma once
// Brings the desktop in line with the associations in the registry store, on the "associations
// changed" notification: for each associated type a desktop entry "korvel-<name>.desktop" in
// $XDG_DATA_HOME/applications made the default for the type's MIME types in
// $XDG_CONFIG_HOME/mimeapps.list, the previous default remembered; for a type no longer
// associated, the remembered default given back and the entry removed.
//
// A mimeapps.list that cannot be read whole, holds NUL bytes or may not be written is left as it
// is; every file is replaced atomically, so the user's other associations never suffer.

#include "platform/registry/registry_store.h"

#include <filesystem>
#include <string>
#include <vector>

namespace korvel::filetypes {

struct XdgFolders {
    std::filesystem::path dataHome;    // by sys::XdgFolder's rule
    std::filesystem::path configHome;
    static XdgFolders fromEnvironment();
};

// Where the bridge remembers the defaults it replaced (current user's root; one value per MIME
// type, the previous "Default Applications" value, "" when there was none).
inline constexpr std::string_view kPreviousDefaultsKey = "Software\\Lindqvar\\Korvel\\MimeDefaults";

// The MIME types a type's files have: the shared MIME database's types for "*.<name>", or, when
// it knows none, the type of our own declared in our package ("video/x-korvel-<name>").
std::vector<std::string> MimeTypesOf(std::size_t index);
// Whether MimeTypesOf(index) is a type of our own.
bool NeedsOwnMimeType(std::size_t index);

// The shared-mime-info package declaring our own MIME types for those of these types that need
// one; "" when none does. The same package is installed system-wide with the player.
std::string OwnMimePackage(const std::vector<std::size_t>& indexes);

// The Exec value of a desktop entry for a shell command: the quoted program, "%1" as "%f",
// escaped for the desktop entry format. "" when the command names no program.
std::string ExecLine(std::string_view command);

class XdgBridge {
public:
    XdgBridge(registry::RegistryStore& store, XdgFolders folders);

    void sync();

    std::filesystem::path entryFile(std::size_t index) const;
    std::filesystem::path mimeAppsFile() const { return folders_.configHome / "mimeapps.list"; }
    std::filesystem::path mimePackageFile() const;

private:
    registry::RegistryStore& store_;
    XdgFolders folders_;
};

}  // namespace korvel::filetypes
