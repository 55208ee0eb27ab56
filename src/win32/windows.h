// The window system's programming interface: windows and their procedures, the message queue and loop,
// timers, painting, menus, accelerators, resources, controls, dialogs, cursors, key states and per-user
// settings. The one header the layers above include. Names, structures and constant values are the
// platform's; where the platform leaves something to its framework (frame layout, docking, settings
// files) this system's own additions are marked as such.
//
// Everything runs on one user-interface thread. Strings are UTF-8 (char).
#pragma once

#include "win32/windef.h"
#include "win32/surface.h"

#define CALLBACK
#define WINAPI

// ---------------------------------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------------------------------

#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_INVALID_CURSOR_HANDLE 1402L
#define ERROR_INVALID_ACCEL_HANDLE 1403L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_NO_SYSTEM_RESOURCES 1450L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

// The code of the last failing call of this thread; calls that succeed leave it alone.
DWORD GetLastError();
void SetLastError(DWORD errorCode);

// ---------------------------------------------------------------------------------------------------
// Resource names and module handles
// ---------------------------------------------------------------------------------------------------

#define MAKEINTRESOURCE(i) ((LPSTR)(ULONG_PTR)((WORD)(i)))
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)

// The program is one module; every HINSTANCE names it. NULL is accepted wherever a module is asked for.
HMODULE GetModuleHandle(LPCSTR moduleName);

// ---------------------------------------------------------------------------------------------------
// Window messages
// ---------------------------------------------------------------------------------------------------

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_SETCURSOR 0x0020
#define WM_CANCELMODE 0x001F
#define WM_NOTIFY 0x004E
#define WM_DISPLAYCHANGE 0x007E
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYFIRST 0x0100
#define WM_KEYLAST 0x0109
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_ENTERIDLE 0x0121
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSELAST 0x020E
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_USER 0x0400
#define WM_APP 0x8000

// WM_SIZE types (wParam); lParam is MAKELPARAM(client width, client height).
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// WM_SETICON / WM_GETICON
#define ICON_SMALL 0
#define ICON_BIG 1

// WM_ACTIVATE
#define WA_INACTIVE 0
#define WA_ACTIVE 1

// System commands (WM_SYSCOMMAND wParam).
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130

// ---------------------------------------------------------------------------------------------------
// Windows, classes and styles
// ---------------------------------------------------------------------------------------------------

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW                                                                                  \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_OVERLAPPEDWINDOW (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020

#define CW_USEDEFAULT ((int)0x80000000)

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra; // bytes of per-window data reachable through Get/SetWindowLongPtr at offsets >= 0
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground; // a brush, or (HBRUSH)(COLOR_xxx + 1); NULL: WM_ERASEBKGND fills nothing
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
typedef WNDCLASS* LPWNDCLASS;

struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCT* LPCREATESTRUCT;

// 0 when a class of that name exists already (ERROR_CLASS_ALREADY_EXISTS) or the structure is incomplete.
ATOM RegisterClass(const WNDCLASS* windowClass);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, LPWNDCLASS windowClass);

#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)
ULONG_PTR GetClassLongPtr(HWND hWnd, int index);

// Sends WM_NCCREATE then WM_CREATE with a CREATESTRUCT; a FALSE answer to the first or -1 to the second
// destroys the window again (WM_DESTROY, WM_NCDESTROY) and returns NULL. hMenu is the menu of a top-level
// window or the id of a child. A WS_VISIBLE window is shown (and due for painting) after WM_CREATE.
// A child with no size of its own (cx, cy 0 or CW_USEDEFAULT) gets 0 by 0; a top-level window with
// CW_USEDEFAULT gets the host's default size. After WM_CREATE every window gets WM_SIZE (SIZE_RESTORED,
// its client size) and WM_MOVE, then later WM_SIZE whenever its client size changes.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);

// Sends WM_DESTROY to the window and then to its children (parents before children, each child's own
// children after it), then WM_NCDESTROY in the reverse order; owned windows (dialogs) go first. The
// handle is invalid afterwards. Destroying a window with a timer kills it; its pending messages are
// dropped.
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);

#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)

// Replacing GWLP_WNDPROC subclasses the window: the old procedure is returned, to be reached through
// CallWindowProc. Changing GWL_STYLE's WS_VISIBLE bit does not show or hide (use ShowWindow).
LONG_PTR GetWindowLongPtr(HWND hWnd, int index);
LONG_PTR SetWindowLongPtr(HWND hWnd, int index, LONG_PTR newValue);
LONG GetWindowLong(HWND hWnd, int index);

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

HWND GetParent(HWND hWnd); // the parent of a child, the owner of a popup/dialog, NULL otherwise
HWND GetWindow(HWND hWnd, UINT relation); // children in creation order
BOOL IsChild(HWND parent, HWND hWnd);     // TRUE for any descendant
HWND GetDlgItem(HWND parent, int id);     // direct child with that id (any window, not only dialogs)
int GetDlgCtrlID(HWND hWnd);

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// Returns whether the window was visible before. Showing sends WM_SHOWWINDOW and makes the whole client
// area due for painting (with an erase). Showing or hiding a bar of a frame lays the frame out again.
BOOL ShowWindow(HWND hWnd, int showCommand);
BOOL IsWindowVisible(HWND hWnd); // the window and all its ancestors are visible
BOOL IsIconic(HWND hWnd);

