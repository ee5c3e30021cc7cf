/*
 * Keeps the model of notify icons and tooltip windows and translates between 32-bit records,
 * window messages and the two display interfaces. A notify-icon record changes the icon list,
 * which goes to the tray host and is then mirrored into the tools of the tray tooltip. A tooltip
 * message changes the state of its window, which present() turns into a view for the presenter.
 * Icons can be added only while a host is set and available, and they do not survive a change of
 * host or the loss of the tray. Display calls may come back into the shell, so state is mostly
 * settled, or copied, before they are made.
 */
#include "platform/winsys/shell.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "platform/winsys/low_memory.h"

namespace korvel::winsys {

namespace {

constexpr std::uint32_t kPopupStyle = 0x80000000u;  // WS_POPUP
constexpr std::uint32_t kTextCallback = 0xFFFFFFFFu;  // LPSTR_TEXTCALLBACK

// A text field of a record as the shell shows it: up to its NUL, and never its last character,
// which the shell's copy ends with a NUL (a 128-character tip without its NUL shows 127).
std::string fixedText(const char* field, std::size_t length) {
    return std::string(field, strnlen(field, length - 1));
}

// A tool's text at a 32-bit address; a resource number, the callback marker or an address
// outside our low memory reads as no text.
std::string textAt(std::uint32_t address) {
    if (address <= 0xFFFF || address == kTextCallback) return {};
    std::size_t n = lowTextLength(address);
    const char* p = lowSpan(address, n);
    return p ? std::string(p, n) : std::string();
}

// Decodes UTF-8 by lead byte: C3 A9 gives (3 << 6) | 0x29 = 0xE9. The length tests keep the reads
// inside the string. A byte that starts no sequence, or one cut off by the end, becomes U+FFFD and
// is passed alone, so decoding goes on at the next byte.
std::u16string utf16(const std::string& s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6 && i + 1 < s.size()) {
            cp = (c & 0x1Fu) << 6 | (s[i + 1] & 0x3Fu), len = 2;
        } else if ((c >> 4) == 14 && i + 2 < s.size()) {
            cp = (c & 0x0Fu) << 12 | (s[i + 1] & 0x3Fu) << 6 | (s[i + 2] & 0x3Fu), len = 3;
        } else if ((c >> 3) == 30 && i + 3 < s.size()) {
            cp = (c & 0x07u) << 18 | (s[i + 1] & 0x3Fu) << 12 | (s[i + 2] & 0x3Fu) << 6 | (s[i + 3] & 0x3Fu), len = 4;
        }
        i += len;
        if (cp >= 0x10000) {
            // Beyond 16 bits a surrogate pair is needed: 0x1F600 less 0x10000 is 0xF600, whose
            // upper part 0x3D gives D83D and whose low ten bits 0x200 give DE00.
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

// Copies text into a caller's buffer of `chars` characters at a 32-bit address, cut to fit
// with its NUL; nothing when the buffer is not ours.
template <class Char>
void putText(std::uint32_t address, std::size_t chars, const std::basic_string<Char>& text) {
    if (address <= 0xFFFF || address == kTextCallback || chars == 0) return;
    char* p = lowSpan(address, chars * sizeof(Char));
    if (!p) return;
    // One place is kept for the NUL, and lengths are in characters, so the byte counts below are
    // scaled by the character size.
    std::size_t n = std::min(text.size(), chars - 1);
    std::memcpy(p, text.data(), n * sizeof(Char));
    std::memset(p + n * sizeof(Char), 0, sizeof(Char));
}

struct Tool {
    std::uint32_t flags = 0;
    HWND hwnd = 0;
    std::uint32_t id = 0;
    RECT rect;
    std::uint32_t hinst = 0;
    std::string text;
    std::uint32_t lParam = 0;
};

// The state of one tooltip window. trackTool is an index into tools, -1 for none, so erasing a
// tool must correct it; view() also checks it against the list's size. presented records that the
// presenter was asked to show the tip, which decides whether a hideTip is due.
struct Tooltip {
    std::vector<Tool> tools;
    std::string title;
    int titleIcon = 0;
    std::int32_t textColor = -1, backColor = -1;
    bool tracking = false;
    int trackTool = -1;
    std::int32_t x = 0, y = 0;
    bool presented = false;
};

// Copying avoids any demand on the record's alignment. A null address or a size under 40 is
// refused; larger sizes pass, so users of lParam must test for 44 themselves.
bool readRecord(LPARAM lParam, TOOLINFOA& record) {
    if (!lParam) return false;
    std::memcpy(&record, reinterpret_cast<const void*>(lParam), sizeof record);
    return record.cbSize >= 40;  // the oldest form lacks lParam
}

}  // namespace

// The state shared by the methods of Shell. host and presenter are borrowed pointers and may be
// null. tooltips gets an entry when a window's first tooltip message arrives, or when the tray
// tooltip is filled.
struct Shell::Impl {
    WindowSystem& ws;
    TrayHost* host = nullptr;
    TipPresenter* presenter = nullptr;
    std::vector<NotifyIconView> icons;
    std::map<HICON, IconImage> images;
    // Handles count upwards and destroyed ones are not handed out again, so a record that still
    // holds an old handle finds no image instead of another icon's.
    HICON nextIcon = 0x10001;
    std::map<HWND, Tooltip> tooltips;
    HWND trayWnd = 0, notifyWnd = 0, pager = 0, toolbar = 0, trayTip = 0;
    bool ending = false;

