/*
 * Holds each window record on the heap under its handle, and creation order in lists of handles:
 * one per parent, plus topLevel_. Adding and removing must change map and list together, because
 * the lookups by order rely on both.
 */
#include "platform/winsys/window_table.h"

#include <algorithm>

namespace korvel::winsys::detail {

Window* WindowTable::find(HWND hwnd) {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : it->second.get();
}

const Window* WindowTable::find(HWND hwnd) const {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : it->second.get();
}

Window& WindowTable::add(HWND hwnd, const std::string& className, HWND parent, std::uint32_t style,
                         WNDPROC proc) {
    auto w = std::make_unique<Window>();
    w->hwnd = hwnd;
    w->className = className;
    w->parent = parent;
    w->style = style;
    w->proc = proc;
    // A parent without a record, 0 included, makes the window top-level; createWindow turns
    // unknown parents away beforehand.
    if (Window* p = find(parent))
        p->children.push_back(hwnd);
    else
        topLevel_.push_back(hwnd);
    return *(windows_[hwnd] = std::move(w));
}

void WindowTable::remove(HWND hwnd) {
    Window* w = find(hwnd);
    if (!w) return;
    Window* p = find(w->parent);
    auto& siblings = p ? p->children : topLevel_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
    windows_.erase(hwnd);
}

// The reference follows later changes to the list, so copy it before adding or removing windows in
// a loop.
const std::vector<HWND>& WindowTable::childrenOf(HWND parent) const {
    static const std::vector<HWND> none;
    if (parent == 0) return topLevel_;
    const Window* p = find(parent);
    return p ? p->children : none;
}

HWND WindowTable::nextSibling(HWND hwnd) const {
    const Window* w = find(hwnd);
    if (!w) return 0;
    const auto& siblings = childrenOf(w->parent);
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    return (it == siblings.end() || it + 1 == siblings.end()) ? 0 : *(it + 1);
}

HWND WindowTable::findTopLevel(const std::string& className) const {
    for (HWND h : topLevel_) {
        // at() throws for a listed handle without a record, which is why remove() clears both.
        if (equalsNoCase(windows_.at(h)->className, className)) return h;
    }
    return 0;
}

}  // namespace korvel::winsys::detail
