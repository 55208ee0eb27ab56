// Destroying a window: owned windows first, the destroy messages down the tree, and what each one held.
#include "win32/WindowSystem.h"

#include <algorithm>

using namespace win32;

namespace {

// The window and its descendants, parents before children.
void CollectSubtree(HWND hWnd, std::vector<HWND>* order) {
    Window* window = LookupWindow(hWnd);
    if (window == nullptr) {
        return;
    }
    order->push_back(hWnd);
    for (HWND child : window->children) {
        CollectSubtree(child, order);
    }
}

void DetachFromParent(Window& window) {
    Window* parent = LookupWindow(window.parent);
    if (parent == nullptr) {
        return;
    }
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window.handle), siblings.end());
    if (parent->frameClient == window.handle) {
        parent->frameClient = nullptr;
    }
}

// Frees what the window holds; its messages, timers and menu go with it.
void ReleaseWindow(HWND hWnd) {
    Session& session = GetSession();
    Window* window = LookupWindow(hWnd);
    if (window == nullptr) {
        return;
    }
    KillTimersOf(hWnd);
    auto& posted = session.posted;
    posted.erase(
        std::remove_if(posted.begin(), posted.end(), [hWnd](const MSG& msg) { return msg.hwnd == hWnd; }),
        posted.end());
    if (window->menu != nullptr && !window->IsChild()) {
        DestroyMenuTree(window->menu);
    }
    if (session.focus == hWnd) {
        session.focus = nullptr;
    }
    if (session.active == hWnd) {
        session.active = nullptr;
    }
    if (session.menuOwner == hWnd) {
        session.menuOwner = nullptr;
    }
    for (auto& [handle, other] : session.windows) {
        if (other->owner == hWnd) {
            other->owner = nullptr;
        }
    }
    DetachFromParent(*window);
    session.windows.erase(HandleValue(hWnd));
    GetHost().WindowDestroyed(hWnd);
}

// Owned windows (dialogs, message boxes) go before their owner, as on the platform.
void DestroyOwnedWindows(HWND owner) {
    std::vector<HWND> owned;
    for (auto& [handle, other] : GetSession().windows) {
        if (other->owner == owner && !other->destroying) {
            owned.push_back(other->handle);
        }
    }
    for (HWND ownedWindow : owned) {
        DestroyWindow(ownedWindow);
    }
}

// A bar or the client window of a frame: the frame is laid out again without it.
bool IsPartOfFrameLayout(HWND hWnd) {
    Window* window = LookupWindow(hWnd);
    Window* parentWindow = LookupWindow(window->parent);
    return IsBarWindow(*window) || (parentWindow != nullptr && parentWindow->frameClient == hWnd);
}

// WM_DESTROY parents first, then WM_NCDESTROY children first, each window released after its last message.
void SendDestroyMessages(const std::vector<HWND>& order) {
    for (HWND each : order) {
        if (IsWindow(each)) {
            SendMessage(each, WM_DESTROY, 0, 0);
        }
    }
    for (auto each = order.rbegin(); each != order.rend(); ++each) {
        if (IsWindow(*each)) {
            SendMessage(*each, WM_NCDESTROY, 0, 0);
            ReleaseWindow(*each);
        }
    }
}

} // namespace

BOOL DestroyWindow(HWND hWnd) {
    Window* window = FindWindowData(hWnd);
    if (window == nullptr) {
        return FALSE;
    }
    if (window->destroying) {
        return TRUE; // already on its way (DestroyWindow from inside WM_DESTROY)
    }
    DestroyOwnedWindows(hWnd);
    if (LookupWindow(hWnd) == nullptr) {
        return TRUE; // an owned window's handler destroyed this one already
    }

    std::vector<HWND> order;
    CollectSubtree(hWnd, &order);
    HWND parent = LookupWindow(hWnd)->parent;
    bool wasFramePart = IsPartOfFrameLayout(hWnd);
    for (HWND each : order) {
        LookupWindow(each)->destroying = true;
    }
    if (Window* top = LookupWindow(hWnd); top != nullptr && (top->style & WS_VISIBLE) != 0) {
        top->style &= ~WS_VISIBLE;
        NotifyHost(hWnd, WindowChange::Visibility);
    }
    ClearFocusInside(hWnd);
    SendDestroyMessages(order);
    if (wasFramePart) {
        Window* parentWindow = LookupWindow(parent);
        if (parentWindow != nullptr && !parentWindow->destroying) {
            LayoutFrameIfNeeded(parent);
        }
    }
    return TRUE;
}