// Returns whether the window was disabled before. Sends WM_ENABLE on a change. A disabled window gets
// no keyboard or mouse input from the host.
BOOL EnableWindow(HWND hWnd, BOOL enable);
BOOL IsWindowEnabled(HWND hWnd);

HWND SetFocus(HWND hWnd); // WM_KILLFOCUS / WM_SETFOCUS; returns the previous focus window
HWND GetFocus();
HWND SetActiveWindow(HWND hWnd);
HWND GetActiveWindow();

BOOL SetWindowText(HWND hWnd, LPCSTR text); // through WM_SETTEXT
int GetWindowText(HWND hWnd, LPSTR buffer, int maxCount);
int GetWindowTextLength(HWND hWnd);

// Client coordinates start at 0,0. Window rectangles are in screen coordinates; the headless host draws
// no decorations, so there a window's rectangle is its client rectangle placed on the screen.
BOOL GetClientRect(HWND hWnd, LPRECT rect);
BOOL GetWindowRect(HWND hWnd, LPRECT rect);
BOOL ClientToScreen(HWND hWnd, POINT* point);
BOOL ScreenToClient(HWND hWnd, POINT* point);

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define HWND_TOP ((HWND)0)

// Position relative to the parent's client area (screen for top-level windows). A size change sends
// WM_SIZE with the new client size. Z order is not kept; insertAfter is ignored.
BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint);

// ---------------------------------------------------------------------------------------------------
// Messages and the message loop
// ---------------------------------------------------------------------------------------------------

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// Calls the window's procedure at once and returns its answer; 0 for a window that does not exist.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Queues the message (hWnd NULL: a message for the thread, delivered with msg.hwnd NULL). FALSE for a
// window that does not exist.
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Messages come in this order: posted messages; WM_QUIT once PostQuitMessage was called and no posted
// message is left; WM_PAINT for a visible window with an invalid area; WM_TIMER for a due timer. WM_PAINT
// and WM_TIMER are never queued: they are produced when asked for, so a window gets at most one WM_PAINT
// per invalidation and a timer at most one pending WM_TIMER however late it is fetched.
// hWnd filters by window (and its descendants), min/max by message number (both 0: all).
// GetMessage waits (through the host) until something arrives; it returns 0 for WM_QUIT, -1 for a bad
// window filter. When the host knows no event can ever come (the headless host with nothing scripted),
// it records that and WM_QUIT is posted, so loops end instead of hanging.
BOOL GetMessage(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax);
BOOL PeekMessage(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// WM_KEYDOWN of a character key queues WM_CHAR with the character (shift applied). TRUE if translated.
BOOL TranslateMessage(const MSG* msg);
// Calls the procedure of msg->hwnd; a WM_TIMER with a TIMERPROC in lParam calls that procedure instead.
LRESULT DispatchMessage(const MSG* msg);
LRESULT CallWindowProc(WNDPROC proc, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// The default behaviour: WM_NCCREATE answers TRUE; WM_CLOSE destroys the window; WM_ERASEBKGND fills
// the area to paint with the class brush and answers TRUE (0 when the class has no brush); WM_PAINT
// validates through BeginPaint/EndPaint; WM_SETTEXT/WM_GETTEXT/WM_GETTEXTLENGTH keep the window text;
// WM_SETICON/WM_GETICON keep the icons; WM_SYSCOMMAND SC_CLOSE sends WM_CLOSE; everything else answers 0.
LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------------------------------
// Timers and time
// ---------------------------------------------------------------------------------------------------

typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

// A window timer is identified by (window, id): setting an id that runs on that window replaces it
// (new interval, counted from now). Returns the id (for hWnd NULL a new id of its own, id ignored),
// 0 on failure (window does not exist, id 0 on a window, or the host refuses: ERROR_NO_SYSTEM_RESOURCES).
// Intervals below
// 10 ms count as 10 ms. Ticks arrive as WM_TIMER (wParam = id, lParam = the TIMERPROC) through the
// message loop; at most one is pending per timer.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR id, UINT elapseMs, TIMERPROC timerProc);
// Stops the timer and drops its pending tick. FALSE when no such timer runs.
BOOL KillTimer(HWND hWnd, UINT_PTR id);
// Milliseconds from the host's clock (the headless host's virtual clock).
DWORD GetTickCount();

// ---------------------------------------------------------------------------------------------------
// Painting and a small drawing interface
// ---------------------------------------------------------------------------------------------------

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | (((WORD)((BYTE)(g))) << 8) | (((DWORD)((BYTE)(b))) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase; // TRUE when the background still needs erasing (WM_ERASEBKGND answered 0)
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// The invalid area of a window is kept as one rectangle (the union of what was invalidated). rect NULL:
// the whole client area. erase TRUE asks for WM_ERASEBKGND before the next WM_PAINT; an erase once asked
// for stays asked for until the window is painted.
BOOL InvalidateRect(HWND hWnd, LPCRECT rect, BOOL erase);
BOOL ValidateRect(HWND hWnd, LPCRECT rect);
BOOL GetUpdateRect(HWND hWnd, LPRECT rect, BOOL erase); // TRUE when an invalid area exists
// Sends WM_PAINT at once when the window has an invalid area.
BOOL UpdateWindow(HWND hWnd);
// Sends WM_ERASEBKGND first when an erase was asked for, then validates the whole invalid area.
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* paint);
HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hdc);
HWND WindowFromDC(HDC hdc);
// Width and height of the first length characters of text (-1: up to the terminating zero) in the font
// the DC's window shows its text in (the screen's DC, GetDC(NULL): the system font). FALSE for a bad DC
// or a null text or size.
BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int length, LPSIZE size);

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5

