#pragma once
// The shell's side of winsys: the notification area (notify-icon records, their icons shown by
// a tray host, the callback messages, balloons, "TaskbarCreated") and the tooltip window class
// "tooltips_class32" (tools, tracking, title, colours) shown by a tip presenter.
//
// The records keep the platform's published layouts byte for byte (32-bit handles), so code
// written against them fills them as it would there. The model is plain C++; the Qt halves
// (platform/winsys/qt) show it. Without a tray host there is no notification area: adding an
// icon fails, as it does while the taskbar is gone.
//
// For the locator, while a tray is there the shell publishes the window tree it walks:
// "Shell_TrayWnd" > "TrayNotifyWnd" > "SysPager" > "ToolbarWindow32", and a top-level
// "tooltips_class32" window whose tools are the icons (text = tip, rectangle = the icon's
// on-screen geometry relative to the toolbar's rectangle, when the tray tells it).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/winsys/winsys.h"

namespace korvel::winsys {

using HICON = std::int32_t;

// ---------------------------------------------------------------------- notify-icon records

constexpr UINT NIM_ADD = 0;
constexpr UINT NIM_MODIFY = 1;
constexpr UINT NIM_DELETE = 2;
constexpr std::uint32_t NIF_MESSAGE = 1;
constexpr std::uint32_t NIF_ICON = 2;
constexpr std::uint32_t NIF_TIP = 4;
constexpr std::uint32_t NIF_STATE = 8;
constexpr std::uint32_t NIF_INFO = 16;
constexpr std::uint32_t NIS_HIDDEN = 1;
constexpr UINT NIN_SELECT = 1024;
constexpr UINT NIN_KEYSELECT = 1025;
constexpr UINT NIN_BALLOONSHOW = 1026;
constexpr UINT NIN_BALLOONHIDE = 1027;
constexpr UINT NIN_BALLOONTIMEOUT = 1028;
constexpr UINT NIN_BALLOONUSERCLICK = 1029;

constexpr UINT WM_MOUSEMOVE = 512;
constexpr UINT WM_LBUTTONDOWN = 513;
constexpr UINT WM_LBUTTONUP = 514;
constexpr UINT WM_LBUTTONDBLCLK = 515;
constexpr UINT WM_RBUTTONDOWN = 516;
constexpr UINT WM_RBUTTONUP = 517;
constexpr UINT WM_RBUTTONDBLCLK = 518;
constexpr UINT WM_MBUTTONDOWN = 519;
constexpr UINT WM_MBUTTONUP = 520;
constexpr UINT WM_MBUTTONDBLCLK = 521;

// NOTIFYICONDATAA in its largest published form; the first 88 and 488 bytes are the two older
// forms (the oldest has a 64-character tip).
struct NOTIFYICONDATAA {
    std::uint32_t cbSize;
    HWND hWnd;
    std::uint32_t uID;
    std::uint32_t uFlags;
    std::uint32_t uCallbackMessage;
    HICON hIcon;
    char szTip[128];
    std::uint32_t dwState;
    std::uint32_t dwStateMask;
    char szInfo[256];
    std::uint32_t uTimeout;
    char szInfoTitle[64];
    std::uint32_t dwInfoFlags;
    std::uint8_t guidItem[16];
};
constexpr std::uint32_t NOTIFYICONDATAA_V1_SIZE = 88;
constexpr std::uint32_t NOTIFYICONDATAA_V2_SIZE = 488;
constexpr std::uint32_t NOTIFYICONDATAA_V3_SIZE = 504;
static_assert(sizeof(NOTIFYICONDATAA) == NOTIFYICONDATAA_V3_SIZE);
static_assert(offsetof(NOTIFYICONDATAA, szTip) == 24 && offsetof(NOTIFYICONDATAA, dwState) == 152 &&
              offsetof(NOTIFYICONDATAA, szInfo) == 160 && offsetof(NOTIFYICONDATAA, uTimeout) == 416 &&
              offsetof(NOTIFYICONDATAA, szInfoTitle) == 420 && offsetof(NOTIFYICONDATAA, dwInfoFlags) == 484 &&
              offsetof(NOTIFYICONDATAA, guidItem) == 488);

// ---------------------------------------------------------------------- tooltip windows

inline constexpr char TOOLTIPS_CLASS[] = "tooltips_class32";
constexpr std::uint32_t TTS_ALWAYSTIP = 0x1;
constexpr std::uint32_t TTS_NOPREFIX = 0x2;
constexpr std::uint32_t TTS_BALLOON = 0x40;
constexpr std::uint32_t TTF_IDISHWND = 0x1;
constexpr std::uint32_t TTF_CENTERTIP = 0x2;
constexpr std::uint32_t TTF_TRACK = 0x20;
constexpr UINT TTM_ADDTOOLA = WM_USER + 4;         // 1028
constexpr UINT TTM_DELTOOLA = WM_USER + 5;         // 1029
constexpr UINT TTM_GETTEXTA = WM_USER + 11;        // 1035
constexpr UINT TTM_UPDATETIPTEXTA = WM_USER + 12;  // 1036
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;    // 1037
constexpr UINT TTM_ENUMTOOLSA = WM_USER + 14;      // 1038
constexpr UINT TTM_TRACKACTIVATE = WM_USER + 17;   // 1041
constexpr UINT TTM_TRACKPOSITION = WM_USER + 18;   // 1042
constexpr UINT TTM_SETTIPBKCOLOR = WM_USER + 19;   // 1043
constexpr UINT TTM_SETTIPTEXTCOLOR = WM_USER + 20; // 1044
constexpr UINT TTM_SETTITLEA = WM_USER + 32;       // 1056
constexpr UINT TTM_GETTEXTW = WM_USER + 56;        // 1080
constexpr UINT TTM_ENUMTOOLSW = WM_USER + 58;      // 1082
constexpr std::size_t kToolTextChars = 80;         // what a tool's text is read into

// TOOLINFOA / TOOLINFOW (the same 44 bytes). lpszText is a 32-bit address of memory from
// allocateLow (low_memory.h); other addresses read as no text.
struct TOOLINFOA {
    std::uint32_t cbSize;
    std::uint32_t uFlags;
    HWND hwnd;
    std::uint32_t uId;
    RECT rect;
    std::uint32_t hinst;
    std::uint32_t lpszText;
    std::uint32_t lParam;
};
static_assert(sizeof(TOOLINFOA) == 44);

// What a tip window shows.
struct TipView {
    bool shown = false;  // tracking is on for a tool with text
    bool balloon = false;
    bool centered = false;
    std::string text;
    std::string title;
    int titleIcon = 0;  // 0 none, 1 information, 2 warning, 3 error
    std::int32_t textColor = -1;  // 0x00BBGGRR, -1: the system's
    std::int32_t backColor = -1;
    std::int32_t x = 0, y = 0;  // the tracked point, in screen pixels
    HWND parent = 0;
    bool topmost = false;
};

// Shows tip windows. Mouse input on a shown tip goes back with Shell::tipMouse.
class KORVEL_WINSYS_EXPORT TipPresenter {
public:
    virtual ~TipPresenter() = default;
    virtual void showTip(HWND tip, const TipView& view) = 0;  // also every change of a shown tip
    virtual void hideTip(HWND tip) = 0;
};

// ---------------------------------------------------------------------- the notification area

struct IconImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;  // premultiplied is not required; row by row
    std::string file;                 // or an image file to read
};

