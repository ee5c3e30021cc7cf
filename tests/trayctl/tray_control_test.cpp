// The tray icon control as a host drives it: by dispatch number, with the notification area
// and timers of a window system of the test's own.

#include <cstring>

#include "tests/trayctl/trayctl_support.h"
#include "trayctl/com/class_factory.h"
#include "trayctl/locator/mtray.h"
#include "trayctl/subclass/msubclass.h"
#include "trayctl/tray/tray_icon_control.h"

using namespace trayctl_test;

namespace {

// Drives the control through Invoke and reads the effects back from the fakes: the icons and
// balloons the tray was told to show, the timers left running and the events the sink heard. SetUp
// first lets ShellFixture make the window system current and create the host window, then
// initialises the control and connects the sink, so each test starts with no tray icon. Tests act
// through create, call, put and get, then compare recorded state. TearDown runs in the opposite
// order, so the control lets go of its icon, timers and window messages while the window system is
// still current.
struct TrayControlTest : ShellFixture {
    Ref<TrayIconControl> control{new TrayIconControl};
    Ref<Sink> sink{new Sink};
    // Filled in by Advise and handed back to Unadvise, which is how the control tells this
    // connection from another.
    std::uint32_t cookie = 0;

    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_EQ(control->InitNew(), S_OK);
        ASSERT_EQ(control->Advise(DIID___TrayIcon, sink.get(), &cookie), S_OK);
    }
    void TearDown() override {
        control->Unadvise(cookie);
        control.reset();
        ShellFixture::TearDown();
    }
    IDispatch* d() { return control.get(); }
    // Looks the icon up by owner and id, 999 being the id the control puts in its record. The
    // pointer goes into the fake's map and dangles once the icon is removed, so tests call this
    // again after each step.
    const NotifyIconView* icon() {
        auto it = tray.shown.find({host, 999});
        return it == tray.shown.end() ? nullptr : &it->second;
    }
    // Arguments go in the order owner window, icon handle, tip text. The last two may be left off.
    Call create(std::vector<Variant> args) { return call(d(), tray::Create, std::move(args)); }
};

TEST_F(TrayControlTest, CreateFillsTheRecordByteForByte) {
    put(d(), tray::IconHandle, Variant::int32(0x10001));
    put(d(), tray::ToolTip, Variant::string("Korvel"));
    ASSERT_EQ(create({Variant::int32(host)}).hr, S_OK);  // icon and tip omitted: the properties

    const NOTIFYICONDATAA& r = control->trayObject()->record();
    EXPECT_EQ(r.cbSize, 504u);
    EXPECT_EQ(r.hWnd, host);
    EXPECT_EQ(r.uID, 999u);
    // 23 is 1 + 2 + 4 + 16: the message, icon, tip and info flags, so the shell takes all four
    // groups of fields from this one record.
    EXPECT_EQ(r.uFlags, 23u);
    EXPECT_EQ(r.uCallbackMessage, 1025u);
    EXPECT_EQ(r.hIcon, 0x10001);
    // The length 7 is given so that the closing NUL is compared too. Six letters and the NUL leave
    // 121 of the field's 128 bytes, which hold spaces rather than zeros.
    EXPECT_EQ(std::string(r.szTip, 7), std::string("Korvel\0", 7));
    EXPECT_EQ(std::string(r.szTip + 7, 121), std::string(121, ' '));  // padding
    EXPECT_EQ(r.dwState, 2u);
    EXPECT_EQ(r.dwStateMask, 0u);
    EXPECT_EQ(r.szInfo[0], '\0');
    EXPECT_EQ(r.szInfoTitle[0], '\0');
    EXPECT_EQ(r.uTimeout, 3u);
    EXPECT_EQ(r.dwInfoFlags, 0u);

    ASSERT_NE(icon(), nullptr);
    // The shown tip ends at the NUL, so the spaces behind it do not reach the tray.
    EXPECT_EQ(icon()->tip, "Korvel");
    EXPECT_EQ(icon()->icon, 0x10001);
    EXPECT_EQ(icon()->callbackMessage, 1025u);
    EXPECT_EQ(get(d(), tray::Created).result.b, true);
    // Create hooks the owner window to receive the icon's callback message. Remove has to put the
    // earlier window procedure back.
    EXPECT_EQ(system.windowProc(host), &MSubclass::dispatcher);
}

