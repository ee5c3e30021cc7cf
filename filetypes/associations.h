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

namespace korvel::filetypes {

using registry::Key;

// The user's per-extension choice, under the current user's root.
inline constexpr std::string_view kFileExtsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

class Associations {
public:
    // programPath: the player's full path, written (quoted) into every command. iconFolder: the
    // folder (ending in "/") whose "icons/<name>.ico" become the classes' icons.
    // associationsChanged: the shell's "associations changed" notification.
    Associations(registry::RegistryStore& store, std::string programPath, std::string iconFolder,
                 std::function<void()> associationsChanged = {});

    std::string ReadRegString(Key root, std::string_view key, std::string_view valueName,
                              std::string_view defaultValue) const;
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
    // One flag per type, in table order: set associates, clear de-associates.
    void ApplyAssociations(std::span<const std::int16_t> flags);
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
        explicit Batch(Associations& owner);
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
    std::function<void()> associationsChanged_;
    int batchDepth_ = 0;
    bool notificationPending_ = false;
};

}  // namespace korvel::filetypes
