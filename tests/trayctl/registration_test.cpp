// Self-registration: the library's entry points, loaded as a host loads them, write and remove
// the class keys in a registry store of a temporary home.

#include <dlfcn.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "platform/registry/registry_store.h"
#include "tests/support/temp_folder.h"
#include "trayctl/quillon.h"

using namespace quillon;
using korvel::registry::Access;
using korvel::registry::Key;
using korvel::registry::kClassesRoot;
using korvel::registry::RegistryStore;
using korvel::registry::Status;
using korvel::registry::Value;

namespace {

std::string valueOf(RegistryStore& store, const std::string& path, const std::string& name = "") {
    Key key{};
    if (store.openKey(kClassesRoot, path, Access::Read, key) != Status::Success) return "<none>";
    Value value;
    Status status = store.queryValue(key, name, value);
    // The status is kept and judged after the close, so the key is released on both outcomes.
    store.closeKey(key);
    return status == Status::Success ? value.data : "<no value>";
}

bool keyExists(RegistryStore& store, const std::string& path) {
    Key key{};
    if (store.openKey(kClassesRoot, path, Access::Read, key) != Status::Success) return false;
    store.closeKey(key);
    return true;
}

// Loads the library for the life of one test. Declare it before anything obtained from it, such as
// a factory reference: locals die in reverse order, and the code behind the reference must still
// be mapped when it is released.
struct Library {
    // RTLD_NOW resolves every symbol here, so an unresolved one shows up as a null handle with a
    // dlerror text, not as a crash in a later call. RTLD_LOCAL keeps the library's symbols out of
    // global lookup.
    void* handle = dlopen(QUILLON_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ~Library() {
        if (handle) dlclose(handle);
    }
    // Gives null for a name that is not exported, so the tests assert the result before calling
    // it. The handle must be asserted first, since dlsym takes a null handle as a different kind
    // of search.
    template <class Fn>
    Fn get(const char* name) { return reinterpret_cast<Fn>(dlsym(handle, name)); }
};

struct RegistrationTest : ::testing::Test {
    korvel::test::TempFolder home;
    std::string savedConfig;
    // Runs before the library is loaded, so its registry calls land below the temporary home and
    // not in the user's own configuration.
    void SetUp() override {
        if (const char* c = getenv("XDG_CONFIG_HOME")) savedConfig = c;
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    }
    void TearDown() override {
        // An empty savedConfig stands for a variable that was not set, so it is removed again and
        // not left behind as empty text.
        if (savedConfig.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    }
};

TEST_F(RegistrationTest, RegisterWritesClassesAndUnregisterTakesThemAway) {
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << dlerror();
    auto reg = lib.get<DllRegisterServerFn>("DllRegisterServer");
    auto unreg = lib.get<DllUnregisterServerFn>("DllUnregisterServer");
    ASSERT_TRUE(reg && unreg);

    // A second view of the same data: the test opens the folder the redirected configuration path
    // leads the library to, and reads there what the library wrote.
    RegistryStore store(home / "config" / "korvel" / "registry");
    // Something of another program that must survive both calls.
    Key other{};
    ASSERT_EQ(store.createKey(kClassesRoot, "CLSID\\{00000000-1111-2222-3333-444444444444}", other), Status::Success);
    store.closeKey(other);

    ASSERT_EQ(reg(), S_OK);
    ASSERT_EQ(reg(), S_OK);  // twice is the same as once
    // The registered path is compared in its absolute form with links resolved, whatever form the
    // build passes in QUILLON_LIBRARY.
    const std::string library = std::filesystem::canonical(QUILLON_LIBRARY).string();
    struct Class {
        GUID clsid;
        std::string progId;
    } classes[] = {{CLSID_TrayIcon, kTrayIconProgId}, {CLSID_ToolTipOnDemand, kToolTipOnDemandProgId}};
    // The last check of the loop spells its keys in lower case, so it passes only if key lookup
    // ignores case.
    for (const auto& c : classes) {
        const std::string key = "CLSID\\" + guidText(c.clsid);
        EXPECT_EQ(valueOf(store, key + "\\InprocServer32"), library);
        EXPECT_EQ(valueOf(store, key + "\\InprocServer32", "ThreadingModel"), "Apartment");
        EXPECT_EQ(valueOf(store, key + "\\ProgID"), c.progId);
        EXPECT_EQ(valueOf(store, key + "\\MiscStatus\\1"), "132497");
        EXPECT_EQ(valueOf(store, key + "\\TypeLib"), "{E0461D71-0B0B-472D-B786-4CCFA7317603}");
        EXPECT_EQ(valueOf(store, c.progId + "\\CLSID"), guidText(c.clsid));
        // What a host does: ProgID -> class id -> library.
        EXPECT_EQ(valueOf(store, "clsid\\" + valueOf(store, c.progId + "\\clsid") + "\\inprocserver32"), library);
    }
    EXPECT_EQ(valueOf(store, "TypeLib\\{E0461D71-0B0B-472D-B786-4CCFA7317603}\\1.0"), "Nimbrel");
    // Under its locale, 1033, written in hexadecimal as type library keys are.
    EXPECT_EQ(valueOf(store, "TypeLib\\{E0461D71-0B0B-472D-B786-4CCFA7317603}\\1.0\\409\\linux"), library);
    // 1033 is 0x409, so the library's entry sits under 409 and no key for locale 0 may appear
    // beside it.
    EXPECT_FALSE(keyExists(store, "TypeLib\\{E0461D71-0B0B-472D-B786-4CCFA7317603}\\1.0\\0"));

    ASSERT_EQ(unreg(), S_OK);
    ASSERT_EQ(unreg(), S_OK);  // nothing left to remove is no error
    for (const auto& c : classes) {
        EXPECT_FALSE(keyExists(store, "CLSID\\" + guidText(c.clsid)));
        EXPECT_FALSE(keyExists(store, c.progId));
    }
    EXPECT_FALSE(keyExists(store, "TypeLib\\{E0461D71-0B0B-472D-B786-4CCFA7317603}"));
    EXPECT_FALSE(keyExists(store, "Interface\\" + guidText(IID__TrayIcon)));
    // The neighbour shares the CLSID parent, so unregistering has to delete its own subkeys and
    // leave the parent standing.
    EXPECT_TRUE(keyExists(store, "CLSID\\{00000000-1111-2222-3333-444444444444}"));
}

TEST_F(RegistrationTest, ClassObjectsAndUnloading) {
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << dlerror();
    auto getClass = lib.get<DllGetClassObjectFn>("DllGetClassObject");
    auto canUnload = lib.get<DllCanUnloadNowFn>("DllCanUnloadNow");
    ASSERT_TRUE(getClass && canUnload);

    // Starts as a non-null dummy, so the null check after the refused call proves that the library
    // cleared the pointer.
    void* object = reinterpret_cast<void*>(1);
    const GUID unknown = guid("{00000000-1111-2222-3333-444444444444}");
    EXPECT_EQ(getClass(&unknown, &IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(getClass(nullptr, &IID_IClassFactory, &object), E_POINTER);
    // The class is known but is asked for through an interface its factory lacks, which is a
    // different error from an unknown class.
    EXPECT_EQ(getClass(&CLSID_TrayIcon, &IID_IDispatch, &object), E_NOINTERFACE);

    Ref<IClassFactory> factory;
    ASSERT_EQ(getClass(&CLSID_TrayIcon, &IID_IClassFactory, factory.out()), S_OK);
    // A factory reference held by the host is enough to keep the library loaded.
    EXPECT_EQ(canUnload(), S_FALSE);
    void* aggregated = nullptr;
    // A non-null outer object is what asks for aggregation. The factory serves as a handy one, and
    // the request is refused.
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory.get()), IID_IUnknown, &aggregated),
              CLASS_E_NOAGGREGATION);
    // The lock must outlive the factory it was set through. It is undone below through a second
    // factory, so the count belongs to the library and not to one object, and unloading is allowed
    // once both lock and references are gone.
    factory->LockServer(true);
    factory.reset();
    EXPECT_EQ(canUnload(), S_FALSE);  // locked
    ASSERT_EQ(getClass(&CLSID_TrayIcon, &IID_IClassFactory, factory.out()), S_OK);
    factory->LockServer(false);
    factory.reset();
    EXPECT_EQ(canUnload(), S_OK);
}

// Compares the dynamic symbol table with an exact set, so a missing entry point fails the test
// just as an extra export does.
TEST(LibraryExports, OnlyTheFourEntryPoints) {
    std::string command = std::string("nm -D --defined-only ") + QUILLON_LIBRARY;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> exported;
    char line[1024];
    while (fgets(line, sizeof line, pipe)) {
        std::string text(line);
        auto space = text.find_last_of(' ');
        // With 16 address digits the type letter is at index 17. In "0000000000001a2b T
        // DllCanUnloadNow" index 16 is a space, 17 is "T", 18 is the last space, and the name
        // starts at 19.
        std::string type = text.size() > 17 ? text.substr(17, 1) : "";
        std::string name = text.substr(space + 1);
        // fgets keeps the line end, which would make each name differ from the expected one.
        name.erase(name.find_last_not_of("\n") + 1);
        // These capital letters mark code, data and weak symbols visible to other modules. Lines
        // with another letter are passed over.
        if (type == "T" || type == "D" || type == "B" || type == "W" || type == "V" || type == "R")
            exported.insert(name);
    }
    pclose(pipe);
    EXPECT_EQ(exported, (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                               "DllUnregisterServer"}));
}

}  // namespace
