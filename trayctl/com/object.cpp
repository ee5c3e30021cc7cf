/*
 * Keeps the library's shared bookkeeping: object and lock counts, event connections, error texts
 * and member lookup. ComObject's constructor and destructor move one count and
 * ClassFactory::LockServer the other; canUnload needs both at zero. A sink gains a reference in
 * advise and loses it in unadvise or the destructor.
 */
#include "trayctl/com/object.h"

#include <atomic>
#include <cctype>

namespace quillon {

std::string runtimeErrorText(int number) {
    switch (number) {
        case 5: return "Invalid procedure call or argument";
        case 6: return "Overflow";
        case 13: return "Type mismatch";
        case 380: return "Invalid property value";
        case 449: return "Argument not optional";
        default: return "Application-defined or object-defined error";
    }
}

void raiseRuntime(int number) {
    throw ComError{runtimeError(number), kLibraryName, runtimeErrorText(number)};
}

namespace module {
namespace {
std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};
}  // namespace
void objectCreated() { ++g_objects; }
void objectDestroyed() { --g_objects; }
void lock(bool on) {
    if (on)
        ++g_locks;
    else if (g_locks > 0)
        --g_locks;
}
bool canUnload() { return g_objects == 0 && g_locks == 0; }
}  // namespace module

EventSinks::~EventSinks() {
    // Moved out first, so that code run by a Release does not meet the map while it is being
    // walked.
    auto sinks = std::move(sinks_);
    for (auto& [cookie, sink] : sinks) sink->Release();
}

HRESULT EventSinks::advise(const GUID& eventIid, IDispatch* sink, std::uint32_t* cookie) {
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    if (!(eventIid == iid_)) return CONNECT_E_CANNOTCONNECT;
    sink->AddRef();
    *cookie = nextCookie_++;
    sinks_[*cookie] = sink;
    return S_OK;
}

HRESULT EventSinks::unadvise(std::uint32_t cookie) {
    auto it = sinks_.find(cookie);
    if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
    IDispatch* sink = it->second;
    // Erased before the release, which may run the sink's own code and come back here.
    sinks_.erase(it);
    sink->Release();
    return S_OK;
}

void EventSinks::fire(DISPID event, std::vector<Variant> args) {
    std::vector<Ref<IDispatch>> sinks;
    // Handlers may connect or disconnect sinks, which would upset a walk over sinks_. A sink added
    // during the event is not told of it; one removed still is.
    for (auto& [cookie, sink] : sinks_) sinks.emplace_back(sink, true);
    for (auto& sink : sinks) {
        std::vector<Variant> copy = args;  // a sink may write by-reference arguments
        sink->Invoke(event, DISPATCH_METHOD, copy.data(), std::uint32_t(copy.size()), nullptr, nullptr);
    }
}

HRESULT idOfName(const MemberName* table, std::size_t count, const char* name, DISPID* id) {
    if (!name || !id) return E_POINTER;
    // Takes an unsigned char because tolower is undefined for negative values.
    auto fold = [](unsigned char c) { return std::tolower(c); };
    for (std::size_t i = 0; i < count; ++i) {
        const char* a = table[i].name;
        const char* b = name;
        while (*a && *b && fold(*a) == fold(*b)) ++a, ++b;
        // Both names must end together, so a mere prefix does not match.
        if (!*a && !*b) {
            *id = table[i].id;
            return S_OK;
        }
    }
    *id = -1;
    return DISP_E_UNKNOWNNAME;
}

}  // namespace quillon