TEST_F(TrayControlTest, CreateArgumentsAndTheirDefaults) {
    put(d(), tray::IconHandle, Variant::int32(0x10007));
    put(d(), tray::ToolTip, Variant::string("kept"));
    control->Save(nullptr, true, false);  // a bag of nothing is refused, nothing else changes
    // Icon 0 keeps the property; an empty tip text is taken and the object shows the title.
    ASSERT_EQ(create({Variant::int32(host), Variant::int32(0), Variant::string("")}).hr, S_OK);
    EXPECT_EQ(get(d(), tray::IconHandle).result.i, 0x10007);
    // The property reads back the empty text while the icon shows the title, so the fallback is
    // made on the way to the tray and is not stored.
    EXPECT_EQ(get(d(), tray::ToolTip).result.s, "");
    EXPECT_EQ(icon()->tip, "Quillon");
    // The "no tip" marker keeps the property; a missing marker is the same as omitting it.
    put(d(), tray::ToolTip, Variant::string("again"));
    // The marker is matched in any mix of cases. Otherwise its own text would have been shown as
    // the tip.
    ASSERT_EQ(create({Variant::int32(host), Variant::missing(), Variant::string("~nOtOoLtIp")}).hr, S_OK);
    EXPECT_EQ(icon()->tip, "again");
    // By-reference arguments as a host passes its variables.
    Variant owner = Variant::int32(host), iconSlot = Variant::int32(0x10009), tip = Variant::string("byref");
    // The arguments refer to the three local variants, which must outlive the call. The control
    // has to follow the references to find the handle and the text.
    ASSERT_EQ(create({Variant::byRef(owner), Variant::byRef(iconSlot), Variant::byRef(tip)}).hr, S_OK);
    EXPECT_EQ(icon()->icon, 0x10009);
    EXPECT_EQ(icon()->tip, "byref");
    EXPECT_EQ(tray.shown.size(), 1u);  // each Create replaced the icon
}

TEST_F(TrayControlTest, RemoveAndWithoutATrayObject) {
    // Negative start values tell variables that were left alone from ones that were overwritten
    // with a middle of (0, 0).
    Variant x = Variant::int32(-3), y = Variant::int32(-4);
    EXPECT_EQ(call(d(), tray::GetIconMiddle, {Variant::byRef(x), Variant::byRef(y)}).hr, S_OK);
    EXPECT_EQ(x.i, -3);  // untouched
    EXPECT_EQ(y.i, -4);
    Call rect = call(d(), tray::IconRect);
    // With no icon the answer is still a record, holding four zeros, so a host can read its fields
    // before Create as well as after.
    EXPECT_EQ(rect.result.type, VarType::Record);
    EXPECT_EQ(rect.result.rect, tiRECT{});
    EXPECT_EQ(call(d(), tray::SysTrayHWnd).result.i, 0);
    EXPECT_EQ(call(d(), tray::BalloonTipShow, {Variant::int32(1), Variant::string("x")}).hr, S_OK);
    EXPECT_EQ(call(d(), tray::CommonControlsVersion).result.s, "6.0.0.0");

    ASSERT_EQ(create({Variant::int32(host)}).hr, S_OK);
    // Remove has to undo all that Create did: the tray object, the shown icon and the hook on the
    // owner window, checked in that order below.
    ASSERT_EQ(call(d(), tray::Remove).hr, S_OK);
    EXPECT_FALSE(get(d(), tray::Created).result.b);
    EXPECT_TRUE(tray.shown.empty());
    EXPECT_EQ(system.windowProc(host), &WindowSystem::defWindowProc);  // every registration gone
}

