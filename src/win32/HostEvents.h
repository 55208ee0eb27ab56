// What a host tells the window system (the user resized, pressed, hovered, chose, closed) and what it
// reads back to show windows, menus and controls. Only hosts and their tests include this.
#pragma once

#include "win32/Host.h"

#include <string>
#include <vector>

// --- Events --------------------------------------------------------------------------------------

// The window's client area now has this size (the user resized it, or the host laid it out): sends
// WM_SIZE if it changed and lays a frame out again.
void HostSetClientSize(HWND hWnd, int widthPx, int heightPx);
// The user moved a top-level window, or the host placed a child window of a frame it lays out (x, y in
// the parent's client area): WM_MOVE.
void HostSetWindowPosition(HWND hWnd, int x, int y);
// From the host's own paint event of a window it paints: the exposed rectangle (NULL: all) becomes
// invalid and WM_PAINT is sent at once.
void HostPaintWindow(HWND hWnd, const RECT* exposed);
// Screens came or went, a mode or the display's availability changed: display-change listeners run and
// top-level windows get WM_DISPLAYCHANGE.
void HostDisplayChanged();
// A key went down or up: WM_KEYDOWN/WM_KEYUP (WM_SYSKEYDOWN/WM_SYSKEYUP while Alt is down, and for F10
// and Alt itself) are posted to the focus window, else to the active window. Nothing if that window (or
// its top-level window) is disabled.
void HostKeyEvent(UINT virtualKey, BOOL down);
// The close box: posts WM_SYSCOMMAND SC_CLOSE (the default turns it into WM_CLOSE).
void HostCloseWindow(HWND hWnd);
// The user activated a top-level window; a disabled one stays inactive.
void HostActivateWindow(HWND hWnd);

// Menus of the menu bar of owner. Entering sends WM_ENTERMENULOOP and WM_INITMENU; opening a popup
// sends WM_INITMENUPOPUP (read the items afterwards); hovering sends WM_MENUSELECT for the item at that
// position of menu; leaving sends the closing WM_MENUSELECT and WM_EXITMENULOOP. Choosing posts
// WM_COMMAND for an enabled command item and returns TRUE; FALSE (and nothing sent) for a grayed,
// disabled, separator or popup item. The menus count as closed after a choice.
void HostEnterMenu(HWND owner);
void HostOpenPopup(HWND owner, HMENU popup, UINT positionInParent);
void HostHoverMenuItem(HWND owner, HMENU menu, UINT position);
void HostExitMenu(HWND owner);
BOOL HostChooseMenuItem(HWND owner, HMENU menu, UINT position);

// Toolbars: the pointer is over button index (-1: over no button), a click on button index, the tooltip
// of a button (FALSE: none), the user docked (edge) or floated (DOCK_FLOAT at position) the bar.
void HostToolbarHover(HWND toolbar, int index);
BOOL HostToolbarClick(HWND toolbar, int index);
BOOL HostToolbarTooltip(HWND toolbar, int index, std::string* text);
void HostToolbarDocked(HWND toolbar, UINT edgeOrFloat, POINT floatPosition);
// A push button or check box was clicked (BM_CLICK).
void HostButtonClick(HWND button);

// Milliseconds until the nearest timer is due (0: one is due now), Host::InfiniteWait if none runs.
DWORD HostMillisecondsToNextTimer();

// --- State for showing --------------------------------------------------------------------------

struct HostMenuItem {
    UINT flags = 0; // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
    UINT id = 0;
    HMENU popup = nullptr;
    std::string text; // with '&' and '\t' as given
};
std::vector<HostMenuItem> HostGetMenuItems(HMENU menu);

struct HostImage {
    int widthPx = 0;
    int heightPx = 0;
    std::vector<DWORD> pixels; // 0xAARRGGBB, top row first
};
BOOL HostGetIcon(HICON icon, HostImage* image);

struct HostToolbar {
    SIZE buttonSize{};
    SIZE bitmapSize{};
    HostImage images; // all images side by side, bitmapSize each
    std::vector<TBBUTTON> buttons;
    int hotIndex = -1;
    UINT allowedDocking = 0; // DOCK_xxx bits
    UINT dockState = 0;      // DOCK_LEFT..DOCK_BOTTOM or DOCK_FLOAT
    POINT floatPosition{};
    DWORD controlStyle = 0; // TBSTYLE_xxx / CCS_xxx bits of the window style
};
BOOL HostGetToolbar(HWND toolbar, HostToolbar* state);

struct HostStatusBar {
    std::vector<int> rightEdges; // -1: to the right border
    std::vector<std::string> texts;
    std::vector<UINT> textTypes; // SBT_xxx
};
BOOL HostGetStatusBar(HWND statusBar, HostStatusBar* state);

// The window's text as stored (caption, control text), read without sending WM_GETTEXT, so a host may
// ask while the core is notifying it. Set before WindowCreated. Empty for a bad handle.
std::string HostGetWindowText(HWND hWnd);

// The cursor shown now (IDC_xxx number).
WORD HostGetCursorId();
// The icon a button or static control shows (SS_ICON), NULL if none.
HICON HostGetControlIcon(HWND control);
// TRUE while a modal loop runs for this dialog.
BOOL HostIsModalDialog(HWND dialog);
