/*
 * Finds the screen rectangle of the tray icon whose tooltip text is this library copy's marker.
 * LocateMarkedIcon takes the toolbar's window rectangle, has ReadTrayTooltipTools rebuild the tool
 * list from the shell's tooltip window, and shifts the matching tool's rectangle by the toolbar's
 * origin. The tooltip fills records at addresses in the shell's own process, so the reading
 * allocates, writes and reads memory there. The tool list and the shell's process id are kept per
 * thread.
 */
#include "trayctl/locator/mtray.h"

#include <cstring>

#include "platform/winsys/low_memory.h"
#include "trayctl/com/object.h"
#include "trayctl/locator/msystem_utils.h"

namespace quillon {

using namespace korvel::winsys;

namespace {

constexpr std::uint32_t kRecordBytes = sizeof(TOOLINFOA);  // 44
constexpr std::uint32_t kTextBytes = 160;                  // 80 UTF-16 characters

// Starts with one empty entry, the same state a reading without result leaves; LocateMarkedIcon
// knows it by size 1 and a zero hwnd.
thread_local std::vector<TrayTool> t_tools{TrayTool{}};
thread_local std::int32_t t_shellProcess = 0;

// The first child of parent whose class name is exactly className (case-sensitive, read into a
// 250-character buffer).
HWND childOfClass(WindowSystem& ws, HWND parent, const char* className) {
    for (HWND h = ws.firstChild(parent); h; h = ws.nextSibling(h))
        if (mSystemUtils::TrimAtNul(ws.className(h).substr(0, 249)) == className) return h;
    return 0;
}

// FindWindowEx: the first child of that class, without regard to case.
HWND findChild(WindowSystem& ws, HWND parent, const char* className) {
    for (HWND h = ws.firstChild(parent); h; h = ws.nextSibling(h)) {
        std::string a = ws.className(h), b = className;
        if (a.size() == b.size() &&
            std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); }))
            return h;
    }
    return 0;
}