HGDIOBJ GetStockObject(int object);
BOOL DeleteObject(HGDIOBJ object); // brushes and bitmaps
// Fills the rectangle (client coordinates of the DC's window) on the window's surface. A brush
// (HBRUSH)(COLOR_xxx + 1) stands for that system colour.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL IsRectEmpty(const RECT* rect);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b);
BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL PtInRect(const RECT* rect, POINT point);

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXSMICON 49
#define SM_CYSMICON 50
int GetSystemMetrics(int index);

// ---------------------------------------------------------------------------------------------------
// Keyboard
// ---------------------------------------------------------------------------------------------------

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
// Letters and digits are their upper-case ASCII codes ('A'..'Z', '0'..'9').

// High bit (0x8000): the key was down when the message being handled was fetched (the state follows the
// WM_KEYDOWN/WM_KEYUP messages as the loop removes them). Low bit (1): for VK_CAPITAL, VK_NUMLOCK and
// VK_SCROLL, the lock is on, as the host reports it now.
SHORT GetKeyState(int virtualKey);

// ---------------------------------------------------------------------------------------------------
// Cursors and icons
// ---------------------------------------------------------------------------------------------------

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)

// instance NULL: a system cursor (IDC_xxx). Cursors are shared; there is nothing to free.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR cursorName);
// Makes the host show the cursor over the program's windows; returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);

// An icon group registered as RT_GROUP_ICON (the bytes of an .ico file); the 32 by 32 image, or the
// largest one. instance NULL: a system icon (IDI_APPLICATION).
HICON LoadIcon(HINSTANCE instance, LPCSTR iconName);
BOOL DestroyIcon(HICON icon);

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define LR_DEFAULTCOLOR 0x0000
#define LR_DEFAULTSIZE 0x0040
#define LR_SHARED 0x8000
// IMAGE_ICON picks the image of the group closest to width by height (0: SM_CXICON/SM_CYICON);
// IMAGE_BITMAP loads like LoadBitmap. Returns an HICON or HBITMAP.
HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT flags);

struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};
// The colour image as a 32-bit bitmap with alpha (0: transparent); hbmMask is NULL. The caller deletes
// hbmColor.
BOOL GetIconInfo(HICON icon, ICONINFO* info);

// ---------------------------------------------------------------------------------------------------
// Bitmaps
// ---------------------------------------------------------------------------------------------------

#define BI_RGB 0L

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType; // 'BM'
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // positive: bottom-up rows
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits; // 32-bit 0xAARRGGBB pixels, top row first
};

// A bitmap registered as RT_BITMAP: a device-independent bitmap (BITMAPINFOHEADER, palette, rows; a
// leading BITMAPFILEHEADER is accepted too), uncompressed, 1, 4, 8, 24 or 32 bits a pixel. NULL for
// anything else (ERROR_INVALID_DATA). The caller deletes it with DeleteObject.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR bitmapName);
// Decodes the same format from memory.
HBITMAP CreateBitmapFromDib(const void* dib, DWORD sizeBytes);
// Only BITMAP for an HBITMAP: the size, 32 bits a pixel, and the decoded pixels.
int GetObject(HGDIOBJ object, int bufferSize, LPVOID buffer);

// ---------------------------------------------------------------------------------------------------
// Resources
// ---------------------------------------------------------------------------------------------------

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)
#define RT_TOOLBAR MAKEINTRESOURCE(241)

#define MAKELANGID(primary, sub) ((((WORD)(sub)) << 10) | (WORD)(primary))
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_ENGLISH_US 0x01

// One resource of the program: constant data the program registers at start-up. What data points at,
// by type (size is always the size in bytes of what data points at):
//   RT_STRING       an array of STRINGTABLEENTRY (any name; every table registered is searched)
//   RT_MENU         an array of MENUITEMTEMPLATE
//   RT_ACCELERATOR  an array of ACCEL
//   RT_TOOLBAR      16-bit words: version 1, button width, button height, count, then the command ids
//                   (0 a separator)
//   RT_BITMAP       a device-independent bitmap (see LoadBitmap)
//   RT_GROUP_ICON   the bytes of an .ico file
//   RT_DIALOG       one DLGTEMPLATE
//   RT_VERSION      one VERSIONINFO
// Types and names are MAKEINTRESOURCE numbers or strings (compared without regard to case).
struct RESOURCEENTRY {
    LPCSTR type;
    LPCSTR name;
    WORD language; // MAKELANGID(...); lookups take any language
    LPCVOID data;
    DWORD size;
};