TEST_F(TrayControlTest, MouseAndKeyNotificationsBecomeEvents) {
    ASSERT_EQ(create({Variant::int32(host)}).hr, S_OK);
    // lParam is the message the shell reports for the icon, and an empty list means the sink must
    // hear nothing. Each expected event carries that number as its one argument, so 1026 and 1029
    // both arrive as BalloonClick and only the argument tells them apart.
    struct Case {
        UINT lParam;
        std::vector<Sink::Event> events;
    } cases[] = {
        {512, {}},  // mouse moves are not reported
        {513, {{tray::TrayMouseEvent, {513}}}},
        {516, {{tray::TrayMouseEvent, {516}}}},
        {521, {{tray::TrayMouseEvent, {521}}}},
        {1024, {{tray::TrayKeyEvent, {1024}}}},
        {1026, {{tray::BalloonClick, {1026}}}},
        {1029, {{tray::BalloonClick, {1029}}}},
        {1030, {}},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so the comparison covers the whole list and also catches an event
        // too many.
        sink->heard.clear();
        system.shell().iconMouse(host, 999, c.lParam);
        EXPECT_EQ(sink->heard, c.events) << c.lParam;
    }
    // The callback message on another window is not the icon's.
    HWND other = system.createWindow("Other");
    sink->heard.clear();
    // Message number, icon id and mouse message are all ones the control would report, so only the
    // window differs. It was not the owner given to Create and so has no hook.
    system.sendMessage(other, 1025, 999, 516);
    EXPECT_TRUE(sink->heard.empty());
    // A host removing the icon from inside the event is safe.
    sink->onEvent = [&](const Sink::Event&) { call(d(), tray::Remove); };
    // The sink calls onEvent from within Invoke, so Remove drops the window's registrations while
    // one of its messages is still being handled. The tray object and the hook must both be gone
    // once the call returns.
    system.shell().iconMouse(host, 999, 517);
    EXPECT_FALSE(get(d(), tray::Created).result.b);
    EXPECT_EQ(system.windowProc(host), &WindowSystem::defWindowProc);
}

TEST_F(TrayControlTest, BalloonsAndTheirTimer) {
    ASSERT_EQ(create({Variant::int32(host)}).hr, S_OK);
    ASSERT_EQ(call(d(), tray::BalloonTipShow, {Variant::int32(2), Variant::string(""), Variant::string("Title"),
                                               Variant::int32(2000)})
                  .hr,
              S_OK);
    ASSERT_FALSE(tray.balloons.empty());
    EXPECT_EQ(tray.balloons.back().infoText, " ");  // an empty prompt shows a space
    EXPECT_EQ(tray.balloons.back().infoTitle, "Title");
    EXPECT_EQ(tray.balloons.back().infoFlags, 2u);
    // The test does not know the driver's timer ids, so it finds the timer by its period, the 2000
    // ms passed as time-out. Zero means none is running.
    int timer = timerWithPeriod(2000);
    ASSERT_NE(timer, 0);
    timers.fire(timer);  // the balloon's time is up
    // The balloon is taken down by one more showBalloon with empty text. That is why an empty
    // prompt has to become a space: sent as it is, it would close the balloon instead of opening
    // one.
    EXPECT_EQ(tray.balloons.back().infoText, "");
    EXPECT_EQ(timerWithPeriod(2000), 0);
    EXPECT_FALSE(control->trayObject()->balloonTimerRunning());

    // Time-out 0: the shell's own time-out; a click stops a running timer.
    call(d(), tray::BalloonTipShow, {Variant::int32(1), Variant::string("a"), Variant::string("b"), Variant::int32(0)});
    EXPECT_EQ(timerWithPeriod(0), 0);
    // The line above only rules out a timer with period 0. An empty driver rules out one with some
    // other period as well.
    EXPECT_TRUE(timers.running.empty());
    call(d(), tray::BalloonTipShow, {Variant::int32(1), Variant::string("a"), Variant::string("b"), Variant::int32(900)});
    EXPECT_NE(timerWithPeriod(900), 0);
    system.shell().balloonClicked(host, 999);
    EXPECT_TRUE(timers.running.empty());
    EXPECT_EQ(sink->heard.back(), (Sink::Event{tray::BalloonClick, {1029}}));
    EXPECT_EQ(system.windowProc(host), &MSubclass::dispatcher);  // the icon's own messages stay
    // The window property counts registrations for message 275, WM_TIMER. It must fall to 0 with
    // the timer although the window stays hooked for the icon's callback, so the two kinds of
    // registration are released separately.
    EXPECT_EQ(system.getProp(host, MSubclass::messageCountName(host, 275)), 0);
}

