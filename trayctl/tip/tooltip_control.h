/*
 * Declares a control that is both a call target and an event source. Calls enter through Invoke
 * and act on the fields and the current balloon; the balloon's events return through the privately
 * inherited receiver and go out to the sinks. Load and Save move the fields to and from a property
 * bag, while dirty_ records that a put has stored a value since the last save that cleared it.
 */
#pragma once
// ToolTipOnDemand ("Nimbrel.ToolTipOnDemand"): shows a tooltip or balloon at a screen point on
// request. It keeps the settings as persisted properties and makes a fresh cToolTipOnDemand for
// every Show, re-raising its events.

#include "trayctl/com/object.h"
#include "trayctl/tip/ctooltip_on_demand.h"

namespace quillon {

class ToolTipOnDemandControl final
    : public ComObject<ToolTipOnDemandControl, IDispatch, IEventSource, IPersistBag>,
      private cToolTipOnDemandEvents {
public:
    ToolTipOnDemandControl();
    ~ToolTipOnDemandControl() override;  // Destroy
    void* findInterface(const GUID& iid);

    HRESULT Invoke(DISPID id, std::uint16_t kind, Variant* args, std::uint32_t argCount, Variant* result,
                   ExcepInfo* excep) override;
    HRESULT GetIDOfName(const char* name, DISPID* id) override;
    HRESULT Advise(const GUID& eventIid, IDispatch* sink, std::uint32_t* cookie) override {
        return sinks_.advise(eventIid, sink, cookie);
    }
    HRESULT Unadvise(std::uint32_t cookie) override { return sinks_.unadvise(cookie); }
    // The member initialisers already hold the defaults that Load uses for absent properties.
    HRESULT InitNew() override { return S_OK; }
    HRESULT Load(IPropertyBag* bag, ExcepInfo* excep) override;
    HRESULT Save(IPropertyBag* bag, bool clearDirty, bool saveAll) override;
    // S_FALSE is also a success code, so callers must compare with S_OK.
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }

    // Null before the first Show and after Destroy. It stays set when the close timer removes the
    // window, so test window() to learn whether a tip exists.
    cToolTipOnDemand* balloonObject() const { return balloon_.get(); }

    static inline const char kEmptyString[] = "~eMpTyStRiNg";
    static constexpr std::int32_t kInfoBackground = std::int32_t(0x80000018u);

private:
    void invoke(DISPID id, std::uint16_t kind, const Args& args, Variant* result);
    void Show(std::optional<std::int32_t> iconType, std::optional<std::string> prompt,
              std::optional<std::string> title, std::optional<std::int32_t> timeout);
    void Destroy();

    void MouseEvents(std::int32_t m) override {
        // Passed by reference, so it must outlive fire; whatever a sink writes into it is not read
        // back.
        Variant slot = Variant::int32(m);
        sinks_.fire(tip::MouseEvents, {Variant::byRef(slot)});
    }
    void BalloonDestroyed() override { sinks_.fire(tip::BalloonDestroyed, {}); }
    void BalloonShowed() override { sinks_.fire(tip::BalloonShowed, {}); }

    std::int32_t x_ = 0, y_ = 0;
    std::int32_t style_ = 1;
    std::int32_t iconType_ = 0;
    std::int32_t parent_ = 0;
    std::int32_t foreColor_ = 0;
    std::int32_t backColor_ = kInfoBackground;
    std::string title_, prompt_;
    bool centered_ = false;
    std::int32_t timeOut_ = 0;
    bool dirty_ = false;
    Ref<cToolTipOnDemand> balloon_;
    EventSinks sinks_{DIID___ToolTipOnDemand};
};

IUnknown* createToolTipOnDemandControl();

}  // namespace quillon