// Adds the entries to the program's resources; they must stay valid (constant tables). A later entry of
// the same type and name hides an earlier one. Registering the same table again changes nothing.
BOOL RegisterResources(const RESOURCEENTRY* entries, UINT count);
// Forgets every registered resource (tests start from an empty set).
void UnregisterAllResources();

HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type); // NULL: ERROR_RESOURCE_NAME_NOT_FOUND
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL resourceData); // the registered data itself
DWORD SizeofResource(HMODULE module, HRSRC resource);

struct STRINGTABLEENTRY {
    UINT id;
    LPCSTR text;
};
// Copies the string (at most bufferMax - 1 characters and a terminating 0) and returns the number of
// characters copied; 0 when there is no such string. bufferMax 0: *(LPCSTR*)buffer receives a pointer
// to the string itself and its full length is returned.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);

// ---------------------------------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------------------------------

#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_UNHILITE 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_SYSMENU 0x00002000L
#define MF_HELP 0x00004000L
#define MF_MOUSESELECT 0x00008000L
#define MF_END 0x00000080L // templates only: the last item of its level

// One item of a menu template. Items follow each other; an MF_POPUP item is followed by its own items;
// MF_END marks the last item of a level. mtID is ignored for popups. A separator is MF_SEPARATOR, or an
// item with id 0 and an empty or NULL text. Text: '&' marks the mnemonic, '\t' precedes the shortcut.
struct MENUITEMTEMPLATE {
    WORD mtOption;
    WORD mtID;
    LPCSTR mtString;
};

HMENU CreateMenu();      // a menu bar
HMENU CreatePopupMenu(); // a drop-down menu
// Destroys the menu and its popups. Menus attached to a window are destroyed with the window.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// flags: MF_STRING/MF_SEPARATOR/MF_POPUP with MF_GRAYED/MF_DISABLED/MF_CHECKED; for MF_POPUP, idNewItem
// is the HMENU of the popup, which then belongs to this menu.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR newItem);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags); // destroys a popup it removes
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags); // leaves a popup it removes alive
// MF_BYCOMMAND searches popups too. Return the previous state, (DWORD)-1 when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
int GetMenuItemCount(HMENU menu);             // -1 for a bad handle
UINT GetMenuItemID(HMENU menu, int position); // (UINT)-1 for a popup or a bad position; 0 for a separator
HMENU GetSubMenu(HMENU menu, int position);
// The item's text with its '&' and '\t' as given; returns its length.
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int maxCount, UINT flags);
// MF_GRAYED/MF_DISABLED/MF_CHECKED/MF_SEPARATOR/MF_POPUP bits; for a popup the item count is in the
// high byte. (UINT)-1 when there is no such item.
UINT GetMenuState(HMENU menu, UINT id, UINT flags);

// The menu bar of a top-level window.
HMENU GetMenu(HWND hWnd);

HMENU LoadMenu(HINSTANCE instance, LPCSTR menuName);
HMENU LoadMenuIndirect(const MENUITEMTEMPLATE* items, UINT count);

// What a window hears about its menu bar (the host opens, hovers and chooses; headless tests do the same
// through the headless host):
//  - WM_INITMENU (wParam = menu bar) when menu mode starts;
//  - WM_INITMENUPOPUP (wParam = popup, LOWORD(lParam) = its position in the parent, HIWORD = 0) before
//    a popup opens, so its items can be updated;
//  - WM_MENUSELECT (wParam = MAKEWPARAM(id or position of a popup, flags), lParam = the menu holding the
//    item) while an item is hovered; when the menus close, WM_MENUSELECT with
//    MAKEWPARAM(0, MENUSELECT_CLOSED) and lParam NULL;
//  - choosing an enabled item posts WM_COMMAND (wParam = MAKEWPARAM(id, 0), lParam 0); a grayed or
//    disabled item does nothing.
#define MENUSELECT_CLOSED 0xFFFF // the flags of the WM_MENUSELECT that says the menus closed

// ---------------------------------------------------------------------------------------------------
// Accelerators
// ---------------------------------------------------------------------------------------------------

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
typedef ACCEL* LPACCEL;

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR tableName);
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
int CopyAcceleratorTable(HACCEL table, LPACCEL entries, int count);

// A WM_KEYDOWN/WM_SYSKEYDOWN (FVIRTKEY entries: virtual key with exactly the given Shift, Ctrl and Alt
// state) or WM_CHAR (other entries: the character) matching an entry sends WM_COMMAND
// (wParam = MAKEWPARAM(cmd, 1), lParam 0) to hWnd and returns TRUE. When the command is an item of
// hWnd's menu bar, WM_INITMENU and WM_INITMENUPOPUP for its popup come first, and a grayed or disabled
// item then sends nothing (the key is still consumed: TRUE).
int TranslateAccelerator(HWND hWnd, HACCEL table, LPMSG msg);

