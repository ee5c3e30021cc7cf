#pragma once
// The registry work behind a file-type association: a class per type with an "open" and an
// "Add To Playlist" verb, the extension pointed at the class, and the extension's previous
// class kept ("OldAss", "OldProgID") so that removing the association gives it back.
//
// Registry calls report nothing, as the shell's own helpers do: a key that cannot be opened or
// created makes a read answer its default and a write or delete do nothing.

#include "platform/registry/registry_store.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvel::filetypes {

using registry::Key;

// The user's per-extension choice, under the current user's root.
inline constexpr std::string_view kFileExtsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

// The player as an application of its own (classes root), as "Open With" offers it for every type
// whether associated or not: its "open" and "Add To Playlist" commands and its icon.
inline constexpr std::string_view kApplicationKey = "Applications\\korvel";

class Associations {
public:
    // programPath: the player's full path, written (quoted) into every command. iconFolder: the
    // folder (ending in "/") whose "icons/<name>.ico" become the classes' icons.
    // associationsChanged: the shell's "associations changed" notification; it answers whether
    // the desktop followed. When it did not, the extensions associated since the last
    // notification are given back, so that the store never says "associated" while the desktop
    // opens the files with another program.
    Associations(registry::RegistryStore& store, std::string programPath, std::string iconFolder,
                 std::function<bool()> associationsChanged = {});

    std::string ReadRegString(Key root, std::string_view key, std::string_view valueName,
                              std::string_view defaultValue) const;
    // Writes nothing when the value holds that text already.
    void WriteRegString(Key root, std::string_view key, std::string_view valueName,
                        std::string_view text);
    void DeleteRegValue(Key root, std::string_view key, std::string_view valueName);
    // Deletes a key that has no subkeys; nothing happens otherwise.
    void DeleteRegKey(Key root, std::string_view key);

    void RegisterVerb(std::string_view progID, std::string_view description, std::string_view verb,
                      std::string_view iconFile, std::string_view commandSuffix);
    // Indexes outside the table do nothing.
    void AssociateType(std::int16_t index);
    void DeassociateType(std::int16_t index);
    // One flag per type, in table order: set associates, clear de-associates. The application is
    // registered and the desktop is checked against the store every time, changed or not: it
    // may have drifted (a moved program folder, a mimeapps.list writable again).
    void ApplyAssociations(std::span<const std::int16_t> flags);
    // The application key (kApplicationKey) for this program; removing it takes the player's
    // desktop entries away.
    void RegisterApplication();
    void UnregisterApplication();
    bool IsAssociated(std::string_view extension, std::string_view progID) const;
    void AssociateExtension(std::string_view extension, std::string_view progID);
    void DeassociateExtension(std::string_view extension, std::string_view progID);
    // The class of ".<name>", or "-1" when it has none.
    std::string ExtensionProgID(std::string_view name) const;

    // "\"<program>\" %1": the command of the "open" verb.
    std::string OpenCommand() const;
    const std::string& iconFolder() const { return iconFolder_; }
    registry::RegistryStore& store() { return store_; }

    // Holds the notification back while it lives and sends it once at its end when anything
    // asked for it, so that 24 types changed at once bring the desktop in line once.
    class Batch {
    public:
        // recheck: notify at the end even when nothing asked for it.
        explicit Batch(Associations& owner, bool recheck = false);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Associations& owner_;
    };

private:
    void notify();

    registry::RegistryStore& store_;
    std::string programPath_;
    std::string iconFolder_;
    std::function<bool()> associationsChanged_;
    int batchDepth_ = 0;
    bool notificationPending_ = false;
    // (extension, progID) associated since the last notification.
    std::vector<std::pair<std::string, std::string>> newlyAssociated_;
};

}  // namespace korvel::filetypes
