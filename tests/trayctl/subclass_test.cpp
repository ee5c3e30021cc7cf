// The subclassing engine: walk order, where the previous procedure runs, registrations kept in
// window properties, the undo paths of a failed attach and the unsubclassing at destroy time.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/winsys/winsys.h"
#include "tests/support/temp_folder.h"
#include "trayctl/com/object.h"
#include "trayctl/subclass/msubclass.h"

using namespace quillon;
using namespace korvel::winsys;

namespace {

// The order in which client and window procedures ran. Everything in this file appends to it, so a
// test clears it just before the message it wants to observe.
std::vector<std::string> g_log;

// The procedure the window has before any subclassing. Its 100 for WM_USER can't be mistaken for a
// client's result, which is 1 or 7 in the walk test; other messages get the default handling.
LRESULT baseProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    g_log.push_back("base");
    if (msg == WM_USER) return 100;
    return WindowSystem::defWindowProc(h, msg, w, l);
}

// A scripted subclass client: its response and result are fixed at construction, and each call is
// logged under its name.
class Client final : public ComObject<Client, ISubclass> {
public:
    Client(std::string name, std::int32_t response, LRESULT result = 0)
        : name_(std::move(name)), response_(response), result_(result) {}
    void* findInterface(const GUID& iid) { return iid == IID_ISubclass ? static_cast<ISubclass*>(this) : nullptr; }
    HRESULT get_MsgResponse(std::int32_t* r) override {
        *r = response_;
        return S_OK;
    }
    // Accepts and ignores the new value, so a client's response stays the one its test chose.
    HRESULT put_MsgResponse(std::int32_t) override { return S_OK; }
    HRESULT WindowProc(HWND h, UINT msg, WPARAM w, LPARAM l, LRESULT* result) override {
        g_log.push_back(name_);
        // Read during the call, to show that the engine has set the current message before it
        // calls a client.
        heardMessage = MSubclass::CurrentMessage();
        // The hook runs after the logging and before the result is stored, so it may detach this
        // client in the middle of the walk. The fixture's reference keeps the object alive
        // meanwhile.
        if (onMessage) onMessage(h, msg);
        *result = result_;
        return S_OK;
    }
    UINT heardMessage = 0;
    std::function<void(HWND, UINT)> onMessage;

private:
    std::string name_;
    std::int32_t response_;
    LRESULT result_;
};

// The default port, with chosen calls failing.
class FailingPort final : public WindowPort {
public:
    int failSetPropNumber = 0;  // the n-th setProp from now fails (1-based); 0: none
    bool failSetWindowProc = false;
    std::int32_t pid = 0;  // answers this process id when not 0
    // Counts from the port's creation and is not reset, so each failing attach needs a new port.
    int setProps = 0;

    bool isWindow(HWND h) override { return base().isWindow(h); }
    std::int32_t processId(HWND h) override { return pid ? pid : base().processId(h); }
    bool setProp(HWND h, const std::string& n, std::intptr_t v) override {
        // The count is raised before the comparison, so it is at least 1 and a setting of 0 never
        // matches. Just one write fails; the writes around it reach the real window system, which
        // gives the undo path something to undo.
        if (++setProps == failSetPropNumber) return false;
        return base().setProp(h, n, v);
    }
    std::intptr_t getProp(HWND h, const std::string& n) override { return base().getProp(h, n); }
    std::intptr_t removeProp(HWND h, const std::string& n) override { return base().removeProp(h, n); }
    WNDPROC setWindowProc(HWND h, WNDPROC p) override {
        // Only installing the dispatcher fails. Putting an earlier procedure back still goes
        // through, as an undo needs.
        return failSetWindowProc && p == &MSubclass::dispatcher ? nullptr : base().setWindowProc(h, p);
    }
    LRESULT callWindowProc(WNDPROC p, HWND h, UINT m, WPARAM w, LPARAM l) override {
        return base().callWindowProc(p, h, m, w, l);
    }

private:
    WindowPort& base() { return defaultWindowPort(); }
};