TEST_F(TrayControlTest, ATipOf128OrMoreCharactersShowsItsFirst127) {
    ASSERT_EQ(create({Variant::int32(host)}).hr, S_OK);
    std::string tip;
    // The alphabet repeats over 200 characters, so a tip cut at the wrong place or shifted by one
    // gives a different string.
    for (int i = 0; i < 200; ++i) tip += char('a' + i % 26);
    // 127 characters still fit the field with their NUL, 128 fill it and leave no room for one,
    // and 200 overflow it. All three must end up as the same 127 shown characters.
    for (std::size_t length : {127u, 128u, 200u}) {
        put(d(), tray::ToolTip, Variant::string(tip.substr(0, length)));
        EXPECT_EQ(icon()->tip, tip.substr(0, 127)) << length;
    }
    // The record's field holds 128 characters and no NUL: the shell ends it one short.
    EXPECT_EQ(control->trayObject()->ToolTip(), tip.substr(0, 128));
}

TEST_F(TrayControlTest, VisibilityAndIconHandle) {
    put(d(), tray::TrayIconVisible, Variant::boolean(false));
    // A hidden icon is still added to the tray, with handle 0, so its tip and its place exist
    // while no image is drawn.
    ASSERT_EQ(create({Variant::int32(host), Variant::int32(0x10001), Variant::string("t")}).hr, S_OK);
    EXPECT_EQ(icon()->icon, 0);  // in the tray with an empty image
    // The new handle is kept while the icon is hidden, and turning visibility on then shows
    // 0x10002, not the 0x10001 that Create was given.
    put(d(), tray::IconHandle, Variant::int32(0x10002));
    EXPECT_EQ(icon()->icon, 0);
    put(d(), tray::TrayIconVisible, Variant::boolean(true));
    EXPECT_EQ(icon()->icon, 0x10002);
    put(d(), tray::ToolTip, Variant::string("new tip"));
    EXPECT_EQ(icon()->tip, "new tip");
}

TEST_F(TrayControlTest, TheTaskbarComingBackBringsTheIconBack) {
    put(d(), tray::TrayIconVisible, Variant::boolean(false));
    // Created hidden and shown afterwards, so the icon brought back later must come from the
    // present state. Repeating the record as Create first sent it would bring back handle 0.
    ASSERT_EQ(create({Variant::int32(host), Variant::int32(0x10004), Variant::string("back")}).hr, S_OK);
    put(d(), tray::TrayIconVisible, Variant::boolean(true));
    sink->heard.clear();
    system.shell().trayAppeared();
    ASSERT_NE(icon(), nullptr);
    EXPECT_EQ(icon()->icon, 0x10004);
    EXPECT_EQ(icon()->tip, "back");
    EXPECT_EQ(sink->heard, (std::vector<Sink::Event>{{tray::TaskBarRecreated, {}}}));

    system.shell().trayGone();  // no notification area: nothing breaks, nothing is shown
    EXPECT_TRUE(tray.shown.empty());
    // The fake now reports itself unavailable, so the tip set next cannot be shown. The control
    // has to remember it for the next trayAppeared.
    tray.there = false;
    put(d(), tray::ToolTip, Variant::string("while gone"));
    EXPECT_EQ(call(d(), tray::BalloonTipShow, {Variant::int32(1), Variant::string("x")}).hr, S_OK);
    // Switched on before trayAppeared, so the tray already reports itself available when the icon
    // is added again.
    tray.there = true;
    system.shell().trayAppeared();
    ASSERT_NE(icon(), nullptr);
    EXPECT_EQ(icon()->tip, "while gone");
}

