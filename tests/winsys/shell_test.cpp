// The shell's model: notify-icon records as the platform lays them out, the tooltip class, and
// the process-memory calls the locator makes; bad records and addresses are refused.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include "platform/winsys/low_memory.h"
#include "platform/winsys/shell.h"
#include "tests/winsys/test_support.h"

using namespace korvel::winsys;
using winsys_test::TempFolder;

namespace {

// Checks the shell model from both ends: a fake tray records what the shell asks it to show, and
// an owner window records what the shell sends back. Icon records go in through notifyIcon, and
// clicks return as the callback message the record named. The last test reads the tray's tooltip
// the way a locator does, through records in allocated memory whose addresses fit 32 bits. The
// shell has to know the tray before an icon can be added, so the fixture connects it first.
class Tray final : public TrayHost {
public:
    bool there = true;
    std::vector<NotifyIconView> shown;
    bool available() override { return there; }
    void showIcon(const NotifyIconView& v) override {
        // Showing an icon again replaces it, so there is at most one entry for each owner and id.
        remove(v.owner, v.id);
        shown.push_back(v);
    }
    void removeIcon(HWND owner, UINT id) override { remove(owner, id); }
    void showBalloon(const NotifyIconView&) override {}
    // One fixed rectangle for any icon; the toolbar's rectangle is compared with it later.
    std::optional<RECT> iconGeometry(HWND, UINT) override { return RECT{10, 10, 34, 34}; }
    void remove(HWND owner, UINT id) {
        std::erase_if(shown, [&](const NotifyIconView& v) { return v.owner == owner && v.id == id; });
    }
};

std::vector<std::pair<UINT, LPARAM>> g_heard;
LRESULT ownerProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    g_heard.emplace_back(msg, l);
    return WindowSystem::defWindowProc(h, msg, w, l);
}

struct ShellTest : ::testing::Test {
    TempFolder folder;
    WindowSystem system{folder.path()};
    Tray tray;
    HWND owner = 0;
    void SetUp() override {
        WindowSystem::setCurrent(&system);
        system.shell().setTrayHost(&tray);
        owner = system.createWindow("Owner", 0, 0, &ownerProc);
        // Cleared after the window is created, so messages from its creation do not count.
        g_heard.clear();
    }
    void TearDown() override {
        // The tray is declared after the system and so destroyed before it; the shell must let go
        // of it first.
        system.shell().setTrayHost(nullptr);
        WindowSystem::setCurrent(nullptr);
    }
    NOTIFYICONDATAA record(std::uint32_t size, const char* tip, bool terminated = true) {
        NOTIFYICONDATAA r{};
        r.cbSize = size;
        r.hWnd = owner;
        r.uID = 7;
        r.uFlags = NIF_MESSAGE | NIF_TIP;
        r.uCallbackMessage = WM_USER + 1;
        // With terminated false no NUL is left in the field, so the reader has to stop by the
        // field's size and not by searching for an end.
        std::memset(r.szTip, 'x', sizeof r.szTip);  // unterminated: the field's length cuts it
        std::memcpy(r.szTip, tip, std::strlen(tip) + (terminated ? 1 : 0));
        return r;
    }
};

TEST_F(ShellTest, RecordsOfEachSizeAndTheirTips) {
    // The size selects the layout: 88 bytes less the 24 before the tip leave 64, so 63 characters
    // and a terminator; the larger two have a 128-byte tip, so 127.
    struct Case {
        std::uint32_t size;
        bool accepted;
        std::size_t tipLength;
    } cases[] = {{88, true, 63}, {488, true, 127}, {504, true, 127}, {0, false, 0}, {100, false, 0}, {508, false, 0}};
    for (const auto& c : cases) {
        NOTIFYICONDATAA r = record(c.size, "tip", false);
        EXPECT_EQ(system.shell().notifyIcon(NIM_ADD, &r), c.accepted) << c.size;
        if (!c.accepted) continue;
        ASSERT_EQ(tray.shown.size(), 1u);
        EXPECT_EQ(tray.shown[0].tip.size(), c.tipLength);
        EXPECT_FALSE(system.shell().notifyIcon(NIM_ADD, &r));  // already there
        // Removed again so that the next size starts with an empty tray.
        EXPECT_TRUE(system.shell().notifyIcon(NIM_DELETE, &r));
        EXPECT_FALSE(system.shell().notifyIcon(NIM_DELETE, &r));
    }
    // From here the record is valid except for the one thing each call gets wrong.
    NOTIFYICONDATAA r = record(504, "tip");
    EXPECT_FALSE(system.shell().notifyIcon(NIM_MODIFY, &r));  // not added
    EXPECT_FALSE(system.shell().notifyIcon(7, &r));
    EXPECT_FALSE(system.shell().notifyIcon(NIM_ADD, nullptr));
    r.hWnd = 99999;  // not a window of ours
    EXPECT_FALSE(system.shell().notifyIcon(NIM_ADD, &r));
    r.hWnd = owner;
    tray.there = false;  // no notification area
    EXPECT_FALSE(system.shell().notifyIcon(NIM_ADD, &r));
    // None of the refused calls may leave an icon behind.
    EXPECT_TRUE(system.shell().icons().empty());
}