struct SubclassTest : ::testing::Test {
    korvel::test::TempFolder folder;
    // Declared after the folder it works in, so it is destroyed before the folder is.
    WindowSystem system{folder.path().string()};
    HWND window = 0;
    // The engine's slot properties hold bare client pointers. These references keep the clients
    // alive for the whole test, so the pointers returned by make stay valid too.
    std::vector<Ref<Client>> clients;

    void SetUp() override {
        WindowSystem::setCurrent(&system);
        window = system.createWindow("Host", 0, 0, &baseProc);
        // Comes after createWindow, so messages sent during creation do not count.
        g_log.clear();
    }
    void TearDown() override {
        // The failing ports are locals of the tests. Going back to the default port here keeps the
        // engine from pointing at a dead one when a test ends early.
        setWindowPort(nullptr);
        WindowSystem::setCurrent(nullptr);
    }
    Client* make(std::string name, std::int32_t response, LRESULT result = 0) {
        clients.emplace_back(new Client(std::move(name), response, result));
        return clients.back().get();
    }
    // The engine's properties of (window, message) as text, slots up to `slots`.
    std::string props(UINT msg, int slots = 3) {
        // The saved procedure is reduced to 0 or 1 and a filled slot prints its own number, so the
        // text does not depend on addresses. One client on one message gives "prev=1 C=1 n=1 1 -
        // -".
        std::string s = "prev=" + std::to_string(system.getProp(window, MSubclass::previousProcName(window)) != 0) +
                        " C=" + std::to_string(system.getProp(window, MSubclass::windowCountName(window))) +
                        " n=" + std::to_string(system.getProp(window, MSubclass::messageCountName(window, msg)));
        for (int i = 1; i <= slots; ++i) {
            auto v = system.getProp(window, MSubclass::clientSlotName(window, msg, i));
            s += " " + (v ? std::to_string(i) : std::string("-"));
        }
        return s;
    }
    // Turns the engine's exception into its error number so that it can be compared like a return
    // value. The error object is written only on failure.
    static HRESULT attach(ISubclass* c, HWND h, UINT m, ComError* error = nullptr) {
        try {
            MSubclass::AttachMessage(c, h, m);
            return S_OK;
        } catch (const ComError& e) {
            if (error) *error = e;
            return e.number;
        }
    }
};

// The names are the only link between a window and its registrations, so all parts of the engine
// must build them alike: window, message after "#", then "C" for a count or "#" and the slot
// number.
TEST_F(SubclassTest, PropertyNamesAreDecimalText) {
    EXPECT_EQ(MSubclass::previousProcName(4097), "4097");
    EXPECT_EQ(MSubclass::windowCountName(4097), "C4097");
    EXPECT_EQ(MSubclass::messageCountName(4097, 1025), "4097#1025C");
    EXPECT_EQ(MSubclass::clientSlotName(4097, 1025, 2), "4097#1025#2");
    EXPECT_EQ(MSubclass::messageCountName(4097, 0xFFFFFFFFu), "4097#-1C");  // signed 32-bit
}

