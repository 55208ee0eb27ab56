// Layout of a top-level window: status bars along the bottom, docked toolbars along their edges, the
// client window in what is left. Floating and hidden bars take no space.
#include "win32/WindowSystem.h"

#include <algorithm>
#include <set>

using namespace win32;

namespace {

// Added to the button size across the bar in BarThickness, so 22-pixel-high buttons give a
// horizontal bar 28 pixels thick.
constexpr int ToolbarMarginPx = 6;

// Frames being laid out now, and those asked for again meanwhile (a WM_SIZE handler that shows a bar).
std::set<HWND> s_layingOut;
std::set<HWND> s_layoutAgain;

// Accepts exactly one edge. DOCK_FLOAT and combinations of edges fall to the default, so a
// dockState set through DockToolbar names a single side.
bool IsEdge(UINT edge) {
    switch (edge) {
    case DOCK_LEFT:
    case DOCK_TOP:
    case DOCK_RIGHT:
    case DOCK_BOTTOM:
        return true;
    default:
        return false;
    }
}

// Returns a window only if it carries toolbar data, so callers may use window->toolbar without a
// further test. On NULL the last error is already set.
Window* ToolbarWindow(HWND toolbar) {
    Window* window = FindWindowData(toolbar);
    if (window == nullptr || !window->toolbar) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return window;
}

// Reads the bar's own style bit, not the parent's, so bars in a frame that is still hidden get
// their places too.
bool IsShown(const Window& window) {
    return (window.style & WS_VISIBLE) != 0;
}

struct Placement {
    HWND window;
    RECT rect;
};

// floatPosition is in screen coordinates, while child rectangles are relative to the frame's
// client area, hence the conversion. The length is at least 1, so a toolbar without buttons still
// gets a rectangle of some width.
RECT FloatingRect(const Window& toolbar, const Window& frame) {
    POINT origin = toolbar.toolbar->floatPosition;
    ScreenToClient(frame.handle, &origin);
    int length = std::max(ToolbarLength(toolbar), 1);
    int thickness = BarThickness(toolbar);
    return RECT{origin.x, origin.y, origin.x + length, origin.y + thickness};
}

// Where each bar and the client window go, in the order they are placed.
std::vector<Placement> ComputeLayout(const Window& frame) {
    std::vector<Placement> placements;
    // The space still free; each placed bar cuts its strip off. In a 640x480 frame a 20-pixel
    // status bar takes rows 460 to 480, a 28-pixel top toolbar rows 0 to 28, and the client window
    // gets rows 28 to 460.
    RECT area{0, 0, frame.Width(), frame.Height()};
    std::vector<const Window*> bars;
    for (HWND child : frame.children) {
        const Window* window = LookupWindow(child);
        if (window != nullptr && IsBarWindow(*window) && !window->destroying) {
            bars.push_back(window);
        }
    }
    for (const Window* bar : bars) {
        if (bar->statusBar && IsShown(*bar)) {
            // The height is limited to what is left, so area.bottom cannot pass area.top in a very
            // small frame. Further status bars stack upwards.
            int height = std::min<int>(BarThickness(*bar), std::max<int>(area.bottom - area.top, 0));
            placements.push_back(
                {bar->handle, RECT{area.left, area.bottom - height, area.right, area.bottom}});
            area.bottom -= height;
        }
    }
    // The order decides the corners: top and bottom bars span the full width, left and right bars
    // fit between them. Bars on the same edge follow the order of frame.children, the first lying
    // outermost.
    for (UINT edge : {DOCK_TOP, DOCK_BOTTOM, DOCK_LEFT, DOCK_RIGHT}) {
        for (const Window* bar : bars) {
            if (!bar->toolbar || !IsShown(*bar) || bar->toolbar->dockState != edge) {
                continue;
            }
            int thickness = BarThickness(*bar);
            // Starts as the whole free area; the branch then moves one side only. Without the
            // limits a bar thicker than the free space would turn the area inside out; with them
            // it gets what remains, possibly nothing.
            RECT rect = area;
            if (edge == DOCK_TOP) {
                rect.bottom = std::min<LONG>(area.top + thickness, area.bottom);
                area.top = rect.bottom;
            } else if (edge == DOCK_BOTTOM) {
                rect.top = std::max<LONG>(area.bottom - thickness, area.top);
                area.bottom = rect.top;
            } else if (edge == DOCK_LEFT) {
                rect.right = std::min<LONG>(area.left + thickness, area.right);
                area.left = rect.right;
            } else {
                rect.left = std::max<LONG>(area.right - thickness, area.left);
                area.right = rect.left;
            }
            placements.push_back({bar->handle, rect});
        }
    }
    // Floating bars leave the area untouched, and their visibility is not tested, so a hidden one
    // still gets its rectangle.
    for (const Window* bar : bars) {
        if (bar->toolbar && bar->toolbar->dockState == DOCK_FLOAT) {
            placements.push_back({bar->handle, FloatingRect(*bar, frame)});
        }
    }
    // Must come last, when every docked bar has taken its share of the area.
    if (LookupWindow(frame.frameClient) != nullptr) {
        placements.push_back({frame.frameClient, area});
    }
    return placements;
}

// Looks the frame up afresh, because a handler run in an earlier round may have destroyed it. The
// whole layout is computed before the first rectangle is applied, so changes made by handlers
// cannot disturb the loop.
void LayoutOnce(HWND frame) {
    Window* window = LookupWindow(frame);
    if (window == nullptr || window->destroying) {
        return;
    }
    for (const Placement& placement : ComputeLayout(*window)) {
        ApplyWindowRect(placement.window, placement.rect, false);
    }
}

} // namespace

