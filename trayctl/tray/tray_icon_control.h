#pragma once
// TrayIcon ("Nimbrel.TrayIcon"): the control a host places on its window to get one icon in
// the notification area. It keeps the icon's settings as persisted properties, creates a
// cTrayIcon on Create, forwards every member to it while it exists and re-raises its events.

#include "trayctl/com/object.h"
#include "trayctl/tray/ctray_icon.h"

namespace quillon {

class TrayIconControl final : public ComObject<TrayIconControl, IDispatch, IEventSource, IPersistBag>,
                              private cTrayIconEvents {
public:
    TrayIconControl();
    ~TrayIconControl() override;  // Remove
    void* findInterface(const GUID& iid);

    // IDispatch
    HRESULT Invoke(DISPID id, std::uint16_t kind, Variant* args, std::uint32_t argCount, Variant* result,
                   ExcepInfo* excep) override;
    HRESULT GetIDOfName(const char* name, DISPID* id) override;
    // IEventSource
    HRESULT Advise(const GUID& eventIid, IDispatch* sink, std::uint32_t* cookie) override {
        return sinks_.advise(eventIid, sink, cookie);
    }
    HRESULT Unadvise(std::uint32_t cookie) override { return sinks_.unadvise(cookie); }
    // IPersistBag
    HRESULT InitNew() override;
    HRESULT Load(IPropertyBag* bag, ExcepInfo* excep) override;
    HRESULT Save(IPropertyBag* bag, bool clearDirty, bool saveAll) override;
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }

    // The tray object while one exists (tests look at its record).
    cTrayIcon* trayObject() const { return tray_.get(); }

    static inline const char kNoToolTip[] = "~nOtOoLtIp";

private:
    void invoke(DISPID id, std::uint16_t kind, const Args& args, Variant* result);
    void Create(HWND owner, std::optional<std::int32_t> icon, std::optional<std::string> tip);
    void Remove();

    void TrayMouseEvent(std::int32_t m) override { sinks_.fire(tray::TrayMouseEvent, {Variant::int32(m)}); }
    void TrayKeyEvent(std::int32_t k) override { sinks_.fire(tray::TrayKeyEvent, {Variant::int32(k)}); }
    void TrayIconMoved(std::int32_t x, std::int32_t y) override {
        sinks_.fire(tray::TrayIconMoved, {Variant::int32(x), Variant::int32(y)});
    }
    void BalloonClick(std::int32_t c) override { sinks_.fire(tray::BalloonClick, {Variant::int32(c)}); }
    void TaskBarRecreated() override { sinks_.fire(tray::TaskBarRecreated, {}); }

    bool visible_ = true;
    std::string toolTip_;
    std::int32_t iconHandle_ = 0;
    std::int32_t interval_ = 500;
    bool track_ = false;
    bool dirty_ = false;
    Ref<cTrayIcon> tray_;
    EventSinks sinks_{DIID___TrayIcon};
};

IUnknown* createTrayIconControl();

}  // namespace quillon