TEST_F(SubclassTest, WalkOrderAndWhereThePreviousProcedureRuns) {
    struct Case {
        std::vector<std::int32_t> responses;  // in registration order
        std::vector<std::string> log;
        LRESULT result;
    } cases[] = {
        {{mrConsume}, {"c1"}, 1},
        {{mrPreProcess}, {"base", "c1"}, 1},
        {{mrPostProcess}, {"c1", "base"}, 100},
        // The later-registered client runs first; pre-process puts the previous procedure just
        // before the first-registered one; post-process asks the last client called.
        {{mrPreProcess, mrConsume}, {"c2", "base", "c1"}, 1},
        {{mrConsume, mrPreProcess}, {"c2", "c1"}, 1},
        {{mrPostProcess, mrConsume}, {"c2", "c1", "base"}, 100},
        {{mrConsume, mrPostProcess}, {"c2", "c1"}, 1},
        {{mrConsume, mrConsume, mrConsume}, {"c3", "c2", "c1"}, 1},
    };
    // Trace of pre-process then consume: c2 runs first, its response does not matter as it is
    // neither first registered nor last called, then c1's pre-process puts base before c1. The
    // result is c1's 1, so base's 100 is dropped.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.log));
        std::vector<Client*> registered;
        for (std::size_t i = 0; i < c.responses.size(); ++i) {
            // Only the first-registered client returns 1, later ones 7. No expected result is 7,
            // so the test fails if a later client's result wins.
            registered.push_back(make("c" + std::to_string(i + 1), c.responses[i], LRESULT(i + 1) == 1 ? 1 : 7));
            ASSERT_EQ(attach(registered.back(), window, WM_USER), S_OK);
        }
        g_log.clear();
        EXPECT_EQ(system.sendMessage(window, WM_USER, 0, 0), c.result);
        EXPECT_EQ(g_log, c.log);
        // Each case must leave the window as it found it, since the next one uses the same window.
        // The last detach restores the procedure and removes the properties.
        for (Client* r : registered) MSubclass::DetachMessage(r, window, WM_USER);
        EXPECT_EQ(system.windowProc(window), &baseProc);
        EXPECT_EQ(props(WM_USER), "prev=0 C=0 n=0 - - -");
    }
}

TEST_F(SubclassTest, RegistrationsAndTheirBookkeeping) {
    Client* a = make("a", mrConsume);
    Client* b = make("b", mrConsume);
    Client* c = make("c", mrConsume);
    ASSERT_EQ(attach(a, window, WM_USER), S_OK);
    ASSERT_EQ(attach(a, window, WM_USER + 1), S_OK);  // a second message: no second install
    // This count covers all messages of the window, so two messages give 2. The saved procedure
    // must still be baseProc: a second install would save the dispatcher as its own predecessor.
    EXPECT_EQ(system.getProp(window, MSubclass::windowCountName(window)), 2);
    EXPECT_EQ(system.getProp(window, MSubclass::previousProcName(window)), reinterpret_cast<std::intptr_t>(&baseProc));

    ComError error;
    EXPECT_EQ(attach(a, window, WM_USER, &error), HRESULT(0x8004331A));
    EXPECT_EQ(error.description, "Message already handled by another class");
    EXPECT_EQ(error.source, "Quillon.WindowProc");
    // The refused duplicate changed nothing: still two registrations on the window, one of them
    // for WM_USER.
    EXPECT_EQ(props(WM_USER), "prev=1 C=2 n=1 1 - -");

    ASSERT_EQ(attach(b, window, WM_USER), S_OK);
    ASSERT_EQ(attach(c, window, WM_USER), S_OK);
    MSubclass::DetachMessage(a, window, WM_USER);  // the first of three: the others move down
    // Four registrations less one leave C=3: a on the second message, b and c on WM_USER. Slots
    // stay without gaps, so b moves to 1, c to 2, and slot 3 is removed.
    EXPECT_EQ(props(WM_USER), "prev=1 C=3 n=2 1 2 -");
    EXPECT_EQ(system.getProp(window, MSubclass::clientSlotName(window, WM_USER, 1)),
              reinterpret_cast<std::intptr_t>(static_cast<ISubclass*>(b)));

    Client* stranger = make("x", mrConsume);
    MSubclass::DetachMessage(stranger, window, WM_USER);  // unknown: nothing
    MSubclass::DetachMessage(stranger, window, 999);      // message without clients: nothing
    // A null or unknown window is ignored as well, so callers may detach without checking that the
    // window still exists.
    MSubclass::DetachMessage(b, 0, WM_USER);
    MSubclass::DetachMessage(b, 987654, WM_USER);
    EXPECT_EQ(props(WM_USER), "prev=1 C=3 n=2 1 2 -");

    // A message nobody registered passes straight through with its result.
    g_log.clear();
    EXPECT_EQ(system.sendMessage(window, WM_USER + 7, 0, 0), 0);
    EXPECT_EQ(g_log, std::vector<std::string>{"base"});
    // Goes straight to the saved procedure and past the clients, hence base's 100. A window that
    // does not exist has no saved procedure and gives 0.
    EXPECT_EQ(MSubclass::CallOldWindowProc(window, WM_USER, 0, 0), 100);
    EXPECT_EQ(MSubclass::CallOldWindowProc(987654, WM_USER, 0, 0), 0);

    // Tries every client on both messages. Pairs that were never attached, or are already
    // detached, do nothing, and the last real one unsubclasses the window.
    for (Client* x : {a, b, c}) {
        MSubclass::DetachMessage(x, window, WM_USER);
        MSubclass::DetachMessage(x, window, WM_USER + 1);
    }
    EXPECT_EQ(system.windowProc(window), &baseProc);
    EXPECT_EQ(props(WM_USER), "prev=0 C=0 n=0 - - -");
}