// ---------------------------------------------------------------------------------------------------
// Notifications from controls
// ---------------------------------------------------------------------------------------------------

struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
typedef NMHDR* LPNMHDR;

// ---------------------------------------------------------------------------------------------------
// Toolbar control ("ToolbarWindow32")
// ---------------------------------------------------------------------------------------------------
//
// A row of buttons with images cut from one bitmap. Its owner is its parent (a frame). The toolbar:
//  - sends WM_COMMAND (wParam = MAKEWPARAM(command id, BN_CLICKED), lParam = toolbar) to its owner when
//    an enabled button is clicked;
//  - sends WM_NOTIFY TBN_HOTITEMCHANGE (NMTBHOTITEM) when the pointer moves onto an enabled button
//    (idNew = its command id, HICF_ENTERING if no button was hot) or off the buttons (idNew 0,
//    HICF_LEAVING); a frame turns these into status prompts. Disabled buttons and separators never
//    become hot;
//  - asks its owner for a button's tooltip with WM_NOTIFY TTN_NEEDTEXT (NMTTDISPINFO, idFrom = command
//    id): the owner fills szText, or points lpszText at a string, or at MAKEINTRESOURCE(string id) with
//    hinst set. No text: no tooltip.
// Docking and layout inside its frame: see "Frame layout" below.

#define TOOLBARCLASSNAME "ToolbarWindow32"

#define CCS_TOP 0x00000001L
#define CCS_NOMOVEY 0x00000002L
#define CCS_BOTTOM 0x00000003L
#define CCS_NORESIZE 0x00000004L
#define CCS_NOPARENTALIGN 0x00000008L
#define CCS_ADJUSTABLE 0x00000020L
#define CCS_NODIVIDER 0x00000040L
#define CCS_VERT 0x00000080L
#define CCS_LEFT (CCS_VERT | CCS_TOP)
#define CCS_RIGHT (CCS_VERT | CCS_BOTTOM)

#define TBSTYLE_BUTTON 0x0000
#define TBSTYLE_SEP 0x0001
#define TBSTYLE_CHECK 0x0002
#define TBSTYLE_GROUP 0x0004
#define TBSTYLE_CHECKGROUP (TBSTYLE_GROUP | TBSTYLE_CHECK)
#define TBSTYLE_TOOLTIPS 0x0100
#define TBSTYLE_WRAPABLE 0x0200
#define TBSTYLE_ALTDRAG 0x0400
#define TBSTYLE_FLAT 0x0800
#define TBSTYLE_LIST 0x1000

#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08
#define TBSTATE_INDETERMINATE 0x10
#define TBSTATE_WRAP 0x20

struct TBBUTTON {
    int iBitmap; // image index in the toolbar's bitmap; for a separator its width (0: default)
    int idCommand;
    BYTE fsState;
    BYTE fsStyle;
    BYTE bReserved[6];
    DWORD_PTR dwData;
    INT_PTR iString;
};
typedef TBBUTTON* LPTBBUTTON;
typedef const TBBUTTON* LPCTBBUTTON;

// hInst NULL: nID is an HBITMAP (the toolbar copies its pixels). Otherwise nID is the id of an RT_BITMAP
// resource. The bitmap holds images of the bitmap size (TB_SETBITMAPSIZE, default 16 by 15) side by side.
struct TBADDBITMAP {
    HINSTANCE hInst;
    UINT_PTR nID;
};

#define TB_ENABLEBUTTON (WM_USER + 1)     // wParam id, LOWORD(lParam) enable
#define TB_CHECKBUTTON (WM_USER + 2)      // wParam id, LOWORD(lParam) check
#define TB_PRESSBUTTON (WM_USER + 3)      // wParam id, LOWORD(lParam) press
#define TB_HIDEBUTTON (WM_USER + 4)       // wParam id, LOWORD(lParam) hide
#define TB_ISBUTTONENABLED (WM_USER + 9)  // wParam id
#define TB_ISBUTTONCHECKED (WM_USER + 10) // wParam id
#define TB_SETSTATE (WM_USER + 17)        // wParam id, LOWORD(lParam) TBSTATE_xxx
#define TB_GETSTATE (WM_USER + 18)        // wParam id; -1 if no such button
#define TB_ADDBITMAP (WM_USER + 19)       // wParam image count, lParam TBADDBITMAP*; index of first image
#define TB_ADDBUTTONS (WM_USER + 20)      // wParam count, lParam TBBUTTON array
#define TB_INSERTBUTTON (WM_USER + 21)    // wParam index, lParam TBBUTTON*
#define TB_DELETEBUTTON (WM_USER + 22)    // wParam index
#define TB_GETBUTTON (WM_USER + 23)       // wParam index, lParam TBBUTTON*
#define TB_BUTTONCOUNT (WM_USER + 24)
#define TB_COMMANDTOINDEX (WM_USER + 25) // wParam id; -1 if none
#define TB_GETITEMRECT (WM_USER + 29)    // wParam index, lParam RECT* (toolbar client coordinates)
#define TB_BUTTONSTRUCTSIZE (WM_USER + 30)
#define TB_SETBUTTONSIZE (WM_USER + 31) // lParam MAKELONG(width, height)
#define TB_SETBITMAPSIZE (WM_USER + 32) // lParam MAKELONG(width, height)
#define TB_AUTOSIZE (WM_USER + 33)
#define TB_SETSTYLE (WM_USER + 56)
#define TB_GETSTYLE (WM_USER + 57)
#define TB_GETBUTTONSIZE (WM_USER + 58) // MAKELONG(width, height)
#define TB_HITTEST (WM_USER + 69)       // lParam POINT* (client); index of the button, negative if none
#define TB_GETHOTITEM (WM_USER + 71)    // index of the hot button, -1 if none
#define TB_SETHOTITEM (WM_USER + 72)    // wParam index or -1; notifies like the pointer would

