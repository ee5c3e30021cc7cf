#pragma once

#include "platform/registry/key_node.h"
#include "platform/registry/store_files.h"
#include "platform/registry/status.h"
#include "platform/registry/value.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvel::registry {

// An open key, as HKEY. The two roots are predefined and always open (Windows numbers).
enum class Key : std::uint32_t { Invalid = 0 };
inline constexpr Key kClassesRoot = Key{0x80000000u};  // HKEY_CLASSES_ROOT
inline constexpr Key kCurrentUser = Key{0x80000001u};  // HKEY_CURRENT_USER

enum class Access : unsigned { Read = 1, Write = 2, ReadWrite = 3 };

enum class Disposition : unsigned { CreatedNewKey = 1, OpenedExistingKey = 2 };

// The per-user registry: HKEY_CURRENT_USER and HKEY_CLASSES_ROOT as trees of keys holding
// string values, one text file per root in `folder` (see text_format.h).
//
// Every call reads the file afresh, so a handle always sees what other processes wrote; a
// handle names a key by its path and reports KeyDeleted once another writer removed it. The
// tree parsed from the file is kept with the bytes it came from, so reading the same bytes
// again costs no parse.
// Every change is a read-modify-write under the folder's lock, saved atomically. Calls are
// safe from several threads.
//
// A file is never cut: one that cannot be read whole (larger than kMaxFileBytes) or that holds
// a line the reader does not understand is never written. A change to it answers
// RegistryCorrupt, a copy of the file is saved beside it as "<file>.damaged", and the change
// is kept in memory: this store object reads it back until the file changes on disk.
class RegistryStore {
public:
    // An empty folder means defaultFolder().
    explicit RegistryStore(std::filesystem::path folder = {});
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // "korvel/registry" in the user's configuration folder (sys::XdgFolder).
    static std::filesystem::path defaultFolder();
    const std::filesystem::path& folder() const { return folder_; }

    // RegCreateKeyEx: opens the key, creating it and its missing parents; read-write handle.
    [[nodiscard]] Status createKey(Key parent, std::string_view subKey, Key& result,
                                   Disposition* disposition = nullptr);
    // RegOpenKeyEx. An empty subKey opens the parent's key again.
    [[nodiscard]] Status openKey(Key parent, std::string_view subKey, Access access, Key& result);
    // RegCloseKey. Closing a root is allowed and does nothing.
    Status closeKey(Key key);

    // RegSetValueEx / RegQueryValueEx / RegDeleteValue. An empty name is the (default) value.
    [[nodiscard]] Status setValue(Key key, std::string_view name, ValueType type, std::string_view data);
    [[nodiscard]] Status queryValue(Key key, std::string_view name, Value& result) const;
    // Several values of one key from one reading of the file; results[i] is empty when the
    // value names[i] is missing.
    [[nodiscard]] Status queryValues(Key key, const std::vector<std::string>& names,
                                     std::vector<std::optional<Value>>& results) const;
    [[nodiscard]] Status deleteValue(Key key, std::string_view name);

    // RegDeleteKey: only a key without subkeys (AccessDenied otherwise).
    [[nodiscard]] Status deleteKey(Key parent, std::string_view subKey);

    // RegEnumKeyEx / RegEnumValue: NoMoreItems past the end.
    [[nodiscard]] Status enumKey(Key key, std::size_t index, std::string& name) const;
    [[nodiscard]] Status enumValue(Key key, std::size_t index, std::string& name, Value& value) const;

    // While a Batch of the store lives, its changes are made in memory under the folder's lock
    // and saved once, when the outermost Batch ends: a run of changes costs one write of each
    // root's file rather than one each, and other processes see all of them or none. Calls from
    // other threads wait until it ends.
    class Batch {
    public:
        explicit Batch(RegistryStore& store);
        ~Batch();  // ends it, as end() does
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Ends the batch now; the outermost saves its changes and answers how the saving went.
        Status end();

    private:
        RegistryStore& store_;
        bool ended_ = false;
    };

private:
    enum class Root { ClassesRoot, CurrentUser };
    struct OpenKey {
        Root root;
        std::vector<std::string> path;
        Access access;
    };

    Status resolve(Key key, Access needed, OpenKey& result) const;
    Status addHandle(OpenKey key, Key& result);
    std::filesystem::path fileOf(Root root) const;
    // The tree of the root's file as this store sees it, for reading.
    Status view(Root root, std::shared_ptr<const KeyNode>& tree) const;
    // The same as a tree of its own to change, whether the file may be written, and what it held.
    Status load(Root root, KeyNode& tree, bool& writable, FileStamp& stamp, std::string& text) const;
    // Runs `change` on the freshly read tree under the lock and saves the result if it changed
    // (during a Batch: on the batch's tree, saved when it ends).
    Status modify(Root root, const std::function<Status(KeyNode& tree)>& change);
    // Writes the root's tree, whose text was `before` when read (see modify).
    Status save(Root root, KeyNode tree, const std::string& before, bool writable, FileStamp stamp);
    static const char* titleOf(Root root);  // the file's first line
    // The tree reads see: during a batch its tree, read from the file once; else view()'s.
    Status readTree(Root root, std::shared_ptr<const KeyNode>& tree) const;
    // The batch's tree of the root, read at its first use (batchMutex_ held, batchLock_ set).
    Status batchTree(Root root, KeyNode*& tree) const;
    // Reads the key's tree and hands `read` the key itself.
    Status inspect(Key key, const std::function<Status(const KeyNode& node)>& read) const;

    // Changes to a damaged file, held in memory as text in the store's own form, for as long
    // as the file is the one they were made to.
    struct Held {
        FileStamp stamp;
        std::string text;
        std::shared_ptr<const KeyNode> tree;  // parsed from text
    };
    // The last tree parsed from a root's file and the bytes it was parsed from.
    struct Parsed {
        std::string contents;
        bool whole = true;
        bool understood = true;
        std::shared_ptr<const KeyNode> tree;
    };

    std::filesystem::path folder_;
    mutable std::mutex mutex_;  // guards the handle table and the held changes
    std::optional<Held> held_[2];  // by Root
    mutable std::mutex parsedMutex_;  // guards parsed_; held while parsing, so one thread parses
    mutable std::optional<Parsed> parsed_[2];  // by Root
    // A batch's state: the folder's lock, and each root's tree as read at its first change.
    struct Pending {
        std::shared_ptr<KeyNode> tree;
        std::string before;
        bool writable = true;
        FileStamp stamp;
        bool changed = false;  // only read so far: nothing to save
    };
    mutable std::recursive_mutex batchMutex_;  // held by a batch while it lives; guards the below
    int batchDepth_ = 0;
    std::optional<FolderLock> batchLock_;  // set while a batch holds the folder's lock
    mutable std::optional<Pending> pending_[2];  // by Root
    std::unordered_map<std::uint32_t, OpenKey> handles_;
    std::uint32_t nextHandle_ = 1;
};

}  // namespace korvel::registry