TEST_F(SubclassTest, BadWindowsAreRefused) {
    Client* a = make("a", mrConsume);
    HWND dead = system.createWindow("Dead");
    system.destroyWindow(dead);
    ComError error;
    // Null, negative, destroyed and never created handles all get the same error.
    for (HWND h : {HWND(0), HWND(-5), dead, HWND(0x7FFFFFFF)}) {
        EXPECT_EQ(attach(a, h, WM_USER, &error), HRESULT(0x8004331B)) << h;
        EXPECT_EQ(error.description, "Invalid window");
    }
    FailingPort foreign;
    foreign.pid = 1;  // the window belongs to another process
    setWindowPort(&foreign);
    EXPECT_EQ(attach(a, window, WM_USER, &error), HRESULT(0x8004331C));
    EXPECT_EQ(error.description, "Can't modify external window");
    EXPECT_FALSE(MSubclass::IsWindowLocal(window));
    setWindowPort(nullptr);
    EXPECT_TRUE(MSubclass::IsWindowLocal(window));
    // The window is valid here, so the missing client alone causes the error.
    EXPECT_EQ(attach(nullptr, window, WM_USER), runtimeError(5));
    EXPECT_EQ(props(WM_USER), "prev=0 C=0 n=0 - - -");

    WindowSystem::setCurrent(nullptr);  // no window system at all
    // Without a window system no handle can be valid, so attaching reports an invalid window,
    // while detaching stays silent.
    EXPECT_EQ(attach(a, window, WM_USER), HRESULT(0x8004331B));
    MSubclass::DetachMessage(a, window, WM_USER);
    EXPECT_FALSE(MSubclass::InIDE());
}

