#pragma once
// Brings the desktop in line with the associations in the registry store, on the "associations
// changed" notification and at every start: while the application is registered
// (kApplicationKey), the player's entries (desktop_entries.h) in $XDG_DATA_HOME/applications,
// written from its commands; the player's entry made the default in
// $XDG_CONFIG_HOME/mimeapps.list for each MIME type of an associated type, the previous default
// remembered; for a MIME type no longer associated, the remembered default given back.
// Files are written only when they differ from what the store says, so an unchanged desktop
// costs a few reads.
//
// A mimeapps.list that cannot be read whole, holds NUL bytes or may not be written is left as it
// is, and sync() says so; every file is replaced atomically, so the user's other associations
// never suffer.

#include "filetypes/desktop_caches.h"
#include "filetypes/desktop_entries.h"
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
// Every MIME type of every type, once each, in table order, then those of the types played but
// not associable and of playlist files: what the player's entry lists.
std::vector<std::string> AllMimeTypes();
// Whether MimeTypesOf(index) is a type of our own.
bool NeedsOwnMimeType(std::size_t index);

// The shared-mime-info package declaring our own MIME types for those of these types that need
// one; "" when none does. The same package is installed system-wide with the player.
std::string OwnMimePackage(const std::vector<std::size_t>& indexes);

// Where the last problem told to the user is kept (current user's root), so it is told once.
inline constexpr std::string_view kProblemKey = "Software\\Lindqvar\\Korvel";
inline constexpr std::string_view kProblemValue = "DesktopProblem";

class XdgBridge {
public:
    // caches: where the desktop's caches are refreshed after a change; null: at once.
    XdgBridge(registry::RegistryStore& store, XdgFolders folders, DesktopCaches* caches = nullptr);

    struct Outcome {
        std::string problem;      // what could not be brought in line; "" when all is
        bool newProblem = false;  // a problem not told before (the last one told is remembered)
        bool inLine() const { return problem.empty(); }
    };
    Outcome sync();

    std::filesystem::path playerEntryFile() const;
    std::filesystem::path addEntryFile() const;
    // "korvel-<name>.desktop" of earlier versions, removed.
    std::filesystem::path legacyEntryFile(std::size_t index) const;
    std::filesystem::path mimeAppsFile() const { return folders_.configHome / "mimeapps.list"; }
    std::filesystem::path mimePackageFile() const;

private:
    registry::RegistryStore& store_;
    XdgFolders folders_;
    DesktopCaches atOnce_;
    DesktopCaches& caches_;
};

}  // namespace korvel::filetypes
