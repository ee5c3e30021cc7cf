/*
 * Serves keys and values by handle from one text file per root. Operations on a key resolve its
 * handle to a root and a path; reads then go through inspect or readTree, while writes go through
 * modify, which loads the tree, applies the change and saves it. A Batch keeps one loaded tree per
 * root for both until it ends. batchMutex_ guards the batch state and is taken before the other
 * two: mutex_ for handles and held trees, and parsedMutex_ for parsed files, which are not held
 * together.
 */
#include "platform/registry/registry_store.h"

#include "platform/registry/key_name.h"
#include "platform/registry/store_files.h"
#include "platform/registry/text_format.h"
#include "platform/system/xdg_folders.h"

#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace korvel::registry {
namespace {

constexpr const char* kLockFileName = ".lock";

// Walks down from root name by name, so an empty path yields root itself; the template serves
// const and changeable trees alike.
template <typename Node>
Node* findKey(Node& root, const std::vector<std::string>& path) {
    Node* node = &root;
    for (const std::string& name : path) {
        node = node->child(name);
        if (!node) return nullptr;
    }
    return node;
}

// Each needed bit has to be granted, so a need of zero bits passes for any handle.
bool allows(Access granted, Access needed) {
    return (static_cast<unsigned>(granted) & static_cast<unsigned>(needed)) ==
           static_cast<unsigned>(needed);
}

}  // namespace

RegistryStore::RegistryStore(std::filesystem::path folder)
    : folder_(folder.empty() ? defaultFolder() : std::move(folder)) {
    // What writers killed in the middle of a save left behind.
    for (const Root root : {Root::ClassesRoot, Root::CurrentUser}) removeStaleTemporaryFiles(fileOf(root));
}

std::filesystem::path RegistryStore::defaultFolder() {
    return sys::XdgFolder(sys::XdgBase::Config) / "korvel" / "registry";
}

const char* RegistryStore::titleOf(Root root) {
    return root == Root::ClassesRoot ? "HKEY_CLASSES_ROOT" : "HKEY_CURRENT_USER";
}

std::filesystem::path RegistryStore::fileOf(Root root) const {
    return folder_ / (root == Root::ClassesRoot ? "HKEY_CLASSES_ROOT.txt" : "HKEY_CURRENT_USER.txt");
}

Status RegistryStore::resolve(Key key, Access needed, OpenKey& result) const {
    if (key == kClassesRoot || key == kCurrentUser) {
        result = {key == kClassesRoot ? Root::ClassesRoot : Root::CurrentUser, {}, Access::ReadWrite};
        return Status::Success;
    }
    {
        std::lock_guard guard(mutex_);
        const auto found = handles_.find(static_cast<std::uint32_t>(key));
        if (found == handles_.end()) return Status::InvalidHandle;
        // Copied out, so the call can go on after the mutex is released even if another thread
        // closes the handle.
        result = found->second;
    }
    return allows(result.access, needed) ? Status::Success : Status::AccessDenied;
}

Status RegistryStore::addHandle(OpenKey key, Key& result) {
    std::lock_guard guard(mutex_);
    // Skip numbers still in use (after wrapping) and the predefined roots' range.
    do {
        result = Key{nextHandle_};
        nextHandle_ = nextHandle_ + 1 >= 0x80000000u ? 1 : nextHandle_ + 1;
    } while (handles_.contains(static_cast<std::uint32_t>(result)));
    handles_.emplace(static_cast<std::uint32_t>(result), std::move(key));
    return Status::Success;
}

// Reads the file on each call, so writes by other processes are seen, but parses it again only
// when its contents differ from those parsed last.
Status RegistryStore::view(Root root, std::shared_ptr<const KeyNode>& tree) const {
    StoreFile file;
    if (const Status status = readStoreFile(fileOf(root), file); status != Status::Success) return status;
    bool writable = true;
    {
        std::lock_guard guard(parsedMutex_);
        std::optional<Parsed>& parsed = parsed_[static_cast<int>(root)];
        if (!parsed || parsed->whole != file.whole || parsed->contents != file.contents) {
            bool understood = true;
            auto fresh = std::make_shared<const KeyNode>(parseRegistryText(file.contents, &understood));
            parsed = Parsed{std::move(file.contents), file.whole, understood, std::move(fresh)};
        }
        tree = parsed->tree;
        writable = parsed->whole && parsed->understood;
    }
    if (writable) return Status::Success;
    std::lock_guard guard(mutex_);
    const std::optional<Held>& held = held_[static_cast<int>(root)];
    // A held tree counts only while the file still has the stamp it was made from; once the file
    // changes, the file's own tree is used.
    if (held && held->stamp == file.stamp) tree = held->tree;
    return Status::Success;
}