TEST_F(SubclassTest, AFailedAttachLeavesTheRegistrationsAsTheyWere) {
    Client* first = make("first", mrConsume);
    Client* other = make("other", mrConsume);
    // A window already subclassed by one client and a fresh one: writes 1-4 of an attach are the
    // message count, the slot, the previous procedure (fresh window only) and the window count.
    struct Case {
        bool subclassed;
        int failingWrite;
        // Used with failingWrite 0: every property write succeeds and only the install fails, so
        // the undo has the written properties to take back.
        bool failInstall;
        HRESULT error;
    } cases[] = {
        {false, 1, false, runtimeError(5)}, {false, 2, false, runtimeError(5)},
        {false, 3, false, runtimeError(5)}, {false, 4, false, runtimeError(5)},
        {false, 0, true, HRESULT(0x80043319)}, {true, 1, false, runtimeError(5)},
        {true, 2, false, runtimeError(5)},  {true, 3, false, runtimeError(5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.subclassed) + " write " + std::to_string(c.failingWrite));
        if (c.subclassed) {
            ASSERT_EQ(attach(first, window, WM_USER), S_OK);
        }
        // Property text and procedure are both recorded, because a failed attach must restore the
        // two together.
        const std::string before = props(WM_USER);
        const WNDPROC procBefore = system.windowProc(window);
        FailingPort failing;
        failing.failSetPropNumber = c.failingWrite;
        failing.failSetWindowProc = c.failInstall;
        setWindowPort(&failing);
        ComError error;
        EXPECT_EQ(attach(other, window, WM_USER, &error), c.error);
        if (c.failInstall) {
            EXPECT_EQ(error.description, "Can't subclass window");
        }
        setWindowPort(nullptr);
        EXPECT_EQ(props(WM_USER), before);
        EXPECT_EQ(system.windowProc(window), procBefore);
        g_log.clear();
        // Equal properties are not enough: a real message shows that the walk still works and that
        // "other" is not called.
        system.sendMessage(window, WM_USER, 0, 0);
        EXPECT_EQ(g_log, c.subclassed ? std::vector<std::string>{"first"} : std::vector<std::string>{"base"});
        // Brings the window back to a fresh state for the next case. Where "first" was not
        // attached, this does nothing.
        MSubclass::DetachMessage(first, window, WM_USER);
        EXPECT_EQ(system.windowProc(window), &baseProc);
    }
}

TEST_F(SubclassTest, DestroyingASubclassedWindowUnsubclassesIt) {
    Client* a = make("a", mrConsume);
    ASSERT_EQ(attach(a, window, WM_USER), S_OK);
    g_log.clear();
    ASSERT_TRUE(system.destroyWindow(window));
    // The client is registered for WM_USER only, so it does not hear the destruction.
    EXPECT_EQ(g_log, std::vector<std::string>{"base"});  // the previous procedure heard WM_DESTROY
    MSubclass::DetachMessage(a, window, WM_USER);         // too late: nothing, no error

    // A client of WM_DESTROY itself keeps the window subclassed until it detaches there.
    HWND second = system.createWindow("Host", 0, 0, &baseProc);
    Client* watcher = make("watcher", mrPostProcess);
    ASSERT_EQ(attach(watcher, second, WM_DESTROY), S_OK);
    watcher->onMessage = [&](HWND h, UINT msg) {
        if (msg == WM_DESTROY) {
            // WM_DESTROY arrives while the handle is still valid, which is what lets a client
            // detach from inside it.
            EXPECT_TRUE(system.isWindow(h));
            // This removes the last registration during its own call, and baseProc is back at
            // once. The log below still ends in "base", so the post-process step works even though
            // the registration has gone.
            MSubclass::DetachMessage(watcher, h, WM_DESTROY);
            EXPECT_EQ(system.windowProc(h), &baseProc);
        }
    };
    g_log.clear();
    system.destroyWindow(second);
    EXPECT_EQ(g_log, (std::vector<std::string>{"watcher", "base"}));
}

TEST_F(SubclassTest, CurrentMessageBelongsToTheThread) {
    Client* a = make("a", mrConsume);
    ASSERT_EQ(attach(a, window, WM_USER + 3), S_OK);
    system.sendMessage(window, WM_USER + 3, 0, 0);
    EXPECT_EQ(a->heardMessage, WM_USER + 3);
    // The value stays after the message has been handled; it is not cleared when the walk ends.
    EXPECT_EQ(MSubclass::CurrentMessage(), WM_USER + 3);
    // Starts at 1, so the 0 expected below must come from the new thread, which has handled no
    // message.
    UINT seen = 1;
    std::thread([&] { seen = MSubclass::CurrentMessage(); }).join();
    EXPECT_EQ(seen, 0u);
    // The facade object works on the same state: it reads the same current message and removes a
    // registration made through MSubclass.
    GSubclass facade;
    EXPECT_EQ(facade.CurrentMessage(), WM_USER + 3);
    facade.DetachMessage(a, window, WM_USER + 3);
    EXPECT_EQ(system.windowProc(window), &baseProc);
}

}  // namespace