    explicit Impl(WindowSystem& w) : ws(w) {}

    std::vector<NotifyIconView>::iterator find(HWND owner, UINT id) {
        return std::find_if(icons.begin(), icons.end(),
                            [&](const NotifyIconView& v) { return v.owner == owner && v.id == id; });
    }

    bool trayThere() const { return host && host->available(); }

    // Takes over only the fields whose flag is set, so a modify leaves the others as they were.
    void apply(NotifyIconView& v, const NOTIFYICONDATAA& r, std::uint32_t size) {
        if (r.uFlags & NIF_MESSAGE) v.callbackMessage = r.uCallbackMessage;
        if (r.uFlags & NIF_ICON) v.icon = r.hIcon;
        if (r.uFlags & NIF_TIP) v.tip = fixedText(r.szTip, size == NOTIFYICONDATAA_V1_SIZE ? 64 : 128);
        // The oldest form is 24 bytes of fields and a 64-character tip, 88 in all; it carries no
        // state or balloon, whatever its flags say.
        if (size < NOTIFYICONDATAA_V2_SIZE) return;
        // The mask names the state bits the record speaks for; without NIS_HIDDEN in it the icon
        // stays as visible as it was.
        if ((r.uFlags & NIF_STATE) && (r.dwStateMask & NIS_HIDDEN)) v.hidden = (r.dwState & NIS_HIDDEN) != 0;
        if (r.uFlags & NIF_INFO) {
            v.infoText = fixedText(r.szInfo, sizeof r.szInfo);
            v.infoTitle = fixedText(r.szInfoTitle, sizeof r.szInfoTitle);
            v.infoFlags = r.dwInfoFlags;
        }
    }

    void dropIcons() {
        // The list is emptied before the host is called, so a call back into the shell finds none
        // of these icons and cannot disturb the loop. The clear() is there because a moved-from
        // vector has no promised content.
        auto gone = std::move(icons);
        icons.clear();
        if (host)
            for (const auto& v : gone) host->removeIcon(v.owner, v.id);
    }

    // Creates what is missing, parents before children because each child needs its parent's
    // handle. trayWnd alone decides whether the tree is built.
    void publish() {
        if (!trayWnd) {
            trayWnd = ws.createWindow("Shell_TrayWnd", 0, kPopupStyle);
            notifyWnd = ws.createWindow("TrayNotifyWnd", trayWnd);
            pager = ws.createWindow("SysPager", notifyWnd);
            toolbar = ws.createWindow("ToolbarWindow32", pager);
        }
        if (!trayTip) trayTip = ws.createWindow(TOOLTIPS_CLASS, 0, kPopupStyle | TTS_ALWAYSTIP);
        syncTools();
    }

    void unpublish() {
        // The handles are zeroed before the windows are destroyed, so a windowGone() that arrives
        // meanwhile finds no tray windows left to update.
        HWND tree = std::exchange(trayWnd, 0), tip = std::exchange(trayTip, 0);
        notifyWnd = pager = toolbar = 0;
        if (tree) ws.destroyWindow(tree);
        if (tip) ws.destroyWindow(tip);
    }

