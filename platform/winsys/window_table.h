#pragma once
// The windows of this process: their records and the parent/child tree.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/winsys/text_compare.h"
#include "platform/winsys/winsys.h"

namespace korvel::winsys::detail {

struct Window {
    HWND hwnd = 0;
    std::string className;
    HWND parent = 0;
    std::vector<HWND> children;  // in creation order
    std::uint32_t style = 0;
    WNDPROC proc = nullptr;
    std::map<std::string, std::intptr_t, LessNoCase> props;  // property names are atoms
    std::string text;
    std::function<void(HWND)> textChanged;
    bool destroying = false;
    RECT rect;
    bool topmost = false;
};

class WindowTable {
public:
    // Window records stay at the same address until removed, so a caller may hold a pointer
    // across calls that create other windows (never across a window procedure call).
    Window* find(HWND hwnd);
    const Window* find(HWND hwnd) const;

    Window& add(HWND hwnd, const std::string& className, HWND parent, std::uint32_t style, WNDPROC proc);
    void remove(HWND hwnd);  // also unlinks it from its parent; its children must be gone

    // The children of `parent`, or the top-level windows when parent is 0.
    const std::vector<HWND>& childrenOf(HWND parent) const;
    HWND nextSibling(HWND hwnd) const;
    HWND findTopLevel(const std::string& className) const;  // case-insensitive, creation order

private:
    std::unordered_map<HWND, std::unique_ptr<Window>> windows_;
    std::vector<HWND> topLevel_;
};

}  // namespace korvel::winsys::detail