TEST_F(TrayControlTest, TrackingAndTheLocator) {
    tray.geometry[{host, 999}] = RECT{100, 740, 125, 765};
    tray.geometry[{host, 5}] = RECT{130, 740, 150, 760};  // another icon of the tray
    NOTIFYICONDATAA other{};
    other.cbSize = 504;
    other.hWnd = host;
    other.uID = 5;
    other.uFlags = NIF_TIP;
    // The locator finds the control's icon by putting a marker text in its tip for a moment. This
    // second icon carries just the first ten characters of that marker, so a search that compared
    // only the beginning could pick the wrong rectangle.
    std::strcpy(other.szTip, mTray::LocatorMarker().substr(0, 10).c_str());  // only starts like it
    ASSERT_TRUE(system.shell().notifyIcon(NIM_ADD, &other));

    put(d(), tray::TrackIconMovement, Variant::boolean(true));
    // A put raises an interval below 1 to 1, so -5 reads back as 1.
    put(d(), tray::IconMovementTrackInterval, Variant::int32(-5));
    EXPECT_EQ(get(d(), tray::IconMovementTrackInterval).result.i, 1);
    put(d(), tray::IconMovementTrackInterval, Variant::int32(250));
    ASSERT_EQ(create({Variant::int32(host), Variant::int32(1), Variant::string("tip")}).hr, S_OK);
    // Tracking and interval were both set before there was an icon. By the time Create returns,
    // the timer runs with that interval.
    int timer = timerWithPeriod(250);
    ASSERT_NE(timer, 0);
    timers.fire(timer);  // the first tick reports the middle (112.5 and 752.5 to even): the last was (0, 0)
    EXPECT_EQ(sink->heard, (std::vector<Sink::Event>{{tray::TrayIconMoved, {112, 752}}}));
    // Each tick compares the middle with the last one reported. The same geometry gives (112, 752)
    // again, so the count of events stays at one.
    timers.fire(timer);  // not moved: nothing
    EXPECT_EQ(sink->heard.size(), 1u);
    // The new middle is exact: (200 + 226) / 2 is 213 and (740 + 766) / 2 is 753, so rounding
    // plays no part here.
    tray.geometry[{host, 999}] = RECT{200, 740, 226, 766};
    timers.fire(timer);
    EXPECT_EQ(sink->heard.back(), (Sink::Event{tray::TrayIconMoved, {213, 753}}));
    EXPECT_EQ(icon()->tip, "tip");  // the marker was put back

    Variant x = Variant::int32(0), y = Variant::string("");
    ASSERT_EQ(call(d(), tray::GetIconMiddle, {Variant::byRef(x), Variant::byRef(y)}).hr, S_OK);
    EXPECT_EQ(x.i, 213);
    EXPECT_EQ(y.s, "753");  // written in the type the host's variable has
    EXPECT_EQ(call(d(), tray::IconRect).result.rect, (tiRECT{200, 740, 226, 766}));
    EXPECT_EQ(call(d(), tray::SysTrayHWnd).result.i, system.shell().trayToolbar());

    put(d(), tray::TrackIconMovement, Variant::boolean(false));
    // Turning tracking off stops the timer at once, with the icon still in the tray.
    EXPECT_EQ(timerWithPeriod(250), 0);
    tray.geometry.erase({host, 999});  // the tray does not say where it is
    // The rectangle read a moment ago is not reused. When the tray gives no place, the host gets
    // zeros.
    EXPECT_EQ(call(d(), tray::IconRect).result.rect, tiRECT{});
}

