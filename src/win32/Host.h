// The desktop under the window system: everything a real screen, keyboard, clock and file system give,
// behind one interface. The window system's core (windows, procedures, queue, timers, invalid areas,
// menus, accelerators, resources, controls, layout) calls it; a host never sends window messages on its
// own except through the entry points of win32/HostEvents.h. Hosts: headless (in memory) and Qt (real
// windows). A program's own code never sees this header: only its start-up, which does the platform
// loader's part (app/ProgramStart.cpp, an example's main), installs a host with it.
#pragma once

#include "win32/windows.h"

#include <string>

// What changed in a window, for hosts that show windows on a screen.
enum class WindowChange {
    Style,      // GWL_STYLE or GWL_EXSTYLE
    Visibility, // shown or hidden
    Enabled,    // enabled or disabled
    Text,       // caption or control text
    Geometry,   // position or size (the host may ignore sizes it produced itself)
    Menu,       // menu bar attached or detached, or its items changed
    Icon,       // WM_SETICON
    Toolbar,    // buttons, their states, the bitmap, the hot button
    StatusBar,  // panes or texts
    Docking,    // dock edge, floating position or allowed edges of a toolbar
    Layout,     // the frame's client window changed
    Focus,      // became the focus window
};

// How a window is presented, told to the host when it is created.
enum class WindowKind {
    TopLevel, // an overlapped or popup window without a dialog class
    Dialog,   // a dialog box ("#32770")
    Child,    // any other child window
    Toolbar,  // a TOOLBARCLASSNAME child
    StatusBar,
    Button,
    Static,
};

enum class FilePromptKind { Open, Save };

class Host {
public:
    virtual ~Host() = default;

    // Clock in milliseconds (wraps like the platform's tick count).
    virtual DWORD GetTickCount() = 0;
    // Blocks until an event may have arrived or timeoutMs passed (INFINITE_WAIT: no timeout). Events
    // reach the core through win32/HostEvents.h or PostMessage during the wait. FALSE when no event can
    // ever arrive (a headless host with nothing scripted): the core then ends its loops.
    static constexpr DWORD InfiniteWait = 0xFFFFFFFF;
    virtual BOOL WaitForEvents(DWORD timeoutMs) = 0;
    // A message was posted; a host blocked in WaitForEvents should return.
    virtual void WakeUp() {}

    // Window life. kind tells what to realize; the core has already stored the window.
    virtual void WindowCreated(HWND /*hWnd*/, WindowKind /*kind*/) {}
    // Called after WM_NCDESTROY; the handle is no longer valid for queries.
    virtual void WindowDestroyed(HWND /*hWnd*/) {}
    virtual void WindowChanged(HWND /*hWnd*/, WindowChange /*change*/) {}
    // Client size for a new top-level window created with CW_USEDEFAULT.
    virtual SIZE GetDefaultWindowSize() { return SIZE{640, 480}; }

    // Painting. FALSE: the core produces WM_PAINT from its message loop (headless). TRUE: the host shows
    // the window and calls HostPaintWindow from its own paint event after WindowInvalidated (Qt).
    virtual BOOL PaintsWindow(HWND /*hWnd*/) { return FALSE; }
    virtual void WindowInvalidated(HWND /*hWnd*/) {}
    // The extent of one line of text in the font the window shows its text in (hWnd NULL: the system
    // font). The default measures a fixed-pitch font of the default dialog base units.
    virtual SIZE MeasureText(HWND /*hWnd*/, const std::string& text) {
        return SIZE{6 * static_cast<LONG>(text.size()), 13};
    }
    // FillRect on a window's DC: a solid colour over a client rectangle (already clipped to the client
    // area).
    virtual void FillWindowRect(HWND /*hWnd*/, const RECT& /*rect*/, COLORREF /*color*/) {}

    // Frame layout. FALSE: the core places the bars and the client window itself. TRUE: the host does it
    // (a QMainWindow) and reports the sizes it gives through HostSetClientSize.
    virtual BOOL LaysOutFrame(HWND /*frame*/) { return FALSE; }