struct NotifyIconView {
    HWND owner = 0;
    UINT id = 0;
    UINT callbackMessage = 0;
    HICON icon = 0;
    std::string tip;
    bool hidden = false;
    std::string infoTitle, infoText;
    std::uint32_t infoFlags = 0;
};

// A desktop's notification area. The shell calls it on the window system's thread.
class KORVEL_WINSYS_EXPORT TrayHost {
public:
    virtual ~TrayHost() = default;
    virtual bool available() = 0;  // a notification area is there now
    virtual void showIcon(const NotifyIconView& icon) = 0;  // added or changed
    virtual void removeIcon(HWND owner, UINT id) = 0;
    // A balloon for the icon; an empty text closes the icon's balloon.
    virtual void showBalloon(const NotifyIconView& icon) = 0;
    // The icon's rectangle on screen, when the tray tells it.
    virtual std::optional<RECT> iconGeometry(HWND owner, UINT id) = 0;
};

class KORVEL_WINSYS_EXPORT Shell {
public:
    explicit Shell(WindowSystem& ws);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Shell_NotifyIconA: NIM_ADD, NIM_MODIFY or NIM_DELETE with a record of 88, 488 or 504 bytes
    // whose window is a live window of this process. False when refused, also when no tray is
    // there (then nothing is kept).
    bool notifyIcon(UINT message, const void* record);
    std::vector<NotifyIconView> icons() const;

    // Icon handles (positive), for the records' icon field.
    HICON createIcon(IconImage image);
    bool destroyIcon(HICON icon);
    const IconImage* iconImage(HICON icon) const;

    // The tray host (nullptr: none); both must outlive their use or be taken away first.
    void setTrayHost(TrayHost* host);
    TrayHost* trayHost() const;
    void setTipPresenter(TipPresenter* presenter);

    // --- what the tray host reports
    // A notification area appeared or was replaced: the icons it had are gone, the window tree
    // is published again and "TaskbarCreated" goes to every top-level window of this process.
    void trayAppeared();
    // The notification area went away: icons and window tree go with it.
    void trayGone();
    // A mouse message on an icon (513..521, 1024, 1025): the icon's callback message goes to its
    // window with wParam = the icon's id and lParam = the mouse message.
    void iconMouse(HWND owner, UINT id, UINT mouseMessage);
    void balloonClicked(HWND owner, UINT id);  // the callback with NIN_BALLOONUSERCLICK

    // --- what the tip presenter reports: a mouse message (512..521) on a shown tip
    void tipMouse(HWND tip, UINT mouseMessage, std::int32_t x, std::int32_t y);
    TipView tipView(HWND tip) const;  // the current view of a tip window

    // The published toolbar and tooltip windows (0 while no tray is there).
    HWND trayToolbar() const;
    HWND trayTooltip() const;

    // Internal: the tooltip class procedure's state, and windows going away.
    LRESULT tooltipMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void windowGone(HWND hwnd);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace korvel::winsys