#define BN_CLICKED 0

#define TBN_FIRST (0U - 700U)
#define TBN_HOTITEMCHANGE (TBN_FIRST - 13)

#define HICF_OTHER 0x00000000
#define HICF_MOUSE 0x00000001
#define HICF_ENTERING 0x00000010
#define HICF_LEAVING 0x00000020

struct NMTBHOTITEM {
    NMHDR hdr;
    int idOld; // command id of the button that was hot, 0 if none
    int idNew; // command id of the button that is hot now, 0 if none
    DWORD dwFlags;
};

#define TTN_FIRST (0U - 520U)
#define TTN_GETDISPINFO (TTN_FIRST - 0)
#define TTN_NEEDTEXT TTN_GETDISPINFO

struct NMTTDISPINFO {
    NMHDR hdr;
    LPSTR lpszText;
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};
typedef NMTTDISPINFO TOOLTIPTEXT;

// ---------------------------------------------------------------------------------------------------
// Status-bar control ("msctls_statusbar32")
// ---------------------------------------------------------------------------------------------------
//
// Panes side by side along the bottom of its frame. SB_SETPARTS gives each pane's right edge in client
// coordinates, -1 for "to the right border". The owner sets the edges again when the bar's width
// changes (the bar gets WM_SIZE).

#define STATUSCLASSNAME "msctls_statusbar32"

#define SBARS_SIZEGRIP 0x0100

#define SB_SETTEXT (WM_USER + 1)       // LOBYTE(wParam) pane | SBT_xxx, lParam text
#define SB_GETTEXT (WM_USER + 2)       // wParam pane, lParam buffer; MAKELONG(length, SBT_xxx)
#define SB_GETTEXTLENGTH (WM_USER + 3) // wParam pane; MAKELONG(length, SBT_xxx)
#define SB_SETPARTS (WM_USER + 4)      // wParam count (at most 256), lParam int array of right edges
#define SB_GETPARTS (WM_USER + 6)      // wParam count, lParam int array (may be NULL); returns count
#define SB_SETMINHEIGHT (WM_USER + 8)
#define SB_GETRECT (WM_USER + 10) // wParam pane, lParam RECT*

#define SBT_NOBORDERS 0x0100
#define SBT_POPOUT 0x0200
#define SBT_RTLREADING 0x0400
#define SBT_OWNERDRAW 0x1000

// ---------------------------------------------------------------------------------------------------
// Frame layout and docking (this window system's own: the platform leaves it to the framework)
// ---------------------------------------------------------------------------------------------------
//
// A top-level window is laid out by the window system whenever its client size changes, a bar of it is
// shown, hidden, docked or floated, or its client window changes:
//  - its visible status bars (children of class STATUSCLASSNAME) take the bottom edge, full width;
//  - its visible docked toolbars (children of class TOOLBARCLASSNAME) take their edges, in creation
//    order: top and bottom toolbars span the full width, left and right ones the height left between;
//  - floating and hidden bars take no space;
//  - the client window set with SetFrameClientWindow gets the rest, and WM_SIZE with its new size.
// Bar thickness: a horizontal toolbar is its button height + 6 pixels high, a vertical one its button
// width + 6 pixels wide; a status bar is 20 pixels high (or its SB_SETMINHEIGHT).

#define DOCK_LEFT 0x0001
#define DOCK_TOP 0x0002
#define DOCK_RIGHT 0x0004
#define DOCK_BOTTOM 0x0008
#define DOCK_ANY (DOCK_LEFT | DOCK_TOP | DOCK_RIGHT | DOCK_BOTTOM)
#define DOCK_FLOAT 0x0010 // state: floating (also the "may float" bit for SetToolbarDocking)