    // SetTimer started the timer (hWnd NULL: a thread timer) or restarted it with a new interval, as it
    // now runs (the core raises intervals below its minimum). The core keeps and fires timers itself.
    virtual void TimerStarted(HWND /*hWnd*/, UINT_PTR /*id*/, UINT /*elapseMs*/) {}

    // Input state. The lock state of VK_CAPITAL, VK_NUMLOCK or VK_SCROLL now.
    virtual BOOL IsKeyToggled(int virtualKey) = 0;
    // The cursor to show over the program's windows (IDC_ARROW, IDC_WAIT, ... as a number).
    virtual void CursorChanged(WORD /*cursorId*/) {}

    // Dialogs. Base units (width, height in pixels) of a dialog font; face NULL for the system font.
    virtual SIZE GetDialogBaseUnits(LPCSTR /*typeface*/, WORD /*pointSize*/) { return SIZE{6, 13}; }
    // A modal dialog's loop starts or ends (the core runs the loop; the host shows the dialog modally).
    virtual void ModalLoopStarted(HWND /*dialog*/) {}
    virtual void ModalLoopEnded(HWND /*dialog*/) {}
    // Shows a message box modally and returns the button chosen, 0 if it cannot be shown.
    virtual int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                               UINT type) = 0;
    // Asks for a file name. TRUE with the chosen path in *path; FALSE when cancelled.
    virtual BOOL PromptForFile(FilePromptKind kind, const OPENFILENAME& request, std::string* path) = 0;

    // Screens and presentation (see win32/surface.h).
    virtual UINT GetScreenCount() = 0;
    virtual BOOL GetScreenDisplayMode(UINT screen, DISPLAYMODEINFO* mode) = 0;
    virtual BOOL IsDisplayAvailable() = 0;
    virtual BOOL PresentFrame(HWND hWnd, const DWORD* pixels, UINT widthPx, UINT heightPx,
                              UINT pitchBytes) = 0;
    // What the window's client area shows now (see ReadWindowPixels), at the client size. The window system
    // has already checked the window and the arguments.
    virtual BOOL ReadShownPixels(HWND /*hWnd*/, DWORD* /*pixels*/, UINT /*widthPx*/, UINT /*heightPx*/,
                                 UINT /*pitchBytes*/) {
        return FALSE;
    }
    // The memory the window is shown from, while a presenter may draw there (see GetWindowPixels). The
    // window system has already checked that the window exists.
    virtual BOOL LendWindowPixels(HWND /*hWnd*/, WINDOWPIXELS* /*pixels*/) { return FALSE; }
    // What the presenter left in the memory the window lent last (see ReadLentWindowPixels). The window
    // system has already checked the window and the arguments.
    virtual BOOL ReadLentPixels(HWND /*hWnd*/, UINT_PTR /*version*/, DWORD* /*pixels*/, UINT /*widthPx*/,
                                UINT /*heightPx*/, UINT /*pitchBytes*/) {
        return FALSE;
    }
    // An OpenGL context for the window (NULL: for no window); NULL when the host has no OpenGL. The
    // window system has already checked that the window exists.
    virtual OpenGLSurface* CreateOpenGLSurface(HWND /*hWnd*/) { return nullptr; }
    // FALSE where the host's OpenGL windows are known not to show everywhere (see win32/surface.h).
    virtual BOOL OpenGLWindowsShowEverywhere() { return TRUE; }

    // The folder under which per-user settings live; empty: none (settings calls fail).
    virtual std::string GetSettingsFolder() = 0;
};

// Installs the host every window-system call goes to, for the rest of the process or until the next
// call. Installing a host (or NULL) first discards every window, menu, timer, queued message, window
// class, cursor and key state of the previous one without sending messages; registered resources stay.
// The host is not owned. With no host installed, a do-nothing host answers: no screens, a clock from
// the system, waits that report that nothing can arrive.
void SetWindowSystemHost(Host* host);
Host* GetWindowSystemHost();