// Converts at most chars UTF-16 units to UTF-8 and stops at the first zero unit. Units are copied
// out with memcpy because bytes need not be aligned for 16-bit access.
std::string textOfUtf16(const char* bytes, std::size_t chars) {
    std::string out;
    for (std::size_t i = 0; i < chars; ++i) {
        std::uint16_t c;
        std::memcpy(&c, bytes + 2 * i, 2);
        if (c == 0) break;
        std::uint32_t cp = c;
        // A high and a low surrogate make one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200
        // = 0x1F600, and the extra ++i skips the low half.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < chars) {
            std::uint16_t low;
            std::memcpy(&low, bytes + 2 * (i + 1), 2);
            if (low >= 0xDC00 && low < 0xE000) {
                cp = 0x10000 + ((c - 0xD800u) << 10) + (low - 0xDC00u);
                ++i;
            }
        }
        // The code point's size picks one to four bytes: U+20AC falls in the third range and
        // becomes E2 82 AC.
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | cp >> 6);
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | cp >> 12);
            out += char(0x80 | (cp >> 6 & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | cp >> 18);
            out += char(0x80 | (cp >> 12 & 0x3F));
            out += char(0x80 | (cp >> 6 & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// The NT way: a record and a text area allocated in the shell's process, filled by the shell.
void readToolsRemotely(WindowSystem& ws, HWND tooltip, std::int32_t count) {
    HANDLE process = openProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, t_shellProcess);
    if (!process) return;
    std::uint32_t record = virtualAllocEx(process, kRecordBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    // 0 stands for a failed allocation. The loop then doesn't run, but the releases below still
    // free whatever was obtained.
    std::uint32_t text = record ? virtualAllocEx(process, kTextBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE) : 0;
    if (record && text) {
        TOOLINFOA local{};
        local.cbSize = kRecordBytes;
        writeProcessMemory(process, record, &local, kRecordBytes);
        const char zeros[kTextBytes] = {};
        for (std::int32_t i = 0; i < count; ++i) {
            // Cleared for each tool, so that a short or absent text can't show the rest of the
            // previous tool's.
            writeProcessMemory(process, text, zeros, kTextBytes);
            // The index counts from 0. The LPARAM is an address in the shell's process, where a
            // pointer to local would mean nothing.
            ws.sendMessage(tooltip, TTM_ENUMTOOLSW, WPARAM(i), LPARAM(std::uintptr_t(record)));
            TOOLINFOA tool{};
            readProcessMemory(process, record, &tool, kRecordBytes);
            // The record that came back identifies the tool; only its text pointer is redirected,
            // so that TTM_GETTEXTW writes into our text area.
            tool.lpszText = text;
            writeProcessMemory(process, record, &tool, kRecordBytes);
            ws.sendMessage(tooltip, TTM_GETTEXTW, 0, LPARAM(std::uintptr_t(record)));
            char buffer[kTextBytes] = {};
            readProcessMemory(process, text, buffer, kTextBytes);
            // Only the first 40 units are decoded. The marker fits: 17 characters of fixed text
            // and at most 11 for a 32-bit number.
            t_tools[std::size_t(i)] = TrayTool{textOfUtf16(buffer, 40), tool};
        }
    }
    if (text) virtualFreeEx(process, text, 0, MEM_RELEASE);
    if (record) virtualFreeEx(process, record, 0, MEM_RELEASE);
    closeHandle(process);
}

}  // namespace

namespace mTray {

std::string LocatorMarker() { return "wAnTeD tRaY iCoN " + std::to_string(moduleInstance()); }

// The pager and the toolbar are optional steps: when one isn't there, the search goes on from, or
// ends with, the window found so far.
HWND FindTrayToolbar() {
    WindowSystem* ws = WindowSystem::current();
    if (!ws) return 0;
    HWND top = ws->findWindow("Shell_TrayWnd");
    if (!top) return 0;
    HWND result = childOfClass(*ws, top, "TrayNotifyWnd");
    if (!result) return 0;
    if (HWND pager = childOfClass(*ws, result, "SysPager")) result = pager;
    if (HWND toolbar = childOfClass(*ws, result, "ToolbarWindow32")) result = toolbar;
    return result;
}

// The list is reset first, so each early return leaves the single empty entry.
void ReadTrayTooltipTools() {
    t_tools.assign(1, TrayTool{});
    t_shellProcess = 0;
    WindowSystem* ws = WindowSystem::current();
    if (!ws) return;
    if (HWND top = ws->findWindow("Shell_TrayWnd"))
        if (HWND notify = findChild(*ws, top, "TrayNotifyWnd")) t_shellProcess = ws->windowProcessId(notify);

    // The handles are collected before any message is sent, so the walk doesn't depend on the
    // window chain staying unchanged meanwhile.
    std::vector<HWND> windows;
    for (HWND h = ws->firstChild(0); h; h = ws->nextSibling(h)) windows.push_back(h);
    for (HWND h : windows) {
        if (mSystemUtils::ClassNameOf(h) != TOOLTIPS_CLASS) continue;
        if (ws->windowProcessId(h) != t_shellProcess) continue;
        if (ws->style(h) & TTS_NOPREFIX) continue;
        auto count = std::int32_t(ws->sendMessage(h, TTM_GETTOOLCOUNT, 0, 0));
        // The first window passing the three tests decides; if it has no tools, later ones aren't
        // tried.
        if (count <= 0) return;
        // Sized beforehand, since readToolsRemotely assigns by index.
        t_tools.assign(std::size_t(count), TrayTool{});
        // This system is of the NT family (IsWindowsNT); the shared-view way of the other family
        // has no counterpart here.
        if (mSystemUtils::IsWindowsNT()) readToolsRemotely(*ws, h, count);
        return;
    }
}

const std::vector<TrayTool>& TrayTools() { return t_tools; }

RECT LocateMarkedIcon() {
    WindowSystem* ws = WindowSystem::current();
    HWND toolbar = FindTrayToolbar();
    if (!ws || !toolbar) return {};
    RECT bar;
    ws->getWindowRect(toolbar, bar);
    ReadTrayTooltipTools();
    if (t_tools.size() == 1 && t_tools[0].tool.hwnd == 0) return {};
    const std::string marker = LocatorMarker();
    for (const auto& entry : t_tools) {
        if (entry.text != marker) continue;
        // Adds in 64 bits so that a result outside the 32-bit range is noticed: 1800 + 24 gives
        // 1824, INT32_MAX + 1 raises error 6.
        auto sum = [](std::int64_t a, std::int64_t b) {
            std::int64_t s = a + b;
            if (s < INT32_MIN || s > INT32_MAX) raiseRuntime(6);
            return std::int32_t(s);
        };
        return RECT{sum(bar.left, entry.tool.rect.left), sum(bar.top, entry.tool.rect.top),
                    sum(bar.left, entry.tool.rect.right), sum(bar.top, entry.tool.rect.bottom)};
    }
    return {};
}

}  // namespace mTray

}  // namespace quillon
