#pragma once
// The object model of libquillon.so, as a host sees it: a small COM-like contract of our own.
//
// A host loads the library with dlopen, asks DllGetClassObject for the class factory of a class
// id, creates an object and talks to it through IDispatch::Invoke by dispatch number. Objects
// are reference-counted; every interface pointer handed out carries one reference that its
// receiver releases. Events reach the host through an event sink (an IDispatch of the host)
// given to IEventSource::Advise; each event is an Invoke on the sink with the event's dispatch
// number. Persisted properties go through IPersistBag and a property bag of the host (names
// compare without regard to case). Everything here is header-only, so the host needs no link
// against the library.
//
// Unlike the platform's IDispatch, arguments are passed in declaration order (args[0] is the
// first parameter), and a property put passes the new value as the last argument. Variants
// carry std::string: host and library are built with the same C++ library, as Korvel's are.
// Objects live on the thread of the window system (winsys) they were created on.
//
// A host of its own (any program but Korvel's player, which hands the library its window
// system) gets windows, icons and its events through IQuillonHost, at the end of this header.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace quillon {

using HRESULT = std::int32_t;
using DISPID = std::int32_t;

constexpr bool succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool failed(HRESULT hr) { return hr < 0; }

// Status codes, by the platform's numbers.
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
inline constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFFu);
inline constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = HRESULT(0x80020001u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = HRESULT(0x80020003u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = HRESULT(0x80020004u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = HRESULT(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = HRESULT(0x80020006u);
inline constexpr HRESULT DISP_E_EXCEPTION = HRESULT(0x80020009u);
inline constexpr HRESULT DISP_E_OVERFLOW = HRESULT(0x8002000Au);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = HRESULT(0x8002000Eu);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = HRESULT(0x8002000Fu);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = HRESULT(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HRESULT(0x80040111u);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = HRESULT(0x80040200u);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = HRESULT(0x80040202u);
inline constexpr HRESULT SELFREG_E_CLASS = HRESULT(0x80040201u);

// A raised error of the library's own run time (error 5, 6, 13 ...) has this number: the
// automation error range plus the error's number.
constexpr HRESULT runtimeError(int number) { return HRESULT(0x800A0000u | std::uint32_t(number)); }
// An error raised by the library with an object error code (the object error base + code).
constexpr HRESULT objectError(int code) { return HRESULT(0x80040000u + std::uint32_t(code)); }

struct GUID {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    friend bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
    friend bool operator<(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};
static_assert(sizeof(GUID) == 16);

// "{4438397D-C479-4CBE-92BF-E838BDED29C5}" (braces optional, any case); false on any other text.
inline bool parseGuid(const std::string& text, GUID& out) {
    std::string s = text;
    if (s.size() == 38 && s.front() == '{' && s.back() == '}') s = s.substr(1, 36);
    if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') return false;
    std::uint8_t bytes[16];
    int n = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '-') { ++i; continue; }
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        int hi = hex(s[i]), lo = i + 1 < s.size() ? hex(s[i + 1]) : -1;
        if (hi < 0 || lo < 0 || n == 16) return false;
        bytes[n++] = std::uint8_t(hi * 16 + lo);
        i += 2;
    }
    if (n != 16) return false;
    out.data1 = std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
    out.data2 = std::uint16_t(bytes[4] << 8 | bytes[5]);
    out.data3 = std::uint16_t(bytes[6] << 8 | bytes[7]);
    std::memcpy(out.data4, bytes + 8, 8);
    return true;
}

// The registry form: upper-case hexadecimal in braces.
inline std::string guidText(const GUID& g) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.data1),
                  unsigned(g.data2), unsigned(g.data3), g.data4[0], g.data4[1], g.data4[2], g.data4[3],
                  g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return buffer;
}

inline GUID guid(const char* text) {
    GUID g;
    parseGuid(text, g);
    return g;
}

// ------------------------------------------------------------------------------ the variant

// `tiRECT`: a located rectangle, as IconRect returns it (a Record variant).
struct tiRECT {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const tiRECT&, const tiRECT&) = default;
};
static_assert(sizeof(tiRECT) == 16);

enum class VarType : std::uint16_t {
    Empty = 0,
    Int32 = 3,
    String = 8,
    Missing = 10,  // an omitted optional argument
    Bool = 11,
    Record = 36,  // a tiRECT
    ByRef = 0x4000,  // `ref` points at the caller's slot, which the callee may read and write
};

// One argument, result or property value. A by-reference argument names a Variant of the
// caller's; the callee writes results into it in the type it already has (an Empty slot takes
// the callee's type).
struct Variant {
    VarType type = VarType::Empty;
    std::int32_t i = 0;   // Int32
    bool b = false;       // Bool
    std::string s;        // String
    tiRECT rect;          // Record
    Variant* ref = nullptr;

    Variant() = default;
    static Variant int32(std::int32_t v) { Variant x; x.type = VarType::Int32; x.i = v; return x; }
    static Variant boolean(bool v) { Variant x; x.type = VarType::Bool; x.b = v; return x; }
    static Variant string(std::string v) { Variant x; x.type = VarType::String; x.s = std::move(v); return x; }
    static Variant record(tiRECT v) { Variant x; x.type = VarType::Record; x.rect = v; return x; }
    static Variant missing() { Variant x; x.type = VarType::Missing; return x; }
    static Variant byRef(Variant& target) { Variant x; x.type = VarType::ByRef; x.ref = &target; return x; }

    // Follows a by-reference argument to the slot it names.
    const Variant& value() const { return type == VarType::ByRef && ref ? *ref : *this; }
    Variant& value() { return type == VarType::ByRef && ref ? *ref : *this; }
    bool isMissing() const { return value().type == VarType::Missing; }
};

// What Invoke tells about a raised error: its number, the source and the description.
struct ExcepInfo {
    HRESULT scode = S_OK;
    std::string source;
    std::string description;
};

enum InvokeKind : std::uint16_t {
    DISPATCH_METHOD = 1,
    DISPATCH_PROPERTYGET = 2,
    DISPATCH_PROPERTYPUT = 4,
};

// ----------------------------------------------------------------------------- interfaces

class IUnknown {
public:
    virtual HRESULT QueryInterface(const GUID& iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default;  // objects go through Release only
};

class IDispatch : public IUnknown {
public:
    // args: argCount arguments in declaration order (a put's value last). result may be null.
    // A raised error returns DISP_E_EXCEPTION with excep filled (when given).
    virtual HRESULT Invoke(DISPID id, std::uint16_t kind, Variant* args, std::uint32_t argCount,
                           Variant* result, ExcepInfo* excep) = 0;
    // The dispatch number of a member by name (without regard to case).
    virtual HRESULT GetIDOfName(const char* name, DISPID* id) = 0;

protected:
    ~IDispatch() = default;
};

// The connection point of an object's event interface, flattened into one interface.
class IEventSource : public IUnknown {
public:
    // sink receives each event as Invoke(eventDispid, DISPATCH_METHOD, args ...). eventIid must
    // be the object's event interface. cookie names the connection for Unadvise.
    virtual HRESULT Advise(const GUID& eventIid, IDispatch* sink, std::uint32_t* cookie) = 0;
    virtual HRESULT Unadvise(std::uint32_t cookie) = 0;

protected:
    ~IEventSource() = default;
};

// The host's store of a control's persisted properties.
class IPropertyBag : public IUnknown {
public:
    // E_INVALIDARG when there is no property of that name.
    virtual HRESULT Read(const char* name, Variant* value) = 0;
    virtual HRESULT Write(const char* name, const Variant* value) = 0;

protected:
    ~IPropertyBag() = default;
};

class IPersistBag : public IUnknown {
public:
    virtual HRESULT InitNew() = 0;  // a new control on a form: the defaults
    virtual HRESULT Load(IPropertyBag* bag, ExcepInfo* excep) = 0;
    virtual HRESULT Save(IPropertyBag* bag, bool clearDirty, bool saveAll) = 0;
    virtual HRESULT IsDirty() = 0;  // S_OK when a persisted property changed, else S_FALSE

protected:
    ~IPersistBag() = default;
};

class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** object) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

// ----------------------------------------------------------------------- identities

inline const GUID IID_IUnknown = guid("{00000000-0000-0000-C000-000000000046}");
inline const GUID IID_IDispatch = guid("{00020400-0000-0000-C000-000000000046}");
inline const GUID IID_IClassFactory = guid("{00000001-0000-0000-C000-000000000046}");
// Our own flattened connection point and property-bag persistence.
inline const GUID IID_IEventSource = guid("{3B9C6E52-8D41-4F0A-9A3E-5C2D7B1E4F60}");
inline const GUID IID_IPropertyBag = guid("{55272A00-42CB-11CE-8135-00AA004BB851}");
inline const GUID IID_IPersistBag = guid("{7A1C4D2E-6B3F-4E58-8C91-2D0F5A6B7C83}");

// Type library "Nimbrel" 1.0.
inline const GUID LIBID_Nimbrel = guid("{E0461D71-0B0B-472D-B786-4CCFA7317603}");

inline const GUID CLSID_TrayIcon = guid("{4438397D-C479-4CBE-92BF-E838BDED29C5}");
inline const GUID IID__TrayIcon = guid("{0536C4E0-EA50-436C-988B-68DA739753AB}");
inline const GUID DIID___TrayIcon = guid("{5D3F0839-545D-4795-B715-731778CF1F63}");
inline constexpr char kTrayIconProgId[] = "Nimbrel.TrayIcon";

inline const GUID CLSID_ToolTipOnDemand = guid("{1DFE34C4-6EE1-4AC4-AAF7-6BA3486206BC}");
inline const GUID IID__ToolTipOnDemand = guid("{C88F3BEC-2236-4893-986E-E23E53FA807A}");
inline const GUID DIID___ToolTipOnDemand = guid("{80F1FEAA-DFF7-41D3-BCCD-762B09BC0A1E}");
inline constexpr char kToolTipOnDemandProgId[] = "Nimbrel.ToolTipOnDemand";

// The registered status flags of both controls (invisible at run time among them).
inline constexpr std::uint32_t kControlMiscStatus = 0x20591;

// Members of _TrayIcon.
namespace tray {
inline constexpr DISPID IconMovementTrackInterval = 0x68030005;
inline constexpr DISPID TrackIconMovement = 0x68030004;
inline constexpr DISPID Created = 0x68030003;
inline constexpr DISPID TrayIconVisible = 0x68030002;
inline constexpr DISPID ToolTip = 0x68030001;
inline constexpr DISPID IconHandle = 0x68030000;
inline constexpr DISPID SysTrayHWnd = 0x60030006;
inline constexpr DISPID CommonControlsVersion = 0x60030007;
inline constexpr DISPID Create = 0x60030008;
inline constexpr DISPID Remove = 0x60030009;
inline constexpr DISPID BalloonTipShow = 0x6003000A;
inline constexpr DISPID BalloonTipClose = 0x6003000B;
inline constexpr DISPID GetIconMiddle = 0x6003000C;
inline constexpr DISPID IconRect = 0x6003000D;
// Events of __TrayIcon.
inline constexpr DISPID TrayMouseEvent = 1;
inline constexpr DISPID TrayKeyEvent = 2;
inline constexpr DISPID TrayIconMoved = 3;
inline constexpr DISPID BalloonClick = 4;
inline constexpr DISPID TaskBarRecreated = 5;
}  // namespace tray

// Members of _ToolTipOnDemand.
namespace tip {
inline constexpr DISPID Style = 0x6803000A;
inline constexpr DISPID IconType = 0x68030009;
inline constexpr DISPID x = 0x68030008;
inline constexpr DISPID y = 0x68030007;
inline constexpr DISPID ParentHwnd = 0x68030006;
inline constexpr DISPID ForeColor = 0x68030005;
inline constexpr DISPID Title = 0x68030004;
inline constexpr DISPID BackColor = 0x68030003;
inline constexpr DISPID Prompt = 0x68030002;
inline constexpr DISPID Centered = 0x68030001;
inline constexpr DISPID TimeOut = 0x68030000;
inline constexpr DISPID Show = 0x6003000B;
inline constexpr DISPID Destroy = 0x6003000C;
// Events of __ToolTipOnDemand.
inline constexpr DISPID MouseEvents = 1;
inline constexpr DISPID BalloonDestroyed = 2;
inline constexpr DISPID BalloonShowed = 3;
}  // namespace tip

// ----------------------------------------------------------------------- entry points

// The four exported functions of the library (extern "C"), for dlsym.
using DllGetClassObjectFn = HRESULT (*)(const GUID* clsid, const GUID* iid, void** object);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();

// ----------------------------------------------------------------------- hosts of their own

// The library's window system for a host that has none of its own. With it a program that
// knows only this header shows a tray icon, balloons and tooltips:
//
//   void* lib = dlopen("/usr/lib/korvel/libquillon.so", RTLD_NOW);   // the program folder
//   auto get = (DllGetClassObjectFn)dlsym(lib, "DllGetClassObject");
//   get(&CLSID_QuillonHost, &IID_IClassFactory, &factory);
//   factory->CreateInstance(nullptr, IID_IQuillonHost, &host);
//   host->AttachX11Window(myWindow, &hwnd);          // the host's own top-level X11 window
//   host->CreateIconFromPixels(16, 16, argb, &icon);
//   ... the TrayIcon control's Create(hwnd, icon, "tip"), BalloonTipShow ... by dispatch ...
//   for (;;) host->ProcessEvents(50);                // in the host's own loop
//
// The first call of a host object starts the window system on the calling thread: a Qt
// application on the X display of $DISPLAY (the library's own, unless the process already runs
// a Qt Widgets application), the notification area shown through the desktop's tray (XEmbed,
// or a StatusNotifier host on the session bus) and window handles shared with the user's other
// Korvel processes. Everything then happens on that thread: the controls are created and called
// there, and their events and timers reach the host's sinks only from inside ProcessEvents.
// The window system lasts while a host object is held; release it after the controls.
inline const GUID CLSID_QuillonHost = guid("{6F2B8C14-9D3E-4A57-8E21-C40B7D5A9F36}");
inline const GUID IID_IQuillonHost = guid("{B3E17A52-4C08-4F9D-A6B1-2D8E5F07C94A}");

class IQuillonHost : public IUnknown {
public:
    // A window handle for a native X11 window (its XID on the display of $DISPLAY): what the
    // TrayIcon's Create takes as owner and the ToolTipOnDemand's ParentHwnd. The same window gives
    // the same handle. The handle follows the window's place on screen and stops being a window
    // when the X window is destroyed (its tray icon goes with it). E_INVALIDARG when xid names
    // no window there.
    virtual HRESULT AttachX11Window(std::uint32_t xid, std::int32_t* hwnd) = 0;
    // Ends the handle of an attached window (as if the X window were gone); E_INVALIDARG when
    // hwnd is not one.
    virtual HRESULT DetachWindow(std::int32_t hwnd) = 0;
    // Icon handles for the TrayIcon's IconHandle: from an image file (PNG, JPEG, BMP, ICO...) or
    // from width x height pixels, 32-bit 0xAARRGGBB, row by row. E_INVALIDARG for a file that
    // cannot be read as an image or bad sizes.
    virtual HRESULT CreateIconFromFile(const char* path, std::int32_t* icon) = 0;
    virtual HRESULT CreateIconFromPixels(std::int32_t width, std::int32_t height, const std::uint32_t* argb,
                                         std::int32_t* icon) = 0;
    virtual HRESULT DestroyIcon(std::int32_t icon) = 0;
    // Runs what is pending (tray clicks, balloons, timers, the desktop's messages), waiting up
    // to waitMs milliseconds for more; 0 only runs what is pending. Call it often (every 50 ms
    // or so).
    virtual HRESULT ProcessEvents(std::int32_t waitMs) = 0;
    // Every member answers E_FAIL when the window system cannot start (no X display, or a Qt
    // application of the process that is not a Widgets one on X11) and E_UNEXPECTED when called
    // from another thread than the one it started on.

protected:
    ~IQuillonHost() = default;
};

// ----------------------------------------------------------------------- host helpers

// Holds one reference to an interface.
template <class T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* p, bool addRef = false) : p_(p) { if (p_ && addRef) p_->AddRef(); }
    Ref(const Ref& o) : p_(o.p_) { if (p_) p_->AddRef(); }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Ref& operator=(Ref o) { std::swap(p_, o.p_); return *this; }
    ~Ref() { if (p_) p_->Release(); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void** out() { reset(); return reinterpret_cast<void**>(&p_); }
    void reset() { if (p_) std::exchange(p_, nullptr)->Release(); }
    T* detach() { return std::exchange(p_, nullptr); }

private:
    T* p_ = nullptr;
};

