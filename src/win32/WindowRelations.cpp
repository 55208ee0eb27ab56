// The window tree: parents, owners, siblings, and children found by their id.
#include "win32/WindowSystem.h"

#include <algorithm>

using namespace win32;

// Answers questions about the window tree straight from the session's window records, without
// sending messages. The WS_CHILD style decides which link counts: a child is tied to its parent, a
// top-level window to its owner. The sibling relations need an ordered list, which GetWindow
// builds afresh on each call.
HWND GetParent(HWND hWnd) {
    Window* window = FindWindowData(hWnd);
    if (window == nullptr) {
        return nullptr;
    }
    return window->IsChild() ? window->parent : window->owner;
}

HWND GetWindow(HWND hWnd, UINT relation) {
    Window* window = FindWindowData(hWnd);
    if (window == nullptr) {
        return nullptr;
    }
    if (relation == GW_CHILD) {
        return window->children.empty() ? nullptr : window->children.front();
    }
    if (relation == GW_OWNER) {
        return window->IsChild() ? nullptr : window->owner;
    }
    std::vector<HWND> siblings;
    if (Window* parent = LookupWindow(window->parent); window->IsChild() && parent != nullptr) {
        siblings = parent->children;
    } else {
        // Top-level windows share no child list, so they are gathered from the session map in
        // handle order, which is creation order and not stacking order.
        for (auto& [handle, other] : GetSession().windows) {
            if (!other->IsChild()) {
                siblings.push_back(other->handle);
            }
        }
    }
    auto position = std::find(siblings.begin(), siblings.end(), hWnd);
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        return position + 1 < siblings.end() ? *(position + 1) : nullptr;
    case GW_HWNDPREV:
        return position != siblings.begin() ? *(position - 1) : nullptr;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

// Climbs from hWnd, testing the child style before each parent link, so the climb ends at a
// top-level window and owners are never matched.
BOOL IsChild(HWND parent, HWND hWnd) {
    Window* window = LookupWindow(hWnd);
    while (window != nullptr && window->IsChild()) {
        if (window->parent == parent) {
            return TRUE;
        }
        window = LookupWindow(window->parent);
    }
    return FALSE;
}

HWND GetDlgItem(HWND parent, int id) {
    Window* window = FindWindowData(parent);
    if (window == nullptr) {
        return nullptr;
    }
    for (HWND child : window->children) {
        // Equal low 16 bits are enough: an id stored as 65535 is found by -1. Among duplicates the
        // first child wins.
        if (static_cast<int>(LookupWindow(child)->id) == id ||
            static_cast<WORD>(LookupWindow(child)->id) == static_cast<WORD>(id)) {
            return child;
        }
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
    Window* window = FindWindowData(hWnd);
    return window == nullptr || !window->IsChild() ? 0 : static_cast<int>(window->id);
}
