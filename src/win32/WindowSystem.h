// The window system's state: every object behind a handle, the queue, the timer table and the installed
// host. Internal to src/win32/: programs and hosts use windows.h, Host.h and HostEvents.h.
#pragma once

#include "win32/Host.h"
#include "win32/HostEvents.h"

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace win32 {

// The atoms by which a dialog template names the predefined control classes.
constexpr ATOM ButtonClassAtom = 0x0080;
constexpr ATOM StaticClassAtom = 0x0082;

struct WindowClass {
    std::string name;
    std::string menuName; // empty if lpszMenuName was NULL or a number
    WNDCLASS info{};      // lpszClassName / lpszMenuName point into this structure's strings
    ATOM atom = 0;
};

struct ToolbarData {
    SIZE buttonSize{24, 22};
    SIZE bitmapSize{16, 15};
    bool buttonSizeSet = false;
    std::vector<TBBUTTON> buttons;
    int imageCount = 0;
    int imageStripWidth = 0; // images laid side by side in one strip of bitmapSize.cy rows
    std::vector<DWORD> imagePixels;
    int hotIndex = -1;
    UINT allowedDocking = DOCK_ANY | DOCK_FLOAT;
    UINT dockState = DOCK_TOP;
    POINT floatPosition{};
};

struct StatusPane {
    int rightEdge = -1;
    std::string text;
    UINT type = 0;
};

struct StatusBarData {
    std::vector<StatusPane> panes{StatusPane{}};
    int minHeight = 20;
};

struct DialogData {
    bool ended = false;
    INT_PTR result = 0;
    bool modal = false;
    int defaultId = IDOK;
};

struct ControlData {
    UINT check = BST_UNCHECKED;
    HICON icon = nullptr;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> windowClass;
    WindowKind kind = WindowKind::Child;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT_PTR id = 0;
    HWND parent = nullptr; // children only
    HWND owner = nullptr;  // top-level windows only
    std::vector<HWND> children;
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    std::vector<BYTE> extraBytes;
    std::string text;
    RECT rect{}; // in the parent's client coordinates (screen for top-level windows)
    HMENU menu = nullptr;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;

    bool invalid = false;
    RECT invalidRect{};
    bool eraseNeeded = false;

    bool destroying = false;
    bool created = false; // WM_CREATE answered
    HWND frameClient = nullptr;

    std::unique_ptr<ToolbarData> toolbar;
    std::unique_ptr<StatusBarData> statusBar;
    std::unique_ptr<DialogData> dialog;
    std::unique_ptr<ControlData> control;

    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
    bool IsChild() const { return (style & WS_CHILD) != 0; }
};

struct Menu {
    struct Item {
        UINT flags = 0; // MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP
        UINT id = 0;
        HMENU popup = nullptr;
        std::string text;
    };
    bool isBar = false;
    std::vector<Item> items;
    HWND window = nullptr;  // the window whose menu bar this is
    HMENU parent = nullptr; // the menu holding this popup
};

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT elapseMs = 0;
    DWORD nextDue = 0;
    TIMERPROC procedure = nullptr;
    bool pending = false;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels; // 0xAARRGGBB, top row first
};

struct Brush {
    COLORREF color = 0;
    bool stock = false;
    bool hollow = false; // NULL_BRUSH: fills nothing
};

struct DeviceContext {
    HWND window = nullptr;
    bool painting = false;
    RECT paintRect{}; // what BeginPaint handed out, or the whole client area for GetDC
};

struct DisplayListener {
    DISPLAYCHANGEPROC procedure = nullptr;
    void* context = nullptr;
};

// Objects of the installed host's session; discarded when a host is installed.
struct Session {
    std::map<std::string, std::shared_ptr<WindowClass>> classes; // by lower-case name
    int nextClassAtom = 0;
    std::map<UINT_PTR, std::unique_ptr<Window>> windows; // handle order = creation order
    std::map<UINT_PTR, std::unique_ptr<Menu>> menus;
    std::map<UINT_PTR, std::vector<ACCEL>> acceleratorTables;
    std::map<UINT_PTR, std::unique_ptr<Image>> bitmaps;
    std::map<UINT_PTR, std::unique_ptr<Image>> icons;
    std::map<UINT_PTR, Brush> brushes;
    std::map<int, HBRUSH> sharedBrushes; // system-colour and stock brushes, made when first asked for
    std::map<UINT_PTR, DeviceContext> deviceContexts;
    std::map<UINT_PTR, WORD> cursors; // handle -> IDC number
    std::map<UINT_PTR, DisplayListener> displayListeners;

    std::deque<MSG> posted;
    bool quitPosted = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    UINT_PTR nextThreadTimerId = 1;

    HWND focus = nullptr;
    HWND active = nullptr;
    HCURSOR cursor = nullptr;
    std::array<bool, 256> keyDown{};      // as the loop removed key messages (GetKeyState)
    std::array<bool, 256> hostKeysDown{}; // as the host reported them (which key messages to post)
    HWND menuOwner = nullptr;             // menu mode of this window's menu bar
    int modalDepth = 0;
};