// Unlike view, this parses a tree of the caller's own, which may be changed. text returns the
// file's contents even when the tree comes from held text.
Status RegistryStore::load(Root root, KeyNode& tree, bool& writable, FileStamp& stamp, std::string& text) const {
    StoreFile file;
    if (const Status status = readStoreFile(fileOf(root), file); status != Status::Success) return status;
    bool understood = true;
    tree = parseRegistryText(file.contents, &understood);
    writable = file.whole && understood;
    stamp = file.stamp;
    text = std::move(file.contents);
    if (writable) return Status::Success;
    std::lock_guard guard(mutex_);
    const std::optional<Held>& held = held_[static_cast<int>(root)];
    // Parsed afresh because the held tree is const and shared with readers.
    if (held && held->stamp == file.stamp) tree = parseRegistryText(held->text);
    return Status::Success;
}

// Runs change on the tree and saves the result, or leaves saving to the end of a batch. Outside a
// batch a failing change is simply dropped, but inside one the tree lives on, so change must find
// its errors before it alters anything.
Status RegistryStore::modify(Root root, const std::function<Status(KeyNode& tree)>& change) {
    // A thread inside a Batch already holds this mutex and locks it again here, so it has to be
    // recursive.
    std::lock_guard batchGuard(batchMutex_);
    if (batchLock_) {
        KeyNode* tree = nullptr;
        if (const Status status = batchTree(root, tree); status != Status::Success) return status;
        pending_[static_cast<int>(root)]->changed = true;
        return change(*tree);
    }
    if (const Status status = ensureFolder(folder_); status != Status::Success) return status;
    FolderLock lock;
    if (const Status status = lock.acquire(folder_ / kLockFileName); status != Status::Success)
        return status;

    // Re-read under the lock: another process may have written since this one last looked.
    KeyNode tree;
    bool writable = true;
    FileStamp stamp;
    std::string before;
    if (const Status status = load(root, tree, writable, stamp, before); status != Status::Success)
        return status;
    // The file's raw text could differ from the formatted tree even without a change, and save
    // would then report one.
    if (!writable) before = formatRegistryText(tree, titleOf(root));  // what this store holds of it
    if (const Status status = change(tree); status != Status::Success) return status;
    return save(root, std::move(tree), before, writable, stamp);
}

Status RegistryStore::save(Root root, KeyNode tree, const std::string& before, bool writable, FileStamp stamp) {
    const std::string after = formatRegistryText(tree, titleOf(root));
    // Equal texts mean that nothing changed, as when a value is set to what it already is, so
    // nothing is written.
    if (after == before) return Status::Success;
    if (after.size() > kMaxFileBytes) return Status::CantWrite;
    auto changed = std::make_shared<const KeyNode>(std::move(tree));
    if (writable) {
        const Status status = replaceFileAtomically(fileOf(root), after);
        // The next reading most likely finds just this.
        std::lock_guard guard(parsedMutex_);
        // Only a successful write replaces the cached parse; after a failure the earlier one
        // stays.
        if (status == Status::Success) parsed_[static_cast<int>(root)] = Parsed{after, true, true, std::move(changed)};
        return status;
    }

    // Writing would drop what could not be read: the file stays, a copy of it is kept beside
    // it, and the change lives on in memory.
    (void)saveDamagedCopy(fileOf(root));
    std::lock_guard guard(mutex_);
    // The stamp is that of the file as it was read, so view and load use this tree until the file
    // changes. The caller gets RegistryCorrupt although the change is kept in memory.
    held_[static_cast<int>(root)] = Held{stamp, after, std::move(changed)};
    return Status::RegistryCorrupt;
}

// Loads a root at its first use in a batch and hands out the same tree afterwards. pending_ is
// filled last, so a failed load leaves it empty and the next use tries again.
Status RegistryStore::batchTree(Root root, KeyNode*& tree) const {
    std::optional<Pending>& pending = pending_[static_cast<int>(root)];
    if (!pending) {
        Pending fresh{std::make_shared<KeyNode>()};
        if (const Status status = load(root, *fresh.tree, fresh.writable, fresh.stamp, fresh.before);
            status != Status::Success)
            return status;
        if (!fresh.writable) fresh.before = formatRegistryText(*fresh.tree, titleOf(root));
        pending = std::move(fresh);
    }
    tree = pending->tree.get();
    return Status::Success;
}