// A property bag kept in memory, names without regard to case: what a form's stored data is.
class MemoryPropertyBag final : public IPropertyBag {
public:
    HRESULT QueryInterface(const GUID& iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!(iid == IID_IUnknown || iid == IID_IPropertyBag)) return E_NOINTERFACE;
        *object = static_cast<IPropertyBag*>(this);
        AddRef();
        return S_OK;
    }
    // Lives on the host's stack or in its fields: counting is kept but never deletes.
    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override { return refs_ ? --refs_ : 0; }

    HRESULT Read(const char* name, Variant* value) override {
        if (!name || !value) return E_POINTER;
        auto it = values_.find(fold(name));
        if (it == values_.end()) return E_INVALIDARG;
        *value = it->second.second;
        return S_OK;
    }
    HRESULT Write(const char* name, const Variant* value) override {
        if (!name || !*name || !value) return E_POINTER;
        values_[fold(name)] = {name, value->value()};
        return S_OK;
    }

    // What was written under the name (any case), or an Empty variant.
    Variant get(const std::string& name) const {
        auto it = values_.find(fold(name));
        return it == values_.end() ? Variant() : it->second.second;
    }
    // The name as written last.
    std::string storedName(const std::string& name) const {
        auto it = values_.find(fold(name));
        return it == values_.end() ? std::string() : it->second.first;
    }
    void put(const std::string& name, Variant value) { values_[fold(name)] = {name, std::move(value)}; }
    void remove(const std::string& name) { values_.erase(fold(name)); }
    std::size_t size() const { return values_.size(); }

private:
    static std::string fold(std::string s) {
        for (char& c : s) if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return s;
    }
    std::map<std::string, std::pair<std::string, Variant>> values_;
    std::uint32_t refs_ = 0;
};

}  // namespace quillon