    // The tray tooltip's tools follow the icons: text = tip, rectangle = the icon's geometry
    // relative to the toolbar, whose rectangle spans the icons the tray placed.
    void syncTools() {
        if (!trayTip || !toolbar) return;
        // One entry for each icon, empty ones included, so that where[i] belongs to icons[i]. Two
        // passes are needed because the offsets below depend on the finished bounds.
        std::vector<std::optional<RECT>> where;
        RECT bounds;
        bool any = false;
        for (const auto& v : icons) {
            std::optional<RECT> r = (host && !v.hidden) ? host->iconGeometry(v.owner, v.id) : std::nullopt;
            where.push_back(r);
            if (!r) continue;
            if (!any) {
                bounds = *r;
                any = true;
            } else {
                bounds = RECT{std::min(bounds.left, r->left), std::min(bounds.top, r->top),
                              std::max(bounds.right, r->right), std::max(bounds.bottom, r->bottom)};
            }
        }
        for (HWND h : {trayWnd, notifyWnd, pager, toolbar}) ws.setWindowRect(h, bounds);
        Tooltip& tip = tooltips[trayTip];
        tip.tools.clear();
        // An icon whose place the tray does not tell has no tool: it cannot be located.
        for (std::size_t i = 0; i < icons.size(); ++i) {
            if (!where[i]) continue;
            Tool t;
            t.hwnd = toolbar;
            // The id is the icon's index in the list, so unplaced icons leave gaps and removing an
            // icon shifts the later ids.
            t.id = std::uint32_t(i);
            // Icons at x 1000 to 1024 and 1024 to 1048 give bounds of 1000 to 1048 and tools at 0
            // to 24 and 24 to 48.
            t.rect = RECT{where[i]->left - bounds.left, where[i]->top - bounds.top, where[i]->right - bounds.left,
                          where[i]->bottom - bounds.top};
            t.text = icons[i].tip;
            tip.tools.push_back(std::move(t));
        }
    }

    // Joins the stored state with the window's present style, parent and topmost setting. Text and
    // centring are filled only when tracking points at an existing tool, and a tool without text
    // leaves shown false.
    TipView view(HWND hwnd, const Tooltip& t) const {
        TipView v;
        v.balloon = (ws.style(hwnd) & TTS_BALLOON) != 0;
        v.title = t.title;
        v.titleIcon = t.titleIcon;
        v.textColor = t.textColor;
        v.backColor = t.backColor;
        v.x = t.x;
        v.y = t.y;
        v.parent = ws.parent(hwnd);
        v.topmost = ws.isTopmost(hwnd);
        if (t.tracking && t.trackTool >= 0 && std::size_t(t.trackTool) < t.tools.size()) {
            const Tool& tool = t.tools[std::size_t(t.trackTool)];
            v.text = tool.text;
            v.centered = (tool.flags & TTF_CENTERTIP) != 0;
            v.shown = !tool.text.empty();
        }
        return v;
    }

    // Brings the presenter in line after a change. A visible tip is sent again each time, while
    // hideTip goes out only for a tip that had been presented. The tray's own tooltip is kept from
    // the presenter.
    void present(HWND hwnd) {
        auto it = tooltips.find(hwnd);
        if (it == tooltips.end() || !presenter || hwnd == trayTip) return;
        TipView v = view(hwnd, it->second);
        if (v.shown) {
            it->second.presented = true;
            presenter->showTip(hwnd, v);
        } else if (it->second.presented) {
            it->second.presented = false;
            presenter->hideTip(hwnd);
        }
    }