// The child that fills what the bars leave of the frame's client area. NULL: none.
BOOL SetFrameClientWindow(HWND frame, HWND client);
HWND GetFrameClientWindow(HWND frame);
// Lays the frame out now (normally automatic).
BOOL RecalcFrameLayout(HWND frame);
// Which edges (DOCK_xxx bits) the user may drag the toolbar to, and DOCK_FLOAT if it may float. 0: fixed
// where it is, no gripper. New toolbars: DOCK_ANY | DOCK_FLOAT.
BOOL SetToolbarDocking(HWND toolbar, UINT allowed);
// Docks the toolbar at one edge (one DOCK_xxx edge bit) of its frame. A new toolbar is docked at the top
// (CCS_BOTTOM: bottom; CCS_LEFT/CCS_RIGHT: left/right).
BOOL DockToolbar(HWND toolbar, UINT edge);
// Floats the toolbar with its top-left corner at the screen position; it keeps its frame as parent.
BOOL FloatToolbar(HWND toolbar, POINT screenPosition);
// The edge (DOCK_LEFT..DOCK_BOTTOM) or DOCK_FLOAT (with the position in *floatPosition if not NULL); 0
// for a window that is not a toolbar.
UINT GetToolbarDockState(HWND toolbar, POINT* floatPosition);

// ---------------------------------------------------------------------------------------------------
// Static and button controls ("Static", "Button")
// ---------------------------------------------------------------------------------------------------

#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BITMAP 0x0000000EL
#define SS_NOPREFIX 0x00000080L
#define SS_TYPEMASK 0x0000001FL

#define STM_SETICON 0x0170
#define STM_GETICON 0x0171

#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_GROUPBOX 0x00000007L
#define BS_TYPEMASK 0x0000000FL

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_CLICK 0x00F5 // as if the user clicked: WM_COMMAND BN_CLICKED to the parent
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001

// ---------------------------------------------------------------------------------------------------
// Dialog boxes
// ---------------------------------------------------------------------------------------------------

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_3DLOOK 0x0004L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_CENTER 0x0800L

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

// Per-window data of a dialog (offsets for Get/SetWindowLongPtr).
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC (DWLP_MSGRESULT + (int)sizeof(LRESULT))
#define DWLP_USER (DWLP_DLGPROC + (int)sizeof(DLGPROC))
#define DLGWINDOWEXTRA (3 * (int)sizeof(LONG_PTR))

// One control of a dialog template, in dialog units. windowClass is "Button", "Static", a registered
// class, or MAKEINTRESOURCE(0x0080) (Button) / MAKEINTRESOURCE(0x0082) (Static). For SS_ICON, title is
// the icon's resource name (MAKEINTRESOURCE(id)).
struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id; // (WORD)-1 for controls nobody addresses
    LPCSTR windowClass;
    LPCSTR title;
};

// A dialog template: the dialog's own fields as in the platform's template, its font, and its controls.
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit; // number of items
    short x;
    short y;
    short cx;
    short cy;
    LPCSTR title;
    WORD pointSize; // DS_SETFONT
    LPCSTR typeface;
    const DLGITEMTEMPLATE* items;
};
typedef const DLGTEMPLATE* LPCDLGTEMPLATE;

// Creates the dialog (class "#32770", owned by owner) and its controls, sends WM_INITDIALOG (wParam = the
// control to focus, lParam = initParam) to the dialog procedure, and returns it (modeless, shown if
// WS_VISIBLE). The dialog procedure answers TRUE for a message it handled (the answer to the sender is
// then DWLP_MSGRESULT), FALSE to get the default behaviour: WM_CLOSE sends WM_COMMAND IDCANCEL.
HWND CreateDialogIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND owner,
                               DLGPROC dialogProc, LPARAM initParam);
// Modal: creates the dialog, disables the owner's top-level window, shows the dialog and runs a message
// loop (through IsDialogMessage) until EndDialog; then enables the owner again, destroys the dialog and
// returns EndDialog's result. -1 when the dialog cannot be created; WM_QUIT ends the loop too (result -1,
// WM_QUIT posted again).
INT_PTR DialogBoxIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND owner,
                               DLGPROC dialogProc, LPARAM initParam);
// Modal dialog from an RT_DIALOG resource.
INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc,
                       LPARAM initParam);
// Marks the dialog ended with that result; a modal loop returns at once after the current message.
BOOL EndDialog(HWND dialog, INT_PTR result);
// Handles a message meant for the dialog or its controls: Escape sends WM_COMMAND IDCANCEL, Enter
// WM_COMMAND with the default button's id (the BS_DEFPUSHBUTTON, else IDOK), both with BN_CLICKED and the
// button's handle (if it exists); everything else is dispatched. FALSE for other messages.
BOOL IsDialogMessage(HWND dialog, LPMSG msg);
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int maxCount);

// ---------------------------------------------------------------------------------------------------
// Message boxes and file prompts
// ---------------------------------------------------------------------------------------------------

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L

