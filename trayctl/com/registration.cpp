/*
 * Writes and removes the registry keys through which a container finds the library's classes, and
 * looks a class up by its id. registerServer and unregisterServer both walk servedClasses and
 * build their paths from the same ids, so a key added under a new root in one needs its removal in
 * the other. Writer carries a failed write along in a flag and deleteTree in its result; both
 * functions then join that with the result of ending the batch.
 */
#include "trayctl/com/registration.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>

namespace quillon {

using korvel::registry::Access;
using korvel::registry::Key;
using korvel::registry::kClassesRoot;
using korvel::registry::RegistryStore;
using korvel::registry::Status;
using korvel::registry::ValueType;

namespace {

constexpr char kTypeLibName[] = "Nimbrel";
// Used as a key name under TypeLib and as the version value of classes and interfaces; the two
// have to agree for the library to be found from an interface.
constexpr char kTypeLibVersion[] = "1.0";
// The type library's locale, 1033 (US English), as its key names it: in hexadecimal.
constexpr char kTypeLibLocale[] = "409";
// Dual interfaces and dispatch-only event interfaces are marshalled by the automation stubs.
constexpr char kAutomationProxy[] = "{00020424-0000-0000-C000-000000000046}";
constexpr char kDispatchProxy[] = "{00020420-0000-0000-C000-000000000046}";

// Remembers a failure instead of stopping, so one refused value does not keep the later ones from
// being written.
struct Writer {
    RegistryStore& store;
    bool ok = true;