    // Window and id together identify a tool, since different windows may use the same id; -1
    // means there is none.
    int findTool(const Tooltip& t, HWND hwnd, std::uint32_t id) const {
        for (std::size_t i = 0; i < t.tools.size(); ++i)
            if (t.tools[i].hwnd == hwnd && t.tools[i].id == id) return int(i);
        return -1;
    }
};

Shell::Shell(WindowSystem& ws) : d(std::make_unique<Impl>(ws)) {}

Shell::~Shell() {
    // Set first, so that tooltip messages arriving during the teardown return 0 and windowGone()
    // makes no display calls of its own.
    d->ending = true;
    if (d->host)
        for (const auto& v : d->icons) d->host->removeIcon(v.owner, v.id);
    if (d->presenter)
        for (auto& [hwnd, tip] : d->tooltips)
            if (tip.presented) d->presenter->hideTip(hwnd);
}

bool Shell::notifyIcon(UINT message, const void* record) {
    if (!record) return false;
    std::uint32_t size = 0;
    // The size is read alone first, and the copy below takes just that many bytes. The rest of r
    // stays zero, so a short record is not read past its end.
    std::memcpy(&size, record, sizeof size);
    if (size != NOTIFYICONDATAA_V1_SIZE && size != NOTIFYICONDATAA_V2_SIZE && size != NOTIFYICONDATAA_V3_SIZE)
        return false;
    NOTIFYICONDATAA r{};
    std::memcpy(&r, record, size);
    if (d->ws.windowProcessId(r.hWnd) != std::int32_t(getpid())) return false;
    auto it = d->find(r.hWnd, r.uID);
    switch (message) {
        case NIM_ADD: {
            if (!d->trayThere() || it != d->icons.end()) return false;
            NotifyIconView v;
            v.owner = r.hWnd;
            v.id = r.uID;
            d->apply(v, r, size);
            d->icons.push_back(v);
            d->host->showIcon(v);
            // A new icon has no balloon to close, so an empty text is dropped here, whereas
            // NIM_MODIFY passes it on.
            if (!v.infoText.empty()) d->host->showBalloon(v);
            break;
        }
        case NIM_MODIFY: {
            if (it == d->icons.end()) return false;
            d->apply(*it, r, size);
            // The host gets a copy, because a call back into the shell could change the vector and
            // leave the iterator dangling.
            NotifyIconView v = *it;
            if (d->host) {
                d->host->showIcon(v);
                // The size test matches apply(), which ignores balloon fields in the oldest form;
                // without it such a record would show the stored balloon again.
                if ((r.uFlags & NIF_INFO) && size >= NOTIFYICONDATAA_V2_SIZE) d->host->showBalloon(v);
            }
            break;
        }
        case NIM_DELETE: {
            if (it == d->icons.end()) return false;
            // Copied before the erase, which destroys the element whose owner and id the host
            // still needs.
            NotifyIconView v = *it;
            d->icons.erase(it);
            if (d->host) d->host->removeIcon(v.owner, v.id);
            break;
        }
        default:
            return false;
    }
    // Comes after the host has heard of the change, since the rectangles are asked from it.
    d->syncTools();
    return true;
}

std::vector<NotifyIconView> Shell::icons() const { return d->icons; }

HICON Shell::createIcon(IconImage image) {
    HICON h = d->nextIcon++;
    d->images[h] = std::move(image);
    return h;
}

bool Shell::destroyIcon(HICON icon) { return d->images.erase(icon) == 1; }

// The pointer holds until that icon is destroyed: map entries do not move when others come or go.
const IconImage* Shell::iconImage(HICON icon) const {
    auto it = d->images.find(icon);
    return it == d->images.end() ? nullptr : &it->second;
}

// The icons are taken from the old host before the pointer changes and are not carried over to the
// new one. Unlike trayAppeared(), this sends no "TaskbarCreated".
void Shell::setTrayHost(TrayHost* host) {
    d->dropIcons();
    d->unpublish();
    d->host = host;
    if (d->trayThere()) d->publish();
}

TrayHost* Shell::trayHost() const { return d->host; }

void Shell::setTipPresenter(TipPresenter* presenter) {
    // The old presenter hides what it shows and the flags are cleared, so the new one starts with
    // nothing presented and is then given each visible tip.
    if (d->presenter)
        for (auto& [hwnd, tip] : d->tooltips)
            if (std::exchange(tip.presented, false)) d->presenter->hideTip(hwnd);
    d->presenter = presenter;
    // The handles are gathered first because showTip may lead back into code that adds or erases
    // map entries; present() looks each one up again.
    std::vector<HWND> tips;
    for (auto& [hwnd, tip] : d->tooltips) tips.push_back(hwnd);
    for (HWND h : tips) d->present(h);
}

void Shell::trayAppeared() {
    d->dropIcons();
    d->unpublish();
    if (!d->trayThere()) return;
    // Published before the broadcast, so windows that add their icons again in response find the
    // tree in place.
    d->publish();
    UINT created = d->ws.registerWindowMessage("TaskbarCreated");
    if (!created) return;
    // Receivers may create or destroy windows, which would upset a walk along the siblings. The
    // list is therefore taken first, and each handle is tested again before sending.
    std::vector<HWND> windows;
    for (HWND h = d->ws.firstChild(0); h; h = d->ws.nextSibling(h)) windows.push_back(h);
    for (HWND h : windows)
        if (d->ws.isWindow(h)) d->ws.sendMessage(h, created, 0, 0);
}

void Shell::trayGone() {
    d->dropIcons();
    d->unpublish();
}

void Shell::iconMouse(HWND owner, UINT id, UINT mouseMessage) {
    auto it = d->find(owner, id);
    // A callback message of 0 means the owner has set none, so nothing is sent.
    if (it == d->icons.end() || it->callbackMessage == 0) return;
    d->ws.sendMessage(owner, it->callbackMessage, WPARAM(id), LPARAM(mouseMessage));
}

void Shell::balloonClicked(HWND owner, UINT id) { iconMouse(owner, id, NIN_BALLOONUSERCLICK); }

void Shell::tipMouse(HWND tip, UINT mouseMessage, std::int32_t x, std::int32_t y) {
    if (!d->tooltips.count(tip) || mouseMessage < WM_MOUSEMOVE || mouseMessage > WM_MBUTTONDBLCLK) return;
    // x fills the low half and y the high half. Going through 16 bits keeps a negative x out of
    // y's half: x = -5, y = 10 packs to 0x000AFFFB.
    LPARAM point = LPARAM(std::uint32_t(std::uint16_t(x)) | std::uint32_t(std::uint16_t(y)) << 16);
    d->ws.sendMessage(tip, mouseMessage, 0, point);
}

TipView Shell::tipView(HWND tip) const {
    auto it = d->tooltips.find(tip);
    return it == d->tooltips.end() ? TipView() : d->view(tip, it->second);
}

HWND Shell::trayToolbar() const { return d->toolbar; }
HWND Shell::trayTooltip() const { return d->trayTip; }

// Changes are stored first and then shown through present(). Tools are found by window and id,
// except in enumeration, which goes by index.
LRESULT Shell::tooltipMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!d->ws.isWindow(hwnd) || d->ending) return 0;
    // Only the count refreshes the tools, so a caller that asks for it before enumerating reads
    // the current places; enumeration itself works on the stored list.
    if (hwnd == d->trayTip && msg == TTM_GETTOOLCOUNT) d->syncTools();  // the icons' places now
    // Makes the state on a window's first message. The isWindow test above keeps a dead handle
    // from gaining an entry.
    Tooltip& t = d->tooltips[hwnd];
    TOOLINFOA record{};
    switch (msg) {
        case TTM_ADDTOOLA: {
            if (!readRecord(lParam, record)) return 0;
            Tool tool{record.uFlags, record.hwnd, record.uId, record.rect, record.hinst, textAt(record.lpszText),
                      record.cbSize >= 44 ? record.lParam : 0};
            int at = d->findTool(t, tool.hwnd, tool.id);
            // A known tool is replaced in its place, so the index in trackTool keeps naming the
            // same tool.
            if (at >= 0)
                t.tools[std::size_t(at)] = std::move(tool);
            else
                t.tools.push_back(std::move(tool));
            d->present(hwnd);
            return 1;
        }
        case TTM_DELTOOLA: {
            if (!readRecord(lParam, record)) return 0;
            int at = d->findTool(t, record.hwnd, record.uId);
            if (at < 0) return 0;
            t.tools.erase(t.tools.begin() + at);
            // Erasing shifts the later tools down by one: with tool 3 tracked, deleting tool 1
            // makes it 2, and deleting tool 3 itself ends with -1, which hides the tip.
            if (t.trackTool == at) t.trackTool = -1;
            else if (t.trackTool > at) --t.trackTool;
            d->present(hwnd);
            return 0;
        }
        case TTM_UPDATETIPTEXTA: {
            if (!readRecord(lParam, record)) return 0;
            int at = d->findTool(t, record.hwnd, record.uId);
            if (at < 0) return 0;
            t.tools[std::size_t(at)].text = textAt(record.lpszText);
            d->present(hwnd);
            return 0;
        }
        case TTM_GETTOOLCOUNT:
            return LRESULT(t.tools.size());
        case TTM_ENUMTOOLSA:
        case TTM_ENUMTOOLSW: {
            if (!readRecord(lParam, record) || wParam < 0 || std::size_t(wParam) >= t.tools.size()) return 0;
            const Tool& tool = t.tools[std::size_t(wParam)];
            // Starts from the caller's record so that cbSize and lpszText go back unchanged.
            TOOLINFOA out = record;
            out.uFlags = tool.flags;
            out.hwnd = tool.hwnd;
            out.uId = tool.id;
            out.rect = tool.rect;
            out.hinst = tool.hinst;
            if (record.cbSize >= 44) out.lParam = tool.lParam;
            // Writes no more than the caller announced: 40 bytes for the oldest form, and at most
            // 44 however large cbSize is.
            std::memcpy(reinterpret_cast<void*>(lParam), &out, std::min<std::size_t>(record.cbSize, sizeof out));
            // The buffer at lpszText must hold 80 characters, which is 160 bytes for the wide
            // form; longer text is cut to 79 and the NUL.
            if (msg == TTM_ENUMTOOLSW)
                putText(record.lpszText, kToolTextChars, utf16(tool.text));
            else
                putText(record.lpszText, kToolTextChars, tool.text);
            return 1;
        }
        case TTM_GETTEXTA:
        case TTM_GETTEXTW: {
            if (!readRecord(lParam, record)) return 0;
            int at = d->findTool(t, record.hwnd, record.uId);
            // An unknown tool gives an empty text, so the buffer still receives a NUL instead of
            // keeping its old content.
            std::string text = at >= 0 ? t.tools[std::size_t(at)].text : std::string();
            std::size_t chars = wParam > 0 ? std::size_t(wParam) : kToolTextChars;
            if (msg == TTM_GETTEXTW)
                putText(record.lpszText, chars, utf16(text));
            else
                putText(record.lpszText, chars, text);
            return 0;
        }
        case TTM_TRACKACTIVATE: {
            // Without a readable record the first tool is tracked. A record naming an unknown tool
            // gives -1, and tracking stays off even if wParam asks for it.
            int at = 0;
            if (readRecord(lParam, record)) at = d->findTool(t, record.hwnd, record.uId);
            t.tracking = wParam != 0 && at >= 0;
            t.trackTool = at;
            d->present(hwnd);
            return 0;
        }
        case TTM_TRACKPOSITION:
            // The 16-bit cast restores the sign for points left of or above the origin: 0xFFFB
            // becomes -5.
            t.x = std::int16_t(lParam & 0xFFFF);
            t.y = std::int16_t((lParam >> 16) & 0xFFFF);
            d->present(hwnd);
            return 0;
        case TTM_SETTIPBKCOLOR:
            t.backColor = std::int32_t(wParam);
            d->present(hwnd);
            return 0;
        case TTM_SETTIPTEXTCOLOR:
            t.textColor = std::int32_t(wParam);
            d->present(hwnd);
            return 0;
        case TTM_SETTITLEA:
            // An icon number outside 0 to 3 is refused before anything changes, so the old title
            // stays. Otherwise the title is cut to 99 characters, and a null address clears it.
            if (wParam < 0 || wParam > 3) return 0;
            t.titleIcon = int(wParam);
            t.title = lParam ? std::string(reinterpret_cast<const char*>(lParam)).substr(0, 99) : std::string();
            d->present(hwnd);
            return 1;
        default:
            return WindowSystem::defWindowProc(hwnd, msg, wParam, lParam);
    }
}

void Shell::windowGone(HWND hwnd) {
    if (auto it = d->tooltips.find(hwnd); it != d->tooltips.end()) {
        // Read before the erase destroys it; the presenter is called afterwards, when the state is
        // already gone.
        bool presented = it->second.presented;
        d->tooltips.erase(it);
        if (presented && d->presenter && !d->ending) d->presenter->hideTip(hwnd);
    }
    // A published window that is destroyed is forgotten here, so unpublish() does not destroy its
    // handle again.
    for (HWND* tree : {&d->trayWnd, &d->notifyWnd, &d->pager, &d->toolbar, &d->trayTip})
        if (*tree == hwnd) *tree = 0;
    // The icons of a window that is gone go with it.
    bool removed = false;
    for (auto it = d->icons.begin(); it != d->icons.end();) {
        if (it->owner != hwnd) {
            ++it;
            continue;
        }
        if (d->host && !d->ending) d->host->removeIcon(it->owner, it->id);
        it = d->icons.erase(it);
        removed = true;
    }
    // The remaining icons may have moved up in the list, and their indexes serve as tool ids, so
    // the tools are rebuilt.
    if (removed) d->syncTools();
}

}  // namespace korvel::winsys