// Inside a batch the reader gets the pending tree and so sees changes not yet saved. Later changes
// alter that same tree, so the caller must hold batchMutex_ while using it.
Status RegistryStore::readTree(Root root, std::shared_ptr<const KeyNode>& tree) const {
    std::lock_guard batchGuard(batchMutex_);
    if (!batchLock_) return view(root, tree);
    KeyNode* pending = nullptr;
    if (const Status status = batchTree(root, pending); status != Status::Success) return status;
    tree = pending_[static_cast<int>(root)]->tree;
    return Status::Success;
}

// Leaves batchMutex_ locked until end, so reads and writes of other threads wait for the whole
// batch. Batches may nest on one thread; only the outermost tries to take the folder lock.
RegistryStore::Batch::Batch(RegistryStore& store) : store_(store) {
    store_.batchMutex_.lock();
    if (store_.batchDepth_++ > 0 || ensureFolder(store_.folder_) != Status::Success) return;
    // Without the lock the changes are saved one by one, as outside a batch.
    if (store_.batchLock_.emplace().acquire(store_.folder_ / kLockFileName) != Status::Success)
        store_.batchLock_.reset();
}

RegistryStore::Batch::~Batch() { (void)end(); }

Status RegistryStore::Batch::end() {
    // An explicit end followed by the destructor must not lower the depth or unlock twice.
    if (std::exchange(ended_, true)) return Status::Success;
    Status result = Status::Success;
    // An inner end returns Success without saving, since the trees are saved when the outermost
    // batch ends.
    if (--store_.batchDepth_ == 0) {
        for (const Root root : {Root::ClassesRoot, Root::CurrentUser}) {
            std::optional<Pending>& pending = store_.pending_[static_cast<int>(root)];
            if (!pending || !pending->changed) {
                pending.reset();
                continue;
            }
            const Status saved =
                store_.save(root, std::move(*pending->tree), pending->before, pending->writable, pending->stamp);
            // The first failure is the one reported, but it does not keep the second root from
            // being saved.
            if (result == Status::Success) result = saved;
            pending.reset();
        }
        // Released after both saves, so that the lock covers everything from loading the trees to
        // writing them.
        store_.batchLock_.reset();
    }
    store_.batchMutex_.unlock();
    return result;
}

// A handle holds a path, not a node, so the key is looked up anew on each call. KeyDeleted means
// the path no longer leads to a key; one created again at the same path answers the old handle.
Status RegistryStore::inspect(Key key, const std::function<Status(const KeyNode& node)>& read) const {
    OpenKey open;
    if (const Status status = resolve(key, Access::Read, open); status != Status::Success) return status;
    std::lock_guard batchGuard(batchMutex_);  // the tree read stays the batch's while in use
    std::shared_ptr<const KeyNode> tree;
    if (const Status status = readTree(open.root, tree); status != Status::Success) return status;
    const KeyNode* node = findKey(*tree, open.path);
    return node ? read(*node) : Status::KeyDeleted;
}

Status RegistryStore::createKey(Key parent, std::string_view subKey, Key& result,
                                Disposition* disposition) {
    result = Key::Invalid;
    OpenKey open;
    if (const Status status = resolve(parent, Access::Write, open); status != Status::Success)
        return status;
    const auto names = splitKeyPath(subKey);
    // The limit counts from the root: a handle 510 levels deep takes two more names, not three.
    if (!names || open.path.size() + names->size() > kMaxKeyDepth) return Status::InvalidParameter;

    bool existed = true;
    const Status status = modify(open.root, [&](KeyNode& tree) {
        KeyNode* node = findKey(tree, open.path);
        if (!node) return Status::KeyDeleted;
        for (const std::string& name : *names) {
            if (!node->child(name)) existed = false;
            node = &node->ensureChild(name);
        }
        return Status::Success;
    });
    if (status != Status::Success) return status;

    if (disposition)
        *disposition = existed ? Disposition::OpenedExistingKey : Disposition::CreatedNewKey;
    open.path.insert(open.path.end(), names->begin(), names->end());
    open.access = Access::ReadWrite;
    return addHandle(std::move(open), result);
}

