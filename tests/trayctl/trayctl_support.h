#pragma once
// What the control tests share: a window system of their own with a hand-driven timer driver,
// a notification area and a tip presenter that record what they are told, and a host's event
// sink.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/winsys/shell.h"
#include "platform/winsys/winsys.h"
#include "tests/winsys/test_support.h"
#include "trayctl/com/object.h"

namespace trayctl_test {

using namespace korvel::winsys;
using namespace quillon;

class FakeTray final : public TrayHost {
public:
    bool there = true;
    std::map<std::pair<HWND, UINT>, NotifyIconView> shown;
    std::map<std::pair<HWND, UINT>, RECT> geometry;
    std::vector<NotifyIconView> balloons;  // every showBalloon, in order
    std::vector<std::string> tipsShown;    // every tip an icon was shown with, in order

    bool available() override { return there; }
    void showIcon(const NotifyIconView& icon) override {
        shown[{icon.owner, icon.id}] = icon;
        tipsShown.push_back(icon.tip);
    }
    void removeIcon(HWND owner, UINT id) override { shown.erase({owner, id}); }
    void showBalloon(const NotifyIconView& icon) override { balloons.push_back(icon); }
    std::optional<RECT> iconGeometry(HWND owner, UINT id) override {
        auto it = geometry.find({owner, id});
        if (it == geometry.end()) return std::nullopt;
        return it->second;
    }
};

class FakePresenter final : public TipPresenter {
public:
    std::map<HWND, TipView> shown;
    int hides = 0;
    void showTip(HWND tip, const TipView& view) override { shown[tip] = view; }
    void hideTip(HWND tip) override {
        shown.erase(tip);
        ++hides;
    }
};

// A host's sink: the events heard, with their arguments as integers.
class Sink final : public ComObject<Sink, IDispatch> {
public:
    struct Event {
        DISPID id;
        std::vector<std::int32_t> args;
        bool operator==(const Event&) const = default;
    };
    void* findInterface(const GUID& iid) { return iid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr; }
    HRESULT Invoke(DISPID id, std::uint16_t, Variant* args, std::uint32_t n, Variant*, ExcepInfo*) override {
        Event e{id, {}};
        for (std::uint32_t i = 0; i < n; ++i) e.args.push_back(args[i].value().i);
        heard.push_back(e);
        if (onEvent) onEvent(e);
        return S_OK;
    }
    HRESULT GetIDOfName(const char*, DISPID*) override { return E_NOTIMPL; }
    std::vector<Event> heard;
    std::function<void(const Event&)> onEvent;
};

// A window system of the test's own, made current, with a host window and the fakes in place.
struct ShellFixture : ::testing::Test {
    winsys_test::TempFolder folder;
    WindowSystem system{folder.path()};
    winsys_test::FakeTimerDriver timers;
    FakeTray tray;
    FakePresenter presenter;
    HWND host = 0;

    void SetUp() override {
        WindowSystem::setCurrent(&system);
        system.setTimerDriver(&timers);
        system.shell().setTrayHost(&tray);
        system.shell().setTipPresenter(&presenter);
        host = system.createWindow("ThunderRT6FormDC");
    }
    void TearDown() override {
        system.shell().setTrayHost(nullptr);
        system.shell().setTipPresenter(nullptr);
        system.setTimerDriver(nullptr);
        WindowSystem::setCurrent(nullptr);
    }
    // The driver id of the winsys timer with this period (0 when none runs).
    int timerWithPeriod(int periodMs) const {
        for (const auto& [id, t] : timers.running)
            if (t.periodMs == periodMs) return id;
        return 0;
    }
};

// Invoke as a host calls it; the status, with `result` and `excep` filled.
struct Call {
    HRESULT hr = S_OK;
    Variant result;
    ExcepInfo excep;
};
inline Call invoke(IDispatch* object, DISPID id, std::uint16_t kind, std::vector<Variant> args = {}) {
    Call c;
    c.hr = object->Invoke(id, kind, args.data(), std::uint32_t(args.size()), &c.result, &c.excep);
    return c;
}
inline Call get(IDispatch* o, DISPID id) { return invoke(o, id, DISPATCH_PROPERTYGET); }
inline Call put(IDispatch* o, DISPID id, Variant v) { return invoke(o, id, DISPATCH_PROPERTYPUT, {std::move(v)}); }
inline Call call(IDispatch* o, DISPID id, std::vector<Variant> args = {}) {
    return invoke(o, id, DISPATCH_METHOD, std::move(args));
}

}  // namespace trayctl_test