    // The callers pass an empty name for the key's default value.
    void put(const std::string& path, const std::string& name, const std::string& data) {
        Key key{};
        if (store.createKey(kClassesRoot, path, key) != Status::Success) {
            ok = false;
            return;
        }
        if (store.setValue(key, name, ValueType::String, data) != Status::Success) ok = false;
        // Reached after a failed setValue too, so the key is not left open.
        store.closeKey(key);
    }
};

// Deletes path and everything below it. False when something could not be deleted.
bool deleteTree(RegistryStore& store, const std::string& path) {
    Key key{};
    Status opened = store.openKey(kClassesRoot, path, Access::ReadWrite, key);
    // A key already gone counts as deleted, so unregistering twice, or after a partial
    // registration, still succeeds.
    if (opened == Status::NotFound) return true;
    if (opened != Status::Success) return false;
    bool ok = true;
    // The names are collected before anything is deleted, because deletion shifts the indexes:
    // with A, B and C, removing A at index 0 moves B to 0, and index 1 would then give C.
    std::vector<std::string> children;
    std::string name;
    for (std::size_t i = 0; store.enumKey(key, i, name) == Status::Success; ++i) children.push_back(name);
    store.closeKey(key);
    // The recursive call stands left of &&, so the remaining children are still deleted after one
    // has failed.
    for (const auto& child : children) ok = deleteTree(store, path + "\\" + child) && ok;
    Status deleted = store.deleteKey(kClassesRoot, path);
    return ok && (deleted == Status::Success || deleted == Status::NotFound);
}

std::string clsidKey(const ClassInfo& c) { return "CLSID\\" + guidText(c.clsid); }

}  // namespace

// The pointer leads into the list servedClasses refers to, so the caller must not free it; an
// unknown id gives nullptr.
const ClassInfo* findClass(const GUID& clsid) {
    for (const auto& c : servedClasses())
        if (c.clsid == clsid) return &c;
    return nullptr;
}

HRESULT registerServer(RegistryStore& store, const std::string& libraryPath) {
    // Saved in one write rather than one per value: this runs at a player's first start.
    RegistryStore::Batch batch(store);
    Writer w{store};
    const std::string lib = guidText(LIBID_Nimbrel);
    // For /opt/q/libquillon.so this is /opt/q.
    const std::string folder = std::filesystem::path(libraryPath).parent_path().string();
    w.put("TypeLib\\" + lib + "\\" + kTypeLibVersion, "", kTypeLibName);
    w.put("TypeLib\\" + lib + "\\" + kTypeLibVersion + "\\FLAGS", "", "0");
    w.put("TypeLib\\" + lib + "\\" + kTypeLibVersion + "\\HELPDIR", "", folder);
    // The last key names the platform, in the place where Windows has win32 or win64.
    w.put("TypeLib\\" + lib + "\\" + kTypeLibVersion + "\\" + kTypeLibLocale + "\\linux", "", libraryPath);
    char status[16];
    // A 32-bit unsigned number has at most ten digits, so sixteen bytes hold it with its
    // terminator.
    std::snprintf(status, sizeof status, "%u", unsigned(kControlMiscStatus));
    for (const auto& c : servedClasses()) {
        const std::string key = clsidKey(c);
        w.put(key, "", c.progId);
        w.put(key + "\\InprocServer32", "", libraryPath);
        // Apartment tells COM to call an object only on the thread of the apartment it was created
        // in.
        w.put(key + "\\InprocServer32", "ThreadingModel", "Apartment");
        w.put(key + "\\ProgID", "", c.progId);
        w.put(key + "\\VERSION", "", kTypeLibVersion);
        w.put(key + "\\TypeLib", "", lib);
        // The key has no data: its presence alone marks the class as a control.
        w.put(key + "\\Control", "", "");
        w.put(key + "\\MiscStatus", "", "0");
        // Subkey 1 is the content aspect (DVASPECT_CONTENT); the 0 above applies to aspects
        // without a subkey of their own.
        w.put(key + "\\MiscStatus\\1", "", status);
        w.put(key + "\\ToolboxBitmap32", "", libraryPath + ", " + std::to_string(c.toolboxBitmap));
        w.put(c.progId, "", c.progId);
        // The way back from ProgID to class id, for hosts that create the control by name.
        w.put(std::string(c.progId) + "\\CLSID", "", guidText(c.clsid));
        const std::pair<GUID, std::pair<const char*, const char*>> interfaces[] = {
            {c.defaultInterface, {c.defaultInterfaceName, kAutomationProxy}},
            {c.eventInterface, {c.eventInterfaceName, kDispatchProxy}}};
        for (const auto& [iid, info] : interfaces) {
            const std::string ikey = "Interface\\" + guidText(iid);
            w.put(ikey, "", info.first);
            w.put(ikey + "\\ProxyStubClsid32", "", info.second);
            w.put(ikey + "\\TypeLib", "", lib);
            w.put(ikey + "\\TypeLib", "Version", kTypeLibVersion);
        }
    }
    // The batch is ended before w.ok is looked at, so a single failed write does not skip the save
    // or hide its result.
    const bool saved = batch.end() == Status::Success;
    return w.ok && saved ? S_OK : SELFREG_E_CLASS;
}

HRESULT unregisterServer(RegistryStore& store) {
    RegistryStore::Batch batch(store);
    bool ok = true;
    for (const auto& c : servedClasses()) {
        // Each deletion stands left of &&, so a failure is remembered while the rest is still
        // removed.
        ok = deleteTree(store, clsidKey(c)) && ok;
        ok = deleteTree(store, c.progId) && ok;
        ok = deleteTree(store, "Interface\\" + guidText(c.defaultInterface)) && ok;
        ok = deleteTree(store, "Interface\\" + guidText(c.eventInterface)) && ok;
    }
    ok = deleteTree(store, "TypeLib\\" + guidText(LIBID_Nimbrel)) && ok;
    ok = batch.end() == Status::Success && ok;
    return ok ? S_OK : SELFREG_E_CLASS;
}

std::string thisLibraryPath() {
    // dladdr finds the loaded module that contains an address, here that of this very function; an
    // empty result means the loader could not name it.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&thisLibraryPath), &info) || !info.dli_fname) return {};
    // With an error code canonical does not throw for a path it cannot resolve but returns an
    // empty one, and the loader's own name is used instead.
    std::error_code ignored;
    auto path = std::filesystem::canonical(info.dli_fname, ignored);
    return path.empty() ? std::string(info.dli_fname) : path.string();
}

}  // namespace quillon