struct State {
    Host* host = nullptr;
    Session session;
    std::vector<RESOURCEENTRY> resources;     // in registration order; later entries hide earlier ones
    std::vector<const RESOURCEENTRY*> tables; // tables registered, so registering again changes nothing
    UINT_PTR nextHandle = 0x1000;
};

State& GetState();
Session& GetSession();
Host& GetHost();
UINT_PTR NewHandleValue();
void ResetSession();

template <typename Handle> UINT_PTR HandleValue(Handle handle) {
    return reinterpret_cast<UINT_PTR>(handle);
}
template <typename Handle> Handle MakeHandle(UINT_PTR value) {
    return reinterpret_cast<Handle>(value);
}

// NULL (and ERROR_INVALID_WINDOW_HANDLE set) for a handle that names no live window.
Window* FindWindowData(HWND hWnd);
// The same without touching the last error (for queries that may meet dead handles).
Window* LookupWindow(HWND hWnd);
Menu* FindMenuData(HMENU menu);
Image* FindBitmapData(HBITMAP bitmap);
Image* FindIconData(HICON icon);

HWND GetTopLevel(HWND hWnd);
std::string ToLower(std::string text);
void CopyText(const std::string& text, LPSTR buffer, int maxCount); // truncating, always terminated
bool IsSameResourceName(LPCSTR a, LPCSTR b);
std::string ResourceNameText(LPCSTR name); // "#128" or the lower-case name

// Resources (Resources.cpp). A resource's data and size, as FindResource, LoadResource, LockResource and
// SizeofResource give them; data NULL (and the last error set) when there is no such resource.
struct ResourceData {
    const void* data = nullptr;
    DWORD sizeBytes = 0;
};
ResourceData FindResourceData(HINSTANCE instance, LPCSTR name, LPCSTR type);
// The same as an array of whole entries (a partial entry at the end does not count).
template <typename Entry>
std::span<const Entry> FindResourceEntries(HINSTANCE instance, LPCSTR name, LPCSTR type) {
    ResourceData resource = FindResourceData(instance, name, type);
    return {static_cast<const Entry*>(resource.data), resource.sizeBytes / sizeof(Entry)};
}

// The last error of GetClassLongPtr, GetWindowLongPtr and SetWindowLongPtr for an index they do not know.
constexpr DWORD ErrorInvalidIndex = 1413;

// Window classes (WindowClasses.cpp). NULL for a name or atom no class has.
std::shared_ptr<WindowClass> FindClass(LPCSTR className);
// Window geometry (WindowGeometry.cpp). Moves or resizes a window as SetWindowPos does: WM_SIZE/WM_MOVE,
// invalid areas, the host told (unless the host itself reported the change), a frame laid out again.
void ApplyWindowRect(HWND hWnd, const RECT& rect, bool fromHost);
// Focus (WindowFocus.cpp). Takes the focus, with WM_KILLFOCUS, from the window or the descendant that has
// it: for a window being hidden, disabled or destroyed.
void ClearFocusInside(HWND hWnd);

// Painting helpers shared between modules.
void InvalidateWhole(Window& window, bool erase);
void NotifyHost(HWND hWnd, WindowChange change);

// Frame layout (FrameLayout.cpp).
void LayoutFrameIfNeeded(HWND frame);
bool IsBarWindow(const Window& window);

// Controls (Controls.cpp, Toolbar.cpp, StatusBar.cpp, Dialogs.cpp).
void RegisterPredefinedClasses();
LRESULT CALLBACK ToolbarProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StatusBarProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ButtonProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StaticProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DialogProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
extern const char* const DialogClassName;
// Toolbar behaviour the host drives (Toolbar.cpp). index -1: no button.
void ToolbarSetHot(HWND toolbar, int index);
BOOL ToolbarClick(HWND toolbar, int index);
BOOL ToolbarTooltip(HWND toolbar, int index, std::string* text);
// Thickness of a bar across its edge, and a toolbar's length along it (FrameLayout.cpp uses both).
int BarThickness(const Window& bar);
int ToolbarLength(const Window& toolbar);

// Timers (Timers.cpp).
void KillTimersOf(HWND hWnd);
void PostDueTimers();
DWORD MillisecondsToNextTimer(); // Host::InfiniteWait if no timer runs

// Keyboard (Keyboard.cpp): follows WM_KEYDOWN/WM_KEYUP as they are removed from the queue.
void TrackKeyState(const MSG& msg);

// Images (Images.cpp).
bool DecodeDib(const BYTE* data, size_t size, Image* image);
bool DecodeIconGroup(const BYTE* data, size_t size, int wantWidth, int wantHeight, Image* image);
HBITMAP AddBitmap(Image image);
HICON AddIcon(Image image);

// Menus (Menus.cpp).
void DestroyMenuTree(HMENU menu);
bool FindMenuCommand(HMENU menu, UINT id, HMENU* holder, int* position);

// Display listeners (Presentation.cpp).
void RunDisplayChangeListeners();

} // namespace win32
