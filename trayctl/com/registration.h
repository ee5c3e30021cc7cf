#pragma once
// The classes this library serves and their keys in the registry store: what
// DllRegisterServer writes and DllUnregisterServer removes.

#include <string>
#include <vector>

#include "platform/registry/registry_store.h"
#include "trayctl/quillon.h"

namespace quillon {

struct ClassInfo {
    GUID clsid;
    const char* progId;
    GUID defaultInterface;
    const char* defaultInterfaceName;
    GUID eventInterface;
    const char* eventInterfaceName;
    int toolboxBitmap;  // resource number of its toolbox picture
    // A new object with one reference, answering the interface; nullptr when it cannot be made.
    IUnknown* (*create)();
};

const std::vector<ClassInfo>& servedClasses();
const ClassInfo* findClass(const GUID& clsid);

// Writes every class's keys (class id, ProgID, type library, interfaces) into the classes
// root; SELFREG_E_CLASS when a write fails (what was written stays, as on the platform).
HRESULT registerServer(korvel::registry::RegistryStore& store, const std::string& libraryPath);
// Removes those keys with everything below them; keys already gone are no error.
HRESULT unregisterServer(korvel::registry::RegistryStore& store);

// The path of the loaded library holding this code.
std::string thisLibraryPath();

}  // namespace quillon
