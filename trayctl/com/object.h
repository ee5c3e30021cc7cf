#pragma once
// The library's side of the object model: counted objects, raised errors, event sinks.

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <new>

#include "trayctl/com/dispatch_args.h"
#include "trayctl/quillon.h"

namespace quillon {

// An error raised by a member: its number, source and description. Invoke turns it into
// DISP_E_EXCEPTION with an ExcepInfo; members of our own classes throw it.
struct ComError {
    HRESULT number;
    std::string source;
    std::string description;
};

// The library's name, the source of the run-time errors it raises.
inline constexpr char kLibraryName[] = "Quillon";
// The library's application title (the tip of an icon created without one, the source of the
// balloon window's errors).
inline constexpr char kApplicationTitle[] = "Quillon";

// The run-time's standard errors, with their texts.
[[noreturn]] void raiseRuntime(int number);
std::string runtimeErrorText(int number);

// Objects and server locks alive in this library: DllCanUnloadNow answers from them.
namespace module {
void objectCreated();
void objectDestroyed();
void lock(bool on);
bool canUnload();
}  // namespace module

// The counting and QueryInterface of an object implementing the interfaces Is...; Derived
// answers which interface a GUID names with `void* findInterface(const GUID&)` (IUnknown is
// answered by the first interface).
template <class Derived, class... Is>
class ComObject : public Is... {
public:
    ComObject() { module::objectCreated(); }
    virtual ~ComObject() { module::objectDestroyed(); }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        if (!object) return E_POINTER;
        *object = iid == IID_IUnknown ? static_cast<void*>(firstInterface())
                                      : static_cast<Derived*>(this)->findInterface(iid);
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override {
        std::uint32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }

private:
    template <class First, class...>
    struct FirstOf { using type = First; };
    IUnknown* firstInterface() { return static_cast<typename FirstOf<Is...>::type*>(this); }

    std::atomic<std::uint32_t> refs_{1};
};

// The sinks connected to one event interface. Firing walks a copy of the connections, so a
// sink may unadvise (or the object go on) while an event runs.
class EventSinks {
public:
    explicit EventSinks(GUID eventIid) : iid_(eventIid) {}
    ~EventSinks();
    EventSinks(const EventSinks&) = delete;
    EventSinks& operator=(const EventSinks&) = delete;

    HRESULT advise(const GUID& eventIid, IDispatch* sink, std::uint32_t* cookie);
    HRESULT unadvise(std::uint32_t cookie);
    // Raises one event on every sink; a sink's failure is its own business.
    void fire(DISPID event, std::vector<Variant> args);
    std::size_t count() const { return sinks_.size(); }

private:
    GUID iid_;
    std::map<std::uint32_t, IDispatch*> sinks_;  // each holds one reference
    std::uint32_t nextCookie_ = 1;
};

// Runs a member's body for Invoke: a raised error becomes DISP_E_EXCEPTION with its ExcepInfo, a
// failed call its own status. Nothing escapes to the host.
template <class Body>
HRESULT guardedInvoke(ExcepInfo* excep, Body&& body) {
    try {
        body();
        return S_OK;
    } catch (const DispError& e) {
        return e.hr;
    } catch (const ComError& e) {
        if (excep) *excep = ExcepInfo{e.number, e.source, e.description};
        return DISP_E_EXCEPTION;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// The member names of a dispatch interface, for GetIDOfName.
struct MemberName {
    const char* name;
    DISPID id;
};
HRESULT idOfName(const MemberName* table, std::size_t count, const char* name, DISPID* id);

}  // namespace quillon