TEST_F(ShellTest, CallbacksAndTaskbarCreated) {
    NOTIFYICONDATAA r = record(504, "tip");
    ASSERT_TRUE(system.shell().notifyIcon(NIM_ADD, &r));
    system.shell().iconMouse(owner, 7, WM_RBUTTONUP);
    system.shell().balloonClicked(owner, 7);
    system.shell().iconMouse(owner, 8, WM_RBUTTONUP);  // no such icon
    ASSERT_EQ(g_heard.size(), 2u);
    // The mouse message travels as lParam under the record's callback message: WM_RBUTTONUP is
    // 517, and the balloon click below is WM_USER + 5, or 1029.
    EXPECT_EQ(g_heard[0], (std::pair<UINT, LPARAM>{WM_USER + 1, 517}));
    EXPECT_EQ(g_heard[1], (std::pair<UINT, LPARAM>{WM_USER + 1, 1029}));

    g_heard.clear();
    system.shell().trayAppeared();
    EXPECT_TRUE(system.shell().icons().empty());  // the new tray knows no icons
    const UINT created = system.registerWindowMessage("TaskbarCreated");
    // The owner hears the broadcast once, under the number its own registration of the name gives;
    // this is its cue to add its icons again.
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].first, created);
    EXPECT_NE(system.shell().trayToolbar(), 0);

    // Accepted although the same icon was added before, because the shell forgot it when the tray
    // appeared.
    ASSERT_TRUE(system.shell().notifyIcon(NIM_ADD, &r));
    system.destroyWindow(owner);  // the icons of a window go with it
    EXPECT_TRUE(tray.shown.empty());
    EXPECT_TRUE(system.shell().icons().empty());
}

TEST_F(ShellTest, TheTrayTooltipListsTheIconsForTheLocator) {
    NOTIFYICONDATAA r = record(504, "first");
    ASSERT_TRUE(system.shell().notifyIcon(NIM_ADD, &r));
    HWND tip = system.shell().trayTooltip();
    ASSERT_NE(tip, 0);
    EXPECT_EQ(system.style(tip) & TTS_NOPREFIX, 0u);
    EXPECT_EQ(system.sendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    RECT bar;
    system.getWindowRect(system.shell().trayToolbar(), bar);
    // The toolbar lies where the tray says its only icon is.
    EXPECT_EQ(bar, (RECT{10, 10, 34, 34}));

    HANDLE process = openProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, getpid());
    ASSERT_NE(process, 0);
    // 44 bytes hold one tool record, and the 160 below hold 80 UTF-16 units, the size of the
    // buffer read back later.
    std::uint32_t area = virtualAllocEx(process, 44, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    std::uint32_t text = virtualAllocEx(process, 160, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    ASSERT_NE(area, 0u);
    TOOLINFOA t{};
    t.cbSize = 44;
    ASSERT_TRUE(writeProcessMemory(process, area, &t, 44));
    // wParam is the tool's index; the answer is written into the record at the address in lParam,
    // so it must be read back.
    EXPECT_EQ(system.sendMessage(tip, TTM_ENUMTOOLSW, 0, LPARAM(std::uintptr_t(area))), 1);
    ASSERT_TRUE(readProcessMemory(process, area, &t, 44));
    EXPECT_EQ(t.hwnd, system.shell().trayToolbar());
    // The record must carry the address of the text buffer before the text is asked for, as the
    // reply is written there.
    t.lpszText = text;
    writeProcessMemory(process, area, &t, 44);
    system.sendMessage(tip, TTM_GETTEXTW, 0, LPARAM(std::uintptr_t(area)));
    char16_t wide[80] = {};
    readProcessMemory(process, text, wide, 160);
    EXPECT_EQ(std::u16string(wide), u"first");
    EXPECT_EQ(system.sendMessage(tip, TTM_ENUMTOOLSW, 5, LPARAM(std::uintptr_t(area))), 0);  // past the end

    // Addresses outside an allocation are refused, not followed.
    char sink[8];
    // Starts inside the first 4096-byte page but ends at 4098, so the whole range has to be
    // checked and not just its start.
    EXPECT_FALSE(readProcessMemory(process, area + 4090, sink, 8));
    EXPECT_FALSE(readProcessMemory(process, 0x1000, sink, 8));
    // The address is good here; the handle was never opened.
    EXPECT_FALSE(writeProcessMemory(0x7777, area, sink, 8));
    t.lpszText = 0x12345678;  // a text address that is not ours reads as nothing
    writeProcessMemory(process, area, &t, 44);
    EXPECT_EQ(system.sendMessage(tip, TTM_GETTEXTW, 0, LPARAM(std::uintptr_t(area))), 0);
    EXPECT_EQ(system.sendMessage(tip, TTM_ADDTOOLA, 0, 0), 0);  // no record

    EXPECT_TRUE(virtualFreeEx(process, area, 0, MEM_RELEASE));
    EXPECT_FALSE(virtualFreeEx(process, area, 0, MEM_RELEASE));
    EXPECT_FALSE(virtualFreeEx(process, text, 44, MEM_RELEASE));  // only whole blocks, size 0
    // Succeeds because the refused call above left the block allocated.
    EXPECT_TRUE(virtualFreeEx(process, text, 0, MEM_RELEASE));
    EXPECT_TRUE(closeHandle(process));
    EXPECT_EQ(openProcess(PROCESS_VM_READ, getpid() + 100000), 0);  // another process: refused

    system.shell().trayGone();
    EXPECT_EQ(system.shell().trayToolbar(), 0);
    // The tooltip window goes with the tray, so a handle kept from before is no longer a window.
    EXPECT_FALSE(system.isWindow(tip));
}

}  // namespace
