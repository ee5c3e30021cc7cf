/*
 * Serves a host's late-bound calls, keeps the tooltip settings and runs one balloon object at a
 * time. Invoke passes each call to invoke, which reads or writes a field or starts Show or
 * Destroy. A put also reaches the current balloon, if there is one, so a visible tip can change at
 * once. Show merges its arguments into the fields, drops the old balloon and copies the fields
 * into a new one. Load and Save exchange the same fields with a property bag.
 */
#include "trayctl/tip/tooltip_control.h"

#include "trayctl/com/persist.h"

namespace quillon {

namespace {

const MemberName kMembers[] = {
    {"Style", tip::Style},         {"IconType", tip::IconType},     {"x", tip::x},
    {"y", tip::y},                 {"ParentHwnd", tip::ParentHwnd}, {"ForeColor", tip::ForeColor},
    {"Title", tip::Title},         {"BackColor", tip::BackColor},   {"Prompt", tip::Prompt},
    {"Centered", tip::Centered},   {"TimeOut", tip::TimeOut},       {"Show", tip::Show},
    {"Destroy", tip::Destroy},
};

bool isPut(std::uint16_t kind) { return (kind & DISPATCH_PROPERTYPUT) != 0; }

// A method call may carry the get flag along with or instead of the method flag; a kind with the
// put flag is refused.
void expectMethod(std::uint16_t kind) {
    if (isPut(kind) || !(kind & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) throw DispError{DISP_E_MEMBERNOTFOUND};
}

}  // namespace

IUnknown* createToolTipOnDemandControl() { return static_cast<IDispatch*>(new ToolTipOnDemandControl); }

ToolTipOnDemandControl::ToolTipOnDemandControl() = default;

// The sinks still exist while this body runs, so the host hears BalloonDestroyed if a window is
// showing.
ToolTipOnDemandControl::~ToolTipOnDemandControl() { Destroy(); }

void* ToolTipOnDemandControl::findInterface(const GUID& iid) {
    if (iid == IID_IDispatch || iid == IID__ToolTipOnDemand) return static_cast<IDispatch*>(this);
    if (iid == IID_IEventSource) return static_cast<IEventSource*>(this);
    if (iid == IID_IPersistBag) return static_cast<IPersistBag*>(this);
    return nullptr;
}

HRESULT ToolTipOnDemandControl::GetIDOfName(const char* name, DISPID* id) {
    return idOfName(kMembers, std::size(kMembers), name, id);
}

HRESULT ToolTipOnDemandControl::Invoke(DISPID id, std::uint16_t kind, Variant* args, std::uint32_t argCount,
                                       Variant* result, ExcepInfo* excep) {
    // Holds a reference for the whole call, because an event raised inside it can lead the host to
    // release its last one.
    Ref<ToolTipOnDemandControl> alive(this, true);
    return guardedInvoke(excep, [&] { invoke(id, kind, Args(args, argCount), result); });
}

void ToolTipOnDemandControl::invoke(DISPID id, std::uint16_t kind, const Args& args, Variant* result) {
    // The eleven properties: a put stores, marks the property changed and (but TimeOut)
    // forwards to the balloon object; a get answers the control's own field.
    auto intProperty = [&](std::int32_t& field, void (cToolTipOnDemand::*forward)(std::int32_t)) {
        if (isPut(kind)) {
            args.expect(1, 1);
            // The argument is converted before anything is stored, so a failed conversion leaves
            // the field and dirty_ alone. A failure in the balloon's setter comes later: with a
            // window showing, y 40000 raises error 6 there, yet y_ keeps 40000.
            field = args.int32(0);
            dirty_ = true;
            if (balloon_ && forward) (balloon_.get()->*forward)(field);
        } else {
            args.expect(0, 0);
            // Answers the value as the host set it; the balloon object holds colours in translated
            // form.
            if (result) *result = Variant::int32(field);
        }
    };
    auto stringProperty = [&](std::string& field, void (cToolTipOnDemand::*forward)(const std::string&)) {
        if (isPut(kind)) {
            args.expect(1, 1);
            field = args.string(0);
            dirty_ = true;
            if (balloon_) (balloon_.get()->*forward)(field);
        } else {
            args.expect(0, 0);
            if (result) *result = Variant::string(field);
        }
    };
    switch (id) {
        case tip::Style: return intProperty(style_, &cToolTipOnDemand::setStyle);
        case tip::IconType: return intProperty(iconType_, &cToolTipOnDemand::setIconType);
        case tip::x: return intProperty(x_, &cToolTipOnDemand::setX);
        case tip::y: return intProperty(y_, &cToolTipOnDemand::setY);
        case tip::ParentHwnd: return intProperty(parent_, &cToolTipOnDemand::setParentHwnd);
        case tip::ForeColor: return intProperty(foreColor_, &cToolTipOnDemand::setForeColor);
        case tip::BackColor: return intProperty(backColor_, &cToolTipOnDemand::setBackColor);
        // Has no setter to forward to: a timer already running keeps its period, and the new value
        // counts from the next Show.
        case tip::TimeOut: return intProperty(timeOut_, nullptr);
        case tip::Title: return stringProperty(title_, &cToolTipOnDemand::setTitle);
        case tip::Prompt: return stringProperty(prompt_, &cToolTipOnDemand::setPrompt);
        case tip::Centered:
            if (isPut(kind)) {
                args.expect(1, 1);
                centered_ = args.boolean(0);
                dirty_ = true;
                if (balloon_) balloon_->setCentered(centered_);
            } else {
                args.expect(0, 0);
                if (result) *result = Variant::boolean(centered_);
            }
            return;
        case tip::Show:
            expectMethod(kind);
            args.expect(0, 4);
            Show(args.optInt32(0), args.optString(1), args.optString(2), args.optInt32(3));
            return;
        case tip::Destroy:
            expectMethod(kind);
            args.expect(0, 0);
            Destroy();
            return;
        default:
            throw DispError{DISP_E_MEMBERNOTFOUND};
    }
}

// Omitted arguments keep the stored settings. Numbers use -1 for that, so a negative value counts
// as omitted too. Strings use kEmptyString, which lets a real empty string through: Show(1) keeps
// the old prompt, while Show(1, "") clears it.
void ToolTipOnDemandControl::Show(std::optional<std::int32_t> iconType, std::optional<std::string> prompt,
                                  std::optional<std::string> title, std::optional<std::int32_t> timeout) {
    const std::int32_t type = iconType.value_or(-1);
    const std::string promptText = prompt.value_or(kEmptyString);
    const std::string titleText = title.value_or(kEmptyString);
    const std::int32_t time = timeout.value_or(-1);
    if (type >= 0) iconType_ = type;
    if (promptText != kEmptyString) prompt_ = promptText;
    if (titleText != kEmptyString) title_ = titleText;
    if (time >= 0) timeOut_ = time;

    // The balloon a new Show replaces goes without telling the host.
    Ref<cToolTipOnDemand> fresh(new cToolTipOnDemand);
    if (Ref<cToolTipOnDemand> replaced = std::move(balloon_)) {
        replaced->setEvents(nullptr);
        replaced->Destroy();
    }
    // The local reference in fresh stays until this method returns. A host that calls Destroy or
    // Show while handling BalloonShowed empties or replaces balloon_, but the object whose Show is
    // running survives.
    balloon_ = fresh;
    balloon_->setX(x_);
    balloon_->setY(y_);
    balloon_->setStyle(style_);
    balloon_->setParentHwnd(parent_);
    balloon_->setForeColor(foreColor_);
    balloon_->setBackColor(backColor_);
    balloon_->setCentered(centered_);
    // Must precede Show, or the host would miss BalloonShowed.
    balloon_->setEvents(this);
    balloon_->Show(iconType_, prompt_, title_, timeOut_);
}

void ToolTipOnDemandControl::Destroy() {
    // Taken out of the member before the window is destroyed, so a host that calls back during
    // BalloonDestroyed meets an empty balloon_: a nested Destroy does nothing, and a nested Show's
    // new balloon is left alone.
    Ref<cToolTipOnDemand> gone = std::move(balloon_);
    balloon_ = Ref<cToolTipOnDemand>();
    if (!gone) return;
    gone->Destroy();  // the host hears BalloonDestroyed when a window was shown
    gone->setEvents(nullptr);
}

HRESULT ToolTipOnDemandControl::Load(IPropertyBag* bag, ExcepInfo* excep) {
    return guardedLoad(bag, excep, [&] {
        // Everything is read into locals first, so a read that throws leaves all the settings as
        // they were.
        const std::int32_t x = readInt32(bag, "x", 0), y = readInt32(bag, "y", 0);
        const std::int32_t style = readInt32(bag, "Style", 1), iconType = readInt32(bag, "IconType", 0);
        const std::int32_t parent = readInt32(bag, "ParentHwnd", 0), fore = readInt32(bag, "ForeColor", 0);
        const std::int32_t back = readInt32(bag, "BackColor", kInfoBackground);
        const std::string title = readString(bag, "Title", ""), prompt = readString(bag, "Prompt", "");
        const bool centered = readBool(bag, "Centered", false);
        const std::int32_t timeOut = readInt32(bag, "TimeOut", 0);
        x_ = x, y_ = y, style_ = style, iconType_ = iconType, parent_ = parent, foreColor_ = fore;
        backColor_ = back, title_ = title, prompt_ = prompt, centered_ = centered, timeOut_ = timeOut;
    });
}

HRESULT ToolTipOnDemandControl::Save(IPropertyBag* bag, bool clearDirty, bool saveAll) {
    if (!bag) return E_POINTER;
    bool ok = writeInt32(bag, "x", x_, 0, saveAll);
    // The write stands to the left of && so that it runs even after an earlier failure. If "x"
    // fails, "y" and the rest are still written, and the result is E_FAIL. The defaults match
    // those in Load and must change together with them.
    ok = writeInt32(bag, "y", y_, 0, saveAll) && ok;
    ok = writeInt32(bag, "Style", style_, 1, saveAll) && ok;
    ok = writeInt32(bag, "IconType", iconType_, 0, saveAll) && ok;
    ok = writeInt32(bag, "ParentHwnd", parent_, 0, saveAll) && ok;
    ok = writeInt32(bag, "ForeColor", foreColor_, 0, saveAll) && ok;
    ok = writeString(bag, "Title", title_, "", saveAll) && ok;
    ok = writeInt32(bag, "BackColor", backColor_, kInfoBackground, saveAll) && ok;
    ok = writeString(bag, "Prompt", prompt_, "", saveAll) && ok;
    ok = writeBool(bag, "Centered", centered_, false, saveAll) && ok;
    ok = writeInt32(bag, "TimeOut", timeOut_, 0, saveAll) && ok;
    if (!ok) return E_FAIL;
    // Reached only when every write succeeded, so a failed save leaves the control marked as
    // changed.
    if (clearDirty) dirty_ = false;
    return S_OK;
}

}  // namespace quillon
