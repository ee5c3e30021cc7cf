// The balloon tooltip control as a host drives it: by dispatch number, its tip window shown
// through the window system's tip presenter.

#include "tests/trayctl/trayctl_support.h"
#include "trayctl/tip/tooltip_control.h"

using namespace trayctl_test;

namespace {

// Drives one control through its dispatch interface and checks three sides of it: what the
// presenter shows, what the event sink hears and which timers run.
struct TipControlTest : ShellFixture {
    Ref<ToolTipOnDemandControl> control{new ToolTipOnDemandControl};
    Ref<Sink> sink{new Sink};
    std::uint32_t cookie = 0;

    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_EQ(control->Advise(DIID___ToolTipOnDemand, sink.get(), &cookie), S_OK);
    }
    // The sink is disconnected first, so releasing the control can't report to it. The control
    // goes before the base fixture is torn down, because its balloon lives in that fixture's
    // window system.
    void TearDown() override {
        control->Unadvise(cookie);
        control.reset();
        ShellFixture::TearDown();
    }
    IDispatch* d() { return control.get(); }
    // Gives 0 when the control has no balloon object, so tests may ask at any time.
    HWND window() { return control->balloonObject() ? control->balloonObject()->window() : 0; }
    // Looks the tip up afresh on each call and gives null when nothing is visible. Don't keep the
    // pointer over a Show or Destroy, since the entry may be gone by then.
    const TipView* shown() {
        auto it = presenter.shown.find(window());
        return it == presenter.shown.end() ? nullptr : &it->second;
    }
    // Reduces the events to their numbers, in order of arrival, for tests that do not care about
    // arguments.
    std::vector<DISPID> heard() {
        std::vector<DISPID> ids;
        for (const auto& e : sink->heard) ids.push_back(e.id);
        return ids;
    }
};

TEST_F(TipControlTest, ShowUsesStoredValuesWhenArgumentsAreOmitted) {
    put(d(), tip::Prompt, Variant::string("Playing"));
    put(d(), tip::Title, Variant::string("Korvel"));
    put(d(), tip::IconType, Variant::int32(1));
    put(d(), tip::x, Variant::int32(300));
    put(d(), tip::y, Variant::int32(200));
    // With no arguments at all, text, title and position come from the properties put above.
    ASSERT_EQ(call(d(), tip::Show).hr, S_OK);
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->text, "Playing");
    EXPECT_EQ(shown()->title, "Korvel");
    EXPECT_EQ(shown()->titleIcon, 1);
    EXPECT_EQ(shown()->x, 300);
    EXPECT_EQ(shown()->y, 200);
    EXPECT_TRUE(shown()->balloon);
    EXPECT_EQ(shown()->backColor, 0xE1FFFF);  // the system's tooltip background
    EXPECT_TRUE(system.isTopmost(window()));
    // 67 is 3 + 64. The same window with Style 0 has style 3 and is no balloon, so the 64 is what
    // makes it one.
    EXPECT_EQ(system.style(window()), 67u);
    EXPECT_EQ(heard(), std::vector<DISPID>{tip::BalloonShowed});
    // No time-out was given or stored, so the balloon stays until it is destroyed.
    EXPECT_FALSE(control->balloonObject()->closeTimerRunning());
    EXPECT_EQ(control->balloonObject()->toolRecord().uFlags, 33u);
}

// An empty text or a zero is a given value and replaces the stored one. Only an omitted argument
// falls back to the property.
TEST_F(TipControlTest, ShowWithEmptyArgumentsStoresThem) {
    put(d(), tip::Prompt, Variant::string("old"));
    put(d(), tip::Title, Variant::string("old"));
    put(d(), tip::TimeOut, Variant::int32(5000));
    ASSERT_EQ(call(d(), tip::Show, {Variant::int32(0), Variant::string(""), Variant::string(""), Variant::int32(0)}).hr,
              S_OK);
    EXPECT_EQ(get(d(), tip::Prompt).result.s, "");
    EXPECT_EQ(get(d(), tip::Title).result.s, "");
    EXPECT_EQ(get(d(), tip::TimeOut).result.i, 0);
    // The tip window is created all the same, so later property changes have a window to act on.
    EXPECT_NE(window(), 0);
    EXPECT_EQ(shown(), nullptr);  // no text: nothing to see
    EXPECT_EQ(system.shell().tipView(window()).title, "");
    EXPECT_FALSE(control->balloonObject()->closeTimerRunning());
}