// Modal over the owner's top-level window (disabled meanwhile). Returns the button chosen (IDOK, ...),
// 0 when the box could not be shown.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000
#define OFN_ENABLESIZING 0x00800000

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter; // pairs of "description\0pattern;pattern\0", ended by an extra "\0"; may be NULL
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile; // in: initial file name (may be empty); out: the full path chosen
    DWORD nMaxFile;
    LPSTR lpstrFileTitle; // out (optional): the file name without its folder
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;    // out: offset of the file name in lpstrFile
    WORD nFileExtension; // out: offset of the extension (after the dot), 0 if none
    LPCSTR lpstrDefExt;  // appended (with a dot) to a chosen name without extension
    LPARAM lCustData;
    LPVOID lpfnHook;
    LPCSTR lpTemplateName;
};
typedef OPENFILENAME* LPOPENFILENAME;

#define FNERR_BUFFERTOOSMALL 0x3003
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_DIALOGFAILURE 0xFFFF

// TRUE with the chosen path in lpstrFile; FALSE when the user cancelled (CommDlgExtendedError 0) or on
// an error (CommDlgExtendedError says which).
BOOL GetOpenFileName(LPOPENFILENAME ofn);
BOOL GetSaveFileName(LPOPENFILENAME ofn);
DWORD CommDlgExtendedError();

// ---------------------------------------------------------------------------------------------------
// Version information
// ---------------------------------------------------------------------------------------------------

#define VS_FFI_SIGNATURE 0xFEEF04BDL
#define VS_FFI_STRUCVERSION 0x00010000L
#define VS_FFI_FILEFLAGSMASK 0x0000003FL
#define VOS__WINDOWS32 0x00000004L
#define VFT_APP 0x00000001L
#define VFT2_UNKNOWN 0x00000000L

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

struct VERSIONSTRING {
    LPCSTR key;
    LPCSTR value;
};

// A version block: the fixed part, one string table and one translation.
struct VERSIONINFO {
    VS_FIXEDFILEINFO fixed;
    LPCSTR stringTableKey; // language and code page in hexadecimal, e.g. "040904B0"
    const VERSIONSTRING* strings;
    UINT stringCount;
    WORD translation[2]; // language, code page
};

// subBlock "\\" gives the VS_FIXEDFILEINFO, "\\StringFileInfo\\<table key>\\<key>" a string,
// "\\VarFileInfo\\Translation" the two WORDs. block is a VERSIONINFO (from LockResource).
BOOL VerQueryValue(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length);

// ---------------------------------------------------------------------------------------------------
// Per-user settings (this window system's own form of the platform's per-user registry key)
// ---------------------------------------------------------------------------------------------------
//
// The platform keeps an application's settings under the registry key
// HKEY_CURRENT_USER\Software\<company key>\<application>\<section>. Here they live in one text file per
// application, <settings folder>/<company key>/<application>.ini, where the host gives the settings folder
// ($XDG_CONFIG_HOME, by default ~/.config; the headless host: a folder the test sets). The file is read
// once and kept in memory; a call reads it again only when the system says it changed (its inode, size
// or times). Every write that changes something replaces the file atomically (a temporary file created
// exclusively beside it, flushed to disk, renamed over it), so a crash leaves the old file or the new one;
// a symbolic link is written through and stays a link, and the file keeps its mode. A write reads the file
// afresh under a lock on its folder that every writer takes and applies its change to what it read, so
// the changes of other processes are kept; it also removes temporary files of writers that died before
// their rename, once they are a minute old. A line that does not parse is skipped (a UTF-8 byte-order mark
// at the start is no line); once the next write's new file is in place, the file as it was is kept beside
// it as <application>.ini.corrupt.
// A file that cannot be read, is too large or is not a regular file (a FIFO, a device) gives the
// defaults and never blocks; one that is not a regular file or is read-only is never replaced. The first
// write that fails is reported on standard error (one line with the path and the reason; without a
// settings folder, that there is none), later ones only through their results, until a write succeeds.
// Values hold any text, including newlines. Names of sections and entries are compared without regard to
// case. companyKey and application must be non-empty and may not contain '/' or be "." or "..".

// Copies the stored string (or defaultValue, NULL meaning "") into buffer: at most bufferSize - 1
// characters and a terminating 0. Returns the full length of the value, so a caller can size its buffer
// (buffer may be NULL with bufferSize 0).
DWORD GetSettingsString(LPCSTR companyKey, LPCSTR application, LPCSTR section, LPCSTR entry,
                        LPCSTR defaultValue, LPSTR buffer, DWORD bufferSize);
// value NULL deletes the entry; entry NULL deletes the whole section; a write that changes nothing
// leaves the file as it is. FALSE when the file cannot be written (GetLastError says why;
// GetSettingsError gives the path and the system's reason in words); the old file is then left as it was.
BOOL WriteSettingsString(LPCSTR companyKey, LPCSTR application, LPCSTR section, LPCSTR entry, LPCSTR value);
// The path of the settings file (whether it exists or not); returns its full length like
// GetSettingsString. 0 when the host gives no settings folder or the names are not allowed.
DWORD GetSettingsPath(LPCSTR companyKey, LPCSTR application, LPSTR buffer, DWORD bufferSize);
// The last settings failure of this thread in words ("cannot write '/path': No space left on device"),
// empty if none. Returns the full length.
DWORD GetSettingsError(LPSTR buffer, DWORD bufferSize);
