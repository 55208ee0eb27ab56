// The status-bar control: panes with right edges and texts.
#include "win32/WindowSystem.h"

#include <algorithm>
#include <cstring>

using namespace win32;

namespace {

// SetText takes the pane number from one byte, so 256 panes are as many as it can reach.
constexpr WPARAM MaximumPanes = 256;

// The low word is the length, capped at what it can hold, and the high word the type: five
// characters with type 0x0100 give 0x01000005.
LRESULT TextResult(const StatusPane& pane) {
    return MAKELONG(static_cast<WORD>(std::min<size_t>(pane.text.size(), 0xFFFF)),
                    static_cast<WORD>(pane.type));
}

LRESULT SetParts(HWND hWnd, StatusBarData& data, WPARAM count, const int* edges) {
    if (count == 0 || count > MaximumPanes || edges == nullptr) {
        return FALSE;
    }
    // Panes that remain keep their text and type; those beyond the new count are lost with theirs.
    data.panes.resize(count);
    for (size_t index = 0; index < count; ++index) {
        data.panes[index].rightEdge = edges[index];
    }
    NotifyHost(hWnd, WindowChange::StatusBar);
    return TRUE;
}

LRESULT SetText(HWND hWnd, StatusBarData& data, WPARAM wParam, LPCSTR text) {
    // The low byte is the pane and the next byte the type, which stays in its place: 0x0102 means
    // pane 2 with type 0x0100.
    size_t pane = wParam & 0xFF;
    if (pane >= data.panes.size()) {
        return FALSE;
    }
    std::string newText = text != nullptr ? text : "";
    UINT type = static_cast<UINT>(wParam & 0xFF00);
    // Setting the same text and type again succeeds without bothering the host.
    if (data.panes[pane].text != newText || data.panes[pane].type != type) {
        data.panes[pane].text = std::move(newText);
        data.panes[pane].type = type;
        NotifyHost(hWnd, WindowChange::StatusBar);
    }
    return TRUE;
}

LRESULT GetPaneRect(const Window& window, const StatusBarData& data, WPARAM pane, RECT* rect) {
    if (pane >= data.panes.size() || rect == nullptr) {
        return FALSE;
    }
    // A pane starts where the one before it ends, and a negative edge stands for the window's
    // right side. With edges 100 and -1 in a window 300 wide, pane 1 runs from 100 to 300.
    int left = pane == 0 ? 0 : data.panes[pane - 1].rightEdge;
    int right = data.panes[pane].rightEdge;
    // The pane before already reaches the window's right side, so this one starts there.
    if (left < 0) {
        left = window.Width();
    }
    if (right < 0) {
        right = window.Width();
    }
    *rect = RECT{left, 0, std::max(left, right), window.Height()};
    return TRUE;
}

} // namespace

LRESULT CALLBACK win32::StatusBarProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = LookupWindow(hWnd);
    if (window == nullptr) {
        return 0;
    }
    // The pane data is created here; until then the other messages go to the default procedure.
    if (message == WM_NCCREATE) {
        window->statusBar = std::make_unique<StatusBarData>();
        return DefWindowProc(hWnd, message, wParam, lParam);
    }
    if (!window->statusBar) {
        return DefWindowProc(hWnd, message, wParam, lParam);
    }
    StatusBarData& data = *window->statusBar;
    switch (message) {
    case SB_SETPARTS:
        return SetParts(hWnd, data, wParam, reinterpret_cast<const int*>(lParam));
    case SB_GETPARTS: {
        // At most wParam edges are written, yet the full pane count is returned, so a null array
        // serves to ask for the count.
        auto edges = reinterpret_cast<int*>(lParam);
        for (size_t index = 0; edges != nullptr && index < std::min<size_t>(wParam, data.panes.size());
             ++index) {
            edges[index] = data.panes[index].rightEdge;
        }
        return static_cast<LRESULT>(data.panes.size());
    }
    case SB_SETTEXT:
        return SetText(hWnd, data, wParam, reinterpret_cast<LPCSTR>(lParam));
    case WM_SETTEXT:
        // Window text goes to pane 0 with type 0. A bar without panes refuses it, which is
        // ignored, and the default procedure gets the message either way.
        SetText(hWnd, data, 0, reinterpret_cast<LPCSTR>(lParam));
        return DefWindowProc(hWnd, message, wParam, lParam);
    case SB_GETTEXT:
        if (wParam >= data.panes.size()) {
            return 0;
        }
        // Without a buffer the caller still gets the length and type.
        if (lParam != 0) {
            std::strcpy(reinterpret_cast<LPSTR>(lParam), data.panes[wParam].text.c_str());
        }
        return TextResult(data.panes[wParam]);
    case SB_GETTEXTLENGTH:
        return wParam < data.panes.size() ? TextResult(data.panes[wParam]) : 0;
    case SB_SETMINHEIGHT:
        data.minHeight = std::max(static_cast<int>(wParam), 1);
        // The bar's height bears on how the frame places its children, so the frame is asked to
        // lay them out again.
        LayoutFrameIfNeeded(window->parent);
        return 0;
    case SB_GETRECT:
        return GetPaneRect(*window, data, wParam, reinterpret_cast<RECT*>(lParam));
    default:
        return DefWindowProc(hWnd, message, wParam, lParam);
    }
}

BOOL HostGetStatusBar(HWND statusBar, HostStatusBar* state) {
    Window* window = LookupWindow(statusBar);
    if (window == nullptr || !window->statusBar || state == nullptr) {
        return FALSE;
    }
    // The three lists are cleared so that a reused state holds only this bar's panes; the same
    // index in each describes one pane.
    state->rightEdges.clear();
    state->texts.clear();
    state->textTypes.clear();
    for (const StatusPane& pane : window->statusBar->panes) {
        state->rightEdges.push_back(pane.rightEdge);
        state->texts.push_back(pane.text);
        state->textTypes.push_back(pane.type);
    }
    return TRUE;
}