TEST_F(TipControlTest, TheTimeOutDestroysTheBalloon) {
    // The second argument is the text and the fourth the time-out; the missing ones between keep
    // their stored values.
    ASSERT_EQ(call(d(), tip::Show, {Variant::missing(), Variant::string("bye"), Variant::missing(), Variant::int32(2000)})
                  .hr,
              S_OK);
    // Kept aside because window() no longer gives this handle once the balloon is gone.
    HWND tipWindow = window();
    // The time-out becomes the timer's period unchanged, which is how the test finds the timer.
    int timer = timerWithPeriod(2000);
    ASSERT_NE(timer, 0);
    // Fired by hand, so the test need not wait.
    timers.fire(timer);
    EXPECT_FALSE(system.isWindow(tipWindow));
    EXPECT_EQ(presenter.shown.count(tipWindow), 0u);
    EXPECT_EQ(heard(), (std::vector<DISPID>{tip::BalloonShowed, tip::BalloonDestroyed}));
    // The timer has to stop with the balloon, or it would fire again for a window that no longer
    // exists.
    EXPECT_TRUE(timers.running.empty());
    EXPECT_EQ(call(d(), tip::Destroy).hr, S_OK);  // already gone: nothing more is raised
    EXPECT_EQ(sink->heard.size(), 2u);
}

TEST_F(TipControlTest, MouseMessagesOnTheTipAreReported) {
    ASSERT_EQ(call(d(), tip::Show, {Variant::int32(0), Variant::string("click me")}).hr, S_OK);
    sink->heard.clear();
    // 512 and 521 are let through and 522 is not, so the upper limit is tested from both sides.
    for (UINT m : {512u, 513u, 517u, 521u}) system.shell().tipMouse(window(), m, 4, 5);
    system.shell().tipMouse(window(), 522, 4, 5);  // not a mouse message
    ASSERT_EQ(sink->heard.size(), 4u);
    // The event carries the message number only; the position 4, 5 is not passed on.
    EXPECT_EQ(sink->heard[1], (Sink::Event{tip::MouseEvents, {513}}));
    EXPECT_NE(window(), 0);  // the balloon stays
    // A host destroying the balloon from inside the event is safe.
    sink->onEvent = [&](const Sink::Event&) { call(d(), tip::Destroy); };
    // The handler calls Destroy while this message is still being delivered. Afterwards the
    // control must have let go of its balloon object, and the code that raised the event must not
    // use it again.
    system.shell().tipMouse(window(), 513, 1, 1);
    EXPECT_EQ(control->balloonObject(), nullptr);
}

TEST_F(TipControlTest, LiveUpdatesOfAShownBalloon) {
    put(d(), tip::Style, Variant::int32(0));
    ASSERT_EQ(call(d(), tip::Show, {Variant::int32(0), Variant::string("text"), Variant::string("Title")}).hr, S_OK);
    EXPECT_EQ(system.style(window()), 3u);
    EXPECT_FALSE(shown()->balloon);
    EXPECT_EQ(shown()->title, "Title");  // set at creation, though without an icon

    // Each coordinate takes effect by itself, with no new Show.
    put(d(), tip::x, Variant::int32(640));
    put(d(), tip::y, Variant::int32(480));
    EXPECT_EQ(shown()->x, 640);
    EXPECT_EQ(shown()->y, 480);
    put(d(), tip::Prompt, Variant::string("new text"));
    EXPECT_EQ(shown()->text, "new text");
    put(d(), tip::Title, Variant::string("Other"));  // icon type 0: not shown until the next Show
    EXPECT_EQ(shown()->title, "Title");
    // The title stored as "Other" while the icon type was 0 reaches the window only now, because
    // this put sends both.
    put(d(), tip::IconType, Variant::int32(2));  // now title and icon go together
    EXPECT_EQ(shown()->title, "Other");
    EXPECT_EQ(shown()->titleIcon, 2);
    put(d(), tip::ForeColor, Variant::int32(0x0000FF));
    EXPECT_EQ(shown()->textColor, 0x0000FF);
    // The high bit marks a system colour and the low part is its index, so 0x80000005 is looked up
    // as index 5 and comes out as 0xFFFFFF.
    put(d(), tip::BackColor, Variant::int32(std::int32_t(0x80000005u)));  // the window colour
    EXPECT_EQ(shown()->backColor, 0xFFFFFF);
    put(d(), tip::BackColor, Variant::int32(std::int32_t(0x7F000000)));  // no such colour: -1
    EXPECT_EQ(control->balloonObject()->BackColor(), -1);
    put(d(), tip::Style, Variant::int32(1));  // only at the next Show
    EXPECT_FALSE(shown()->balloon);
    put(d(), tip::Centered, Variant::boolean(true));
    // Show takes up the stored Style 1 and Centered, which turns the plain tip into a centred
    // balloon.
    ASSERT_EQ(call(d(), tip::Show).hr, S_OK);
    EXPECT_TRUE(shown()->balloon);
    EXPECT_TRUE(shown()->centered);
    // 35 is the 33 of the uncentred balloon plus 2, so centring adds just that flag.
    EXPECT_EQ(control->balloonObject()->toolRecord().uFlags, 35u);
}