bool win32::IsBarWindow(const Window& window) {
    return window.IsChild() && (window.toolbar != nullptr || window.statusBar != nullptr);
}

int win32::BarThickness(const Window& bar) {
    if (bar.statusBar) {
        return bar.statusBar->minHeight;
    }
    if (bar.toolbar) {
        UINT dock = bar.toolbar->dockState;
        // A bar on a side edge runs vertically, so its thickness comes from the button width; top,
        // bottom and floating bars use the button height.
        bool vertical = dock == DOCK_LEFT || dock == DOCK_RIGHT;
        return (vertical ? bar.toolbar->buttonSize.cx : bar.toolbar->buttonSize.cy) + ToolbarMarginPx;
    }
    return 0;
}

void win32::LayoutFrameIfNeeded(HWND frame) {
    Window* window = LookupWindow(frame);
    if (window == nullptr || window->IsChild() || window->destroying || !window->created) {
        return;
    }
    if (GetHost().LaysOutFrame(frame)) {
        return;
    }
    // A nested request for the same frame is only noted; the outer call picks it up after its
    // current round. Laying out here would recurse through the size handlers.
    if (s_layingOut.count(frame) != 0) {
        s_layoutAgain.insert(frame);
        return;
    }
    s_layingOut.insert(frame);
    // A handler reacting to its new size may change the bars again; settle within a few rounds.
    for (int round = 0; round < 4; ++round) {
        // Cleared before the round, so that a mark found afterwards can only come from a request
        // made during it.
        s_layoutAgain.erase(frame);
        LayoutOnce(frame);
        if (s_layoutAgain.count(frame) == 0) {
            break;
        }
    }
    // Both marks go even if the fourth round left a request open; a remaining entry in s_layingOut
    // would block every later layout of this frame.
    s_layingOut.erase(frame);
    s_layoutAgain.erase(frame);
}

BOOL SetFrameClientWindow(HWND frame, HWND client) {
    Window* window = FindWindowData(frame);
    if (window == nullptr || window->IsChild()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (client != nullptr) {
        Window* clientWindow = FindWindowData(client);
        // The client must be a direct child, since its rectangle is computed in the frame's client
        // coordinates. NULL is accepted and leaves the remaining area empty.
        if (clientWindow == nullptr || clientWindow->parent != frame || !clientWindow->IsChild()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    window->frameClient = client;
    // Sent before the layout call, which returns early when the host arranges the frame itself;
    // such a host learns of the new client from this notice.
    NotifyHost(frame, WindowChange::Layout);
    LayoutFrameIfNeeded(frame);
    return TRUE;
}

HWND GetFrameClientWindow(HWND frame) {
    Window* window = FindWindowData(frame);
    return window == nullptr ? nullptr : window->frameClient;
}

BOOL RecalcFrameLayout(HWND frame) {
    Window* window = FindWindowData(frame);
    if (window == nullptr || window->IsChild()) {
        return FALSE;
    }
    // TRUE tells that the handle was a top-level window, not that bars moved: the call may skip
    // the layout or leave it to one already running.
    LayoutFrameIfNeeded(frame);
    return TRUE;
}

BOOL SetToolbarDocking(HWND toolbar, UINT allowed) {
    Window* window = ToolbarWindow(toolbar);
    if (window == nullptr || (allowed & ~(DOCK_ANY | DOCK_FLOAT)) != 0) {
        return FALSE;
    }
    // Changes only what is permitted from now on; the bar stays where it is and no layout follows.
    window->toolbar->allowedDocking = allowed;
    NotifyHost(toolbar, WindowChange::Docking);
    return TRUE;
}

BOOL DockToolbar(HWND toolbar, UINT edge) {
    Window* window = ToolbarWindow(toolbar);
    if (window == nullptr || !IsEdge(edge)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Stored before the notices, so a host reading the state back sees the new edge. The floating
    // position is kept.
    window->toolbar->dockState = edge;
    NotifyHost(toolbar, WindowChange::Docking);
    NotifyHost(toolbar, WindowChange::Toolbar);
    LayoutFrameIfNeeded(window->parent);
    return TRUE;
}

BOOL FloatToolbar(HWND toolbar, POINT screenPosition) {
    Window* window = ToolbarWindow(toolbar);
    if (window == nullptr) {
        return FALSE;
    }
    window->toolbar->dockState = DOCK_FLOAT;
    window->toolbar->floatPosition = screenPosition;
    NotifyHost(toolbar, WindowChange::Docking);
    LayoutFrameIfNeeded(window->parent);
    return TRUE;
}

UINT GetToolbarDockState(HWND toolbar, POINT* floatPosition) {
    Window* window = LookupWindow(toolbar);
    if (window == nullptr || !window->toolbar) {
        return 0;
    }
    // Written only for a floating bar. For a docked one the caller's variable keeps its old value,
    // so the returned state must be checked first.
    if (floatPosition != nullptr && window->toolbar->dockState == DOCK_FLOAT) {
        *floatPosition = window->toolbar->floatPosition;
    }
    return window->toolbar->dockState;
}
