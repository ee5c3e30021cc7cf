/*
 * Exposes the tray icon to a host through automation: GetIDOfName turns names into ids, and Invoke
 * runs invoke, which checks the kind of call and the argument count before acting. The settings
 * live here and outlast the tray object, so they can be set before an icon exists and are passed
 * on while one does. Create builds a new cTrayIcon from them, and its events come back through
 * this object to the sinks. Load and Save carry four settings, but not the icon handle.
 */
#include "trayctl/tray/tray_icon_control.h"

#include "trayctl/com/persist.h"
#include "trayctl/locator/msystem_utils.h"
#include "trayctl/locator/mtray.h"

namespace quillon {

namespace {

const MemberName kMembers[] = {
    {"IconMovementTrackInterval", tray::IconMovementTrackInterval},
    {"TrackIconMovement", tray::TrackIconMovement},
    {"Created", tray::Created},
    {"TrayIconVisible", tray::TrayIconVisible},
    {"ToolTip", tray::ToolTip},
    {"IconHandle", tray::IconHandle},
    {"SysTrayHWnd", tray::SysTrayHWnd},
    {"CommonControlsVersion", tray::CommonControlsVersion},
    {"Create", tray::Create},
    {"Remove", tray::Remove},
    {"BalloonTipShow", tray::BalloonTipShow},
    {"BalloonTipClose", tray::BalloonTipClose},
    {"GetIconMiddle", tray::GetIconMiddle},
    {"IconRect", tray::IconRect},
};

bool isPut(std::uint16_t kind) { return (kind & DISPATCH_PROPERTYPUT) != 0; }

void expectMethod(std::uint16_t kind) {
    // Callers may set METHOD and PROPERTYGET together, so 1 | 2 passes. A kind with the put bit,
    // such as 4 or 6, is refused whatever else is set.
    if (isPut(kind) || !(kind & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) throw DispError{DISP_E_MEMBERNOTFOUND};
}

void setResult(Variant* result, Variant value) {
    if (result) *result = std::move(value);
}

}  // namespace

IUnknown* createTrayIconControl() { return static_cast<IDispatch*>(new TrayIconControl); }

TrayIconControl::TrayIconControl() = default;

// Another holder may keep the tray object alive, so its events pointer must be cleared before this
// control is gone.
TrayIconControl::~TrayIconControl() { Remove(); }

void* TrayIconControl::findInterface(const GUID& iid) {
    // The result is a void pointer, so each cast must name the exact interface; the address cannot
    // be adjusted afterwards.
    if (iid == IID_IDispatch || iid == IID__TrayIcon) return static_cast<IDispatch*>(this);
    if (iid == IID_IEventSource) return static_cast<IEventSource*>(this);
    if (iid == IID_IPersistBag) return static_cast<IPersistBag*>(this);
    return nullptr;
}

HRESULT TrayIconControl::GetIDOfName(const char* name, DISPID* id) {
    return idOfName(kMembers, std::size(kMembers), name, id);
}

HRESULT TrayIconControl::Invoke(DISPID id, std::uint16_t kind, Variant* args, std::uint32_t argCount,
                                Variant* result, ExcepInfo* excep) {
    Ref<TrayIconControl> alive(this, true);  // a sink may let the control go during an event
    return guardedInvoke(excep, [&] { invoke(id, kind, Args(args, argCount), result); });
}

void TrayIconControl::invoke(DISPID id, std::uint16_t kind, const Args& args, Variant* result) {
    switch (id) {
        case tray::IconMovementTrackInterval:
            if (isPut(kind)) {
                args.expect(1, 1);
                std::int32_t v = args.int32(0);
                // The same clamp as in cTrayIcon, so a put of 0 reads back as 1, the period in
                // use.
                interval_ = v <= 0 ? 1 : v;
                dirty_ = true;
                if (tray_) tray_->setIconMovementTrackInterval(interval_);
            } else {
                args.expect(0, 0);
                setResult(result, Variant::int32(interval_));
            }
            return;
        case tray::TrackIconMovement:
            if (isPut(kind)) {
                args.expect(1, 1);
                track_ = args.boolean(0);
                dirty_ = true;
                if (tray_) tray_->setTrackIconMovement(track_);
            } else {
                args.expect(0, 0);
                setResult(result, Variant::boolean(track_));
            }
            return;
        case tray::Created:
            if (isPut(kind)) throw DispError{DISP_E_MEMBERNOTFOUND};
            args.expect(0, 0);
            // True while the tray object exists, even if its Create raised an error, because tray_
            // is set before that call.
            setResult(result, Variant::boolean(bool(tray_)));
            return;
        case tray::TrayIconVisible:
            if (isPut(kind)) {
                args.expect(1, 1);
                visible_ = args.boolean(0);
                dirty_ = true;
                if (tray_) tray_->setVisible(visible_);
            } else {
                args.expect(0, 0);
                setResult(result, Variant::boolean(visible_));
            }
            return;
        case tray::ToolTip:
            if (isPut(kind)) {
                args.expect(1, 1);
                toolTip_ = args.string(0);
                dirty_ = true;
                if (tray_) tray_->setToolTip(toolTip_);
            } else {
                args.expect(0, 0);
                setResult(result, Variant::string(toolTip_));
            }
            return;
        case tray::IconHandle:
            if (isPut(kind)) {
                args.expect(1, 1);
                // Not marked dirty, since Save does not write the handle.
                iconHandle_ = args.int32(0);
                if (tray_) tray_->setIconHandle(iconHandle_);
            } else {
                args.expect(0, 0);
                setResult(result, Variant::int32(iconHandle_));
            }
            return;
        case tray::SysTrayHWnd:
            expectMethod(kind);
            args.expect(0, 0);
            setResult(result, Variant::int32(tray_ ? tray_->SysTrayHWnd() : 0));
            return;
        case tray::CommonControlsVersion:
            expectMethod(kind);
            args.expect(0, 0);
            setResult(result, Variant::string(mSystemUtils::FileVersionText("COMCTL32.DLL")));
            return;
        case tray::Create:
            expectMethod(kind);
            args.expect(1, 3);
            Create(args.int32(0), args.optInt32(1), args.optString(2));
            return;
        case tray::Remove:
            expectMethod(kind);
            args.expect(0, 0);
            Remove();
            return;
        case tray::BalloonTipShow: {
            expectMethod(kind);
            args.expect(0, 4);
            // Arguments left out become type 0, empty texts and timeout 0, which starts no closing
            // timer.
            std::int32_t type = args.optInt32(0).value_or(0);
            std::string prompt = args.optString(1).value_or("");
            std::string title = args.optString(2).value_or("");
            std::int32_t timeout = args.optInt32(3).value_or(0);
            if (tray_) tray_->BalloonTipShow(type, prompt, title, timeout);
            return;
        }
        case tray::BalloonTipClose:
            expectMethod(kind);
            args.expect(0, 0);
            if (tray_) tray_->BalloonTipClose();
            return;
        case tray::GetIconMiddle: {
            expectMethod(kind);
            args.expect(2, 2);
            if (!tray_) return;  // the caller's variables stay as they are
            // Locals take the result first, so an error leaves the caller's variables unchanged.
            std::int32_t x = 0, y = 0;
            tray_->GetIconMiddle(x, y);
            args.setInt32(0, x);
            args.setInt32(1, y);
            return;
        }
        case tray::IconRect: {
            expectMethod(kind);
            args.expect(0, 0);
            tiRECT r;
            // The order is left, right, top, bottom; a swap would compile unnoticed.
            if (tray_) tray_->GetIconRect(r.Left, r.Right, r.Top, r.Bottom);
            setResult(result, Variant::record(r));
            return;
        }
        default:
            throw DispError{DISP_E_MEMBERNOTFOUND};
    }
}

void TrayIconControl::Create(HWND owner, std::optional<std::int32_t> icon, std::optional<std::string> tip) {
    // A missing, zero or negative icon keeps the handle set earlier.
    if (icon && *icon > 0) iconHandle_ = *icon;
    // The marker text counts as no tip and keeps the stored one. An empty tip does replace it, and
    // cTrayIcon then uses kApplicationTitle.
    if (tip && *tip != kNoToolTip) toolTip_ = *tip;
    // Built before Remove, so a failure here leaves the old icon in place.
    Ref<cTrayIcon> fresh(new cTrayIcon);
    Remove();  // the previous object goes, and its icon with it
    tray_ = fresh;
    tray_->setEvents(this);
    // No icon exists yet, so these setters only store values and send nothing to the shell. A
    // loaded interval of 0 becomes 1 in the tray object while interval_ keeps 0.
    tray_->setVisible(visible_);
    tray_->setToolTip(toolTip_);
    tray_->setIconHandle(iconHandle_);
    tray_->setTrackIconMovement(track_);
    tray_->setIconMovementTrackInterval(interval_);
    tray_->Create(owner, iconHandle_, toolTip_);  // its errors go to the host; the object stays
}

void TrayIconControl::Remove() {
    // tray_ is emptied before the object is released, so Created already reads false while the
    // icon is taken down. The release at the end of this function destroys the object if nobody
    // else holds a reference.
    Ref<cTrayIcon> gone = std::move(tray_);
    tray_ = Ref<cTrayIcon>();
    if (gone) gone->setEvents(nullptr);
}

HRESULT TrayIconControl::InitNew() {
    // toolTip_ and track_ are not touched; a new control starts with them empty and false.
    visible_ = true;
    interval_ = 500;
    return S_OK;
}

HRESULT TrayIconControl::Load(IPropertyBag* bag, ExcepInfo* excep) {
    return guardedLoad(bag, excep, [&] {
        // All four values are read before any is stored, so an error leaves the settings as they
        // were. An existing icon is not updated; the next Create uses the new values.
        const bool visible = readBool(bag, "TrayIconVisible", true);
        const std::string tip = readString(bag, "ToolTip", "");
        const std::int32_t interval = readInt32(bag, "IconMovementTrackInterval", 500);
        const bool track = readBool(bag, "TrackIconMovement", false);
        visible_ = visible;
        toolTip_ = tip;
        interval_ = interval;  // as stored: no clamping on reading
        track_ = track;
    });
}

HRESULT TrayIconControl::Save(IPropertyBag* bag, bool clearDirty, bool saveAll) {
    if (!bag) return E_POINTER;
    // The defaults have to match those in Load, or a value left out as default would read back
    // differently.
    bool ok = writeBool(bag, "TrayIconVisible", visible_, true, saveAll);
    // The write stands left of &&, so it runs even after an earlier one failed.
    ok = writeString(bag, "ToolTip", toolTip_, "", saveAll) && ok;
    ok = writeInt32(bag, "IconMovementTrackInterval", interval_, 500, saveAll) && ok;
    ok = writeBool(bag, "TrackIconMovement", track_, false, saveAll) && ok;
    // Returning here keeps dirty_ set, so IsDirty still reports unsaved changes.
    if (!ok) return E_FAIL;
    if (clearDirty) dirty_ = false;
    return S_OK;
}

}  // namespace quillon