TEST_F(TipControlTest, AParentWindowAndBadInput) {
    HWND parent = system.createWindow("Parent");
    system.setWindowRect(parent, RECT{10, 20, 110, 70});
    put(d(), tip::ParentHwnd, Variant::int32(parent));
    ASSERT_EQ(call(d(), tip::Show, {Variant::int32(0), Variant::string("child")}).hr, S_OK);
    EXPECT_EQ(system.parent(window()), parent);
    // A tip with a parent is left out of the topmost windows, unlike the parentless one in the
    // first test.
    EXPECT_FALSE(system.isTopmost(window()));
    // The parent's area is given from its own origin: 110 - 10 = 100 wide and 70 - 20 = 50 high,
    // starting at 0, 0.
    EXPECT_EQ(control->balloonObject()->toolRecord().rect, (RECT{0, 0, 100, 50}));
    EXPECT_EQ(control->balloonObject()->toolRecord().hwnd, parent);

    // A parent that is not a window of ours: the system's error, no balloon shown.
    sink->heard.clear();
    put(d(), tip::ParentHwnd, Variant::int32(123456));
    Call r = call(d(), tip::Show);
    // Errors raised inside a member come back as this one code, and the real number, source and
    // text are in the exception record.
    EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(r.excep.scode, runtimeError(22));
    EXPECT_EQ(r.excep.source, "Quillon");
    EXPECT_EQ(r.excep.description, "Invalid argument");
    // The failure comes before the shown event, so a host is not told of a balloon that never
    // appeared.
    EXPECT_TRUE(sink->heard.empty());

    // A position that does not pack into 32 bits: overflow, on Show and on a live move.
    put(d(), tip::ParentHwnd, Variant::int32(0));
    put(d(), tip::y, Variant::int32(40000));
    // y goes into the upper 16 bits: 40000 * 65536 is 2,621,440,000, above the signed 32-bit limit
    // of 2,147,483,647.
    EXPECT_EQ(call(d(), tip::Show, {Variant::int32(0), Variant::string("far")}).excep.scode, runtimeError(6));
    // A valid position again, so that Show succeeds and the next put meets a live balloon, where
    // the overflow is reported by the put itself.
    put(d(), tip::y, Variant::int32(10));
    ASSERT_EQ(call(d(), tip::Show).hr, S_OK);
    EXPECT_EQ(put(d(), tip::y, Variant::int32(-40000)).excep.scode, runtimeError(6));

    EXPECT_EQ(call(d(), 0x6003000F).hr, DISP_E_MEMBERNOTFOUND);
    // Show takes four arguments, so a fifth is refused even though all of them are empty.
    EXPECT_EQ(call(d(), tip::Show, {Variant(), Variant(), Variant(), Variant(), Variant()}).hr, DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(put(d(), tip::Centered, Variant::string("sometimes")).hr, DISP_E_TYPEMISMATCH);
    // Destroy exists only as a method; invoked as a property put, it counts as not found.
    EXPECT_EQ(invoke(d(), tip::Destroy, DISPATCH_PROPERTYPUT, {Variant::int32(1)}).hr, DISP_E_MEMBERNOTFOUND);
    // The tip window destroyed behind the balloon's back: later calls find nothing to do.
    system.destroyWindow(window());
    // The value is still accepted: a lost window is no error for a put, nor for Destroy.
    EXPECT_EQ(put(d(), tip::Prompt, Variant::string("late")).hr, S_OK);
    EXPECT_EQ(call(d(), tip::Destroy).hr, S_OK);
}

TEST_F(TipControlTest, PersistedProperties) {
    put(d(), tip::BackColor, Variant::int32(0x123456));
    put(d(), tip::Title, Variant::string("T"));
    EXPECT_EQ(control->IsDirty(), S_OK);
    MemoryPropertyBag form;
    // The false at the end asks for changed properties only, so the bag gets two entries and not
    // the full list.
    ASSERT_EQ(control->Save(&form, true, false), S_OK);
    EXPECT_EQ(form.size(), 2u);  // only what differs from the defaults
    // The bag finds the entry in any case and keeps the spelling it was saved under.
    EXPECT_EQ(form.storedName("backcolor"), "BackColor");

    // A fresh control, so the values read below can only come from the bag or the defaults.
    Ref<ToolTipOnDemandControl> loaded(new ToolTipOnDemandControl);
    ExcepInfo excep;
    ASSERT_EQ(loaded->Load(&form, &excep), S_OK);
    EXPECT_EQ(get(loaded.get(), tip::BackColor).result.i, 0x123456);
    EXPECT_EQ(get(loaded.get(), tip::Style).result.i, 1);  // missing: its default
    EXPECT_EQ(get(loaded.get(), tip::Title).result.s, "T");

    MemoryPropertyBag wrong;
    // Text that is not a number can't become a coordinate, which is a type mismatch.
    wrong.put("x", Variant::string("left"));
    EXPECT_EQ(loaded->Load(&wrong, &excep), runtimeError(13));
    MemoryPropertyBag huge;
    // This text is a number, but 1,000,000,000,000 does not fit into 32 bits, so the error is
    // overflow and not type mismatch.
    huge.put("TimeOut", Variant::string("1e12"));
    EXPECT_EQ(loaded->Load(&huge, &excep), runtimeError(6));
}

}  // namespace