Status RegistryStore::openKey(Key parent, std::string_view subKey, Access access, Key& result) {
    result = Key::Invalid;
    OpenKey open;
    // Asks for no access, so even a handle without read access can be the parent of an open.
    if (const Status status = resolve(parent, Access{0}, open); status != Status::Success)
        return status;
    const auto names = splitKeyPath(subKey);
    if (!names || open.path.size() + names->size() > kMaxKeyDepth) return Status::InvalidParameter;

    std::lock_guard batchGuard(batchMutex_);  // the tree read stays the batch's while in use
    std::shared_ptr<const KeyNode> tree;
    if (const Status status = readTree(open.root, tree); status != Status::Success) return status;
    const KeyNode* node = findKey(*tree, open.path);
    if (!node) return Status::KeyDeleted;
    if (!findKey(*node, *names)) return Status::NotFound;

    open.path.insert(open.path.end(), names->begin(), names->end());
    open.access = access;
    return addHandle(std::move(open), result);
}

Status RegistryStore::closeKey(Key key) {
    if (key == kClassesRoot || key == kCurrentUser) return Status::Success;
    std::lock_guard guard(mutex_);
    return handles_.erase(static_cast<std::uint32_t>(key)) ? Status::Success : Status::InvalidHandle;
}

Status RegistryStore::setValue(Key key, std::string_view name, ValueType type, std::string_view data) {
    if (!isSupported(type)) return Status::InvalidParameter;
    OpenKey open;
    if (const Status status = resolve(key, Access::Write, open); status != Status::Success) return status;
    return modify(open.root, [&](KeyNode& tree) {
        KeyNode* node = findKey(tree, open.path);
        if (!node) return Status::KeyDeleted;
        node->setValue(name, Value{type, std::string(data)});
        return Status::Success;
    });
}

Status RegistryStore::queryValue(Key key, std::string_view name, Value& result) const {
    return inspect(key, [&](const KeyNode& node) {
        const Value* value = node.value(name);
        if (!value) return Status::NotFound;
        result = *value;
        return Status::Success;
    });
}

Status RegistryStore::queryValues(Key key, const std::vector<std::string>& names,
                                  std::vector<std::optional<Value>>& results) const {
    // One slot per name: a missing value stays empty and is no error. The values come from a
    // single tree, so they belong together even if another process writes meanwhile.
    results.assign(names.size(), std::nullopt);
    return inspect(key, [&](const KeyNode& node) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (const Value* value = node.value(names[i])) results[i] = *value;
        return Status::Success;
    });
}

Status RegistryStore::deleteValue(Key key, std::string_view name) {
    OpenKey open;
    if (const Status status = resolve(key, Access::Write, open); status != Status::Success) return status;
    return modify(open.root, [&](KeyNode& tree) {
        KeyNode* node = findKey(tree, open.path);
        if (!node) return Status::KeyDeleted;
        return node->removeValue(name) ? Status::Success : Status::NotFound;
    });
}

Status RegistryStore::deleteKey(Key parent, std::string_view subKey) {
    OpenKey open;
    if (const Status status = resolve(parent, Access::Write, open); status != Status::Success)
        return status;
    auto names = splitKeyPath(subKey);
    // An empty subKey would mean the handle's own key, which cannot be deleted this way.
    if (!names || names->empty()) return Status::InvalidParameter;
    // For "a\b\c" the owner is "a\b" and the last name is "c".
    const std::string last = std::move(names->back());
    names->pop_back();

    return modify(open.root, [&](KeyNode& tree) {
        KeyNode* node = findKey(tree, open.path);
        if (!node) return Status::KeyDeleted;
        KeyNode* owner = findKey(*node, *names);
        const KeyNode* target = owner ? owner->child(last) : nullptr;
        if (!target) return Status::NotFound;
        // Only subkeys block the deletion; the key's values go with it.
        if (target->childCount() > 0) return Status::AccessDenied;
        owner->removeChild(last);
        return Status::Success;
    });
}

Status RegistryStore::enumKey(Key key, std::size_t index, std::string& name) const {
    return inspect(key, [&](const KeyNode& node) {
        // The list is built anew for each call, so indexes shift after a deletion: deleting subkey
        // 0 makes the former 1 the new 0.
        const auto children = node.children();
        if (index >= children.size()) return Status::NoMoreItems;
        name = children[index]->name();
        return Status::Success;
    });
}

Status RegistryStore::enumValue(Key key, std::size_t index, std::string& name, Value& value) const {
    return inspect(key, [&](const KeyNode& node) {
        // Places follow the order of first writing, and removing a value moves the later ones
        // down.
        if (index >= node.values().size()) return Status::NoMoreItems;
        name = node.values()[index].first;
        value = node.values()[index].second;
        return Status::Success;
    });
}

}  // namespace korvel::registry
