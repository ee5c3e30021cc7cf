// The four exported functions of the in-process server; every other symbol stays hidden.

#include "platform/registry/registry_store.h"
#include "trayctl/com/class_factory.h"
#include "trayctl/com/registration.h"
#include "trayctl/host/quillon_host.h"
#include "trayctl/quillon_export.h"

using namespace quillon;

extern "C" {

KORVEL_QUILLON_EXPORT HRESULT DllGetClassObject(const GUID* clsid, const GUID* iid, void** object) {
    // Checked before the ids are dereferenced below.
    if (!clsid || !iid || !object) return E_POINTER;
    // The host class brings its own ClassInfo, so it is served without a lookup by id.
    if (*clsid == CLSID_QuillonHost) return classObjectOf(quillonHostClass(), *iid, object);
    return getClassObject(*clsid, *iid, object);
}

// S_FALSE is a success code too, so a caller has to compare with S_OK rather than test for
// success.
KORVEL_QUILLON_EXPORT HRESULT DllCanUnloadNow() { return module::canUnload() ? S_OK : S_FALSE; }

// Registers into the user's registry store ($XDG_CONFIG_HOME/korvel/registry).
KORVEL_QUILLON_EXPORT HRESULT DllRegisterServer() {
    // No exception may cross the C boundary, and opening the store is inside the try for that
    // reason.
    try {
        korvel::registry::RegistryStore store;
        std::string path = thisLibraryPath();
        // Without a path the keys would name no library to load, so nothing is written.
        if (path.empty()) return SELFREG_E_CLASS;
        return registerServer(store, path);
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

KORVEL_QUILLON_EXPORT HRESULT DllUnregisterServer() {
    // Needs no library path, since the keys are found by their ids alone.
    try {
        korvel::registry::RegistryStore store;
        return unregisterServer(store);
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

}  // extern "C"