TEST_F(TrayControlTest, BadInputGetsAnErrorNeverACrash) {
    // Each row names a member, the kind of access and the arguments, with the status that must
    // come back. They cover an unknown id, writing to a read-only property or a method, too few or
    // too many arguments, a required owner left out, and values that cannot be converted.
    struct Case {
        DISPID id;
        std::uint16_t kind;
        std::vector<Variant> args;
        HRESULT hr;
    } cases[] = {
        {0x12345, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
        {tray::Created, DISPATCH_PROPERTYPUT, {Variant::boolean(true)}, DISP_E_MEMBERNOTFOUND},
        {tray::Remove, DISPATCH_PROPERTYPUT, {Variant::int32(1)}, DISP_E_MEMBERNOTFOUND},
        {tray::ToolTip, DISPATCH_PROPERTYPUT, {}, DISP_E_BADPARAMCOUNT},
        {tray::ToolTip, DISPATCH_PROPERTYGET, {Variant::int32(1)}, DISP_E_BADPARAMCOUNT},
        {tray::Create, DISPATCH_METHOD, {}, DISP_E_BADPARAMCOUNT},
        {tray::Create, DISPATCH_METHOD, {Variant::missing()}, DISP_E_PARAMNOTOPTIONAL},
        {tray::Create, DISPATCH_METHOD, {Variant::int32(1), Variant::int32(2), Variant::int32(3), Variant::int32(4)},
         DISP_E_BADPARAMCOUNT},
        {tray::GetIconMiddle, DISPATCH_METHOD, {Variant::int32(1)}, DISP_E_BADPARAMCOUNT},
        {tray::IconMovementTrackInterval, DISPATCH_PROPERTYPUT, {Variant::string("soon")}, DISP_E_TYPEMISMATCH},
        {tray::IconHandle, DISPATCH_PROPERTYPUT, {Variant::record({})}, DISP_E_TYPEMISMATCH},
        {tray::BalloonTipShow, DISPATCH_METHOD, {Variant::string("x")}, DISP_E_TYPEMISMATCH},
    };
    for (auto& c : cases) {
        Call r = invoke(d(), c.id, c.kind, c.args);
        EXPECT_EQ(r.hr, c.hr) << std::hex << c.id;
    }
    // A count of 2 with no argument array must be turned down without reading the array. The
    // result and exception pointers are null as well, so the error has to be returned without
    // writing to either.
    EXPECT_EQ(d()->Invoke(tray::Create, DISPATCH_METHOD, nullptr, 2, nullptr, nullptr), DISP_E_BADPARAMCOUNT);

    // Owner windows that are not windows of ours: the engine's error, reported with its source.
    HWND dead = system.createWindow("Dead");
    system.destroyWindow(dead);
    for (HWND owner : {HWND(0), dead, HWND(-1)}) {
        Call r = create({Variant::int32(owner)});
        EXPECT_EQ(r.hr, DISP_E_EXCEPTION) << owner;
        EXPECT_EQ(r.excep.scode, HRESULT(0x8004331B));
        EXPECT_EQ(r.excep.description, "Invalid window");
        EXPECT_EQ(r.excep.source, "Quillon.WindowProc");
        // Create reports the error after it has made its tray object, so Created is true although
        // no icon is shown. The host still has to call Remove, as done after the loop.
        EXPECT_TRUE(get(d(), tray::Created).result.b);  // the new object stays
        EXPECT_TRUE(tray.shown.empty());
    }
    EXPECT_EQ(call(d(), tray::Remove).hr, S_OK);
    // No window system at all (a host that has handed the library no window): refused alike.
    WindowSystem::setCurrent(nullptr);
    // host is a live window, yet it is refused like 0, because without a current window system no
    // handle can be checked.
    for (HWND owner : {HWND(0), host}) {
        Call r = create({Variant::int32(owner)});
        EXPECT_EQ(r.excep.scode, HRESULT(0x8004331B)) << owner;
        EXPECT_EQ(r.excep.description, "Invalid window");
    }
    // Put back before going on, since the windows and icons below need a current window system.
    WindowSystem::setCurrent(&system);

    // The owner window destroyed under a live icon: the icon goes with it, nothing dangles.
    HWND doomed = system.createWindow("Doomed");
    ASSERT_EQ(create({Variant::int32(doomed)}).hr, S_OK);
    // No Remove is called here: losing the owner window alone must take the icon out. Later calls
    // on the control still have to return S_OK.
    system.destroyWindow(doomed);
    EXPECT_TRUE(tray.shown.empty());
    EXPECT_EQ(call(d(), tray::BalloonTipShow, {Variant::int32(1), Variant::string("x")}).hr, S_OK);
    EXPECT_EQ(call(d(), tray::Remove).hr, S_OK);

    // No notification area at all.
    system.shell().setTrayHost(nullptr);
    // A missing notification area is not an error for Create, unlike a bad owner window. Place and
    // toolbar simply read as zero.
    EXPECT_EQ(create({Variant::int32(host)}).hr, S_OK);
    EXPECT_EQ(call(d(), tray::IconRect).result.rect, tiRECT{});
    EXPECT_EQ(call(d(), tray::SysTrayHWnd).result.i, 0);
}

TEST_F(TrayControlTest, PersistedProperties) {
    MemoryPropertyBag stored;  // as a form stores it: names in any case
    stored.put("trayiconvisible", Variant::boolean(false));
    stored.put("TOOLTIP", Variant::string("from the form"));
    stored.put("IconMovementTrackInterval", Variant::int32(0));
    ExcepInfo excep;
    ASSERT_EQ(control->Load(&stored, &excep), S_OK);
    EXPECT_FALSE(get(d(), tray::TrayIconVisible).result.b);
    EXPECT_EQ(get(d(), tray::ToolTip).result.s, "from the form");
    // Load takes the 0 as it stands, while a put raises values below 1. Code that uses the
    // interval can therefore meet a 0.
    EXPECT_EQ(get(d(), tray::IconMovementTrackInterval).result.i, 0);  // as stored
    EXPECT_FALSE(get(d(), tray::TrackIconMovement).result.b);        // missing: its default
    // IsDirty answers S_FALSE for unchanged and S_OK for changed, so it must not be read as
    // success or failure. Loading counts as unchanged.
    EXPECT_EQ(control->IsDirty(), S_FALSE);

    put(d(), tray::TrackIconMovement, Variant::boolean(true));
    EXPECT_EQ(control->IsDirty(), S_OK);
    MemoryPropertyBag saved;
    // The first flag clears the changed state once saved, and the second, being false, asks only
    // for values that differ from their defaults.
    ASSERT_EQ(control->Save(&saved, true, false), S_OK);
    EXPECT_EQ(control->IsDirty(), S_FALSE);
    // The four are the three values loaded above and the tracking flag set afterwards.
    EXPECT_EQ(saved.size(), 4u);
    MemoryPropertyBag defaults;
    Ref<TrayIconControl> fresh(new TrayIconControl);
    fresh->InitNew();
    fresh->Save(&defaults, true, false);
    EXPECT_EQ(defaults.size(), 0u);  // values equal to their defaults are not written

    MemoryPropertyBag wrong;
    wrong.put("TrayIconVisible", Variant::string("maybe"));
    // A good value beside the bad one: Load has to convert the whole bag before it stores
    // anything, or this text would replace the tip.
    wrong.put("ToolTip", Variant::string("not taken"));
    EXPECT_EQ(control->Load(&wrong, &excep), runtimeError(13));
    EXPECT_EQ(excep.description, "Type mismatch");
    EXPECT_EQ(get(d(), tray::ToolTip).result.s, "from the form");  // a failed load changes nothing
    EXPECT_EQ(control->Load(nullptr, &excep), E_POINTER);
}

TEST_F(TrayControlTest, CreatedThroughTheClassFactory) {
    Ref<IClassFactory> factory;
    ASSERT_EQ(getClassObject(CLSID_TrayIcon, IID_IClassFactory, factory.out()), S_OK);
    Ref<IDispatch> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID__TrayIcon, object.out()), S_OK);
    DISPID id = 0;
    // Names are matched without regard to case, as hosts of this kind expect.
    EXPECT_EQ(object->GetIDOfName("iconrect", &id), S_OK);
    EXPECT_EQ(id, tray::IconRect);
    EXPECT_EQ(object->GetIDOfName("Nothing", &id), DISP_E_UNKNOWNNAME);
    Ref<IEventSource> events;
    EXPECT_EQ(object->QueryInterface(IID_IEventSource, events.out()), S_OK);
    // COM requires that asking for IUnknown through any interface of an object gives the same
    // pointer, because hosts compare these pointers to tell objects apart.
    Ref<IUnknown> a, b;
    object->QueryInterface(IID_IUnknown, a.out());
    events->QueryInterface(IID_IUnknown, b.out());
    EXPECT_EQ(a.get(), b.get());  // one identity
    EXPECT_EQ(call(object.get(), tray::Create, {Variant::int32(host)}).hr, S_OK);
    // All four references have to go before the control ends. Remove is not called, so the icon
    // can only disappear through the control's own clean-up.
    object.reset();
    events.reset();
    a.reset();
    b.reset();
    EXPECT_TRUE(tray.shown.empty());  // the control's end removed the icon
}

}  // namespace
