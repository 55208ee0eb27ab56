// The window system's host on the desktop: every window the core creates becomes a Qt widget, the core's
// message loop waits on Qt's event loop, and what the user does in the widgets goes back to the core
// through win32/HostEvents.h.
#pragma once

#include "win32/Host.h"
#include "win32/HostEvents.h"

#include <QElapsedTimer>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class HostedWindow;
class InputRouter;
class LockKeys;
class ScreenWatcher;
class QWidget;

class QtWindowHost : public QObject, public Host {
public:
    // Needs a QApplication that outlives the host.
    QtWindowHost();
    ~QtWindowHost() override;
    QtWindowHost(const QtWindowHost&) = delete;
    QtWindowHost& operator=(const QtWindowHost&) = delete;

    // --- Host ---
    DWORD GetTickCount() override;
    BOOL WaitForEvents(DWORD timeoutMs) override;
    void WakeUp() override;
    void WindowCreated(HWND hWnd, WindowKind kind) override;
    void WindowDestroyed(HWND hWnd) override;
    void WindowChanged(HWND hWnd, WindowChange change) override;
    SIZE GetDefaultWindowSize() override;
    BOOL PaintsWindow(HWND hWnd) override;
    void WindowInvalidated(HWND hWnd) override;
    void FillWindowRect(HWND hWnd, const RECT& rect, COLORREF color) override;
    SIZE MeasureText(HWND hWnd, const std::string& text) override;
    BOOL LaysOutFrame(HWND frame) override;
    BOOL IsKeyToggled(int virtualKey) override;
    void CursorChanged(WORD cursorId) override;
    SIZE GetDialogBaseUnits(LPCSTR typeface, WORD pointSize) override;
    void ModalLoopStarted(HWND dialog) override;
    void ModalLoopEnded(HWND dialog) override;
    int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
    BOOL PromptForFile(FilePromptKind kind, const OPENFILENAME& request, std::string* path) override;
    UINT GetScreenCount() override;
    BOOL GetScreenDisplayMode(UINT screen, DISPLAYMODEINFO* mode) override;
    BOOL IsDisplayAvailable() override;
    BOOL PresentFrame(HWND hWnd, const DWORD* pixels, UINT widthPx, UINT heightPx, UINT pitchBytes) override;
    BOOL LendWindowPixels(HWND hWnd, WINDOWPIXELS* pixels) override;
    BOOL ReadLentPixels(HWND hWnd, UINT_PTR version, DWORD* pixels, UINT widthPx, UINT heightPx,
                        UINT pitchBytes) override;
    BOOL ReadShownPixels(HWND hWnd, DWORD* pixels, UINT widthPx, UINT heightPx, UINT pitchBytes) override;
    // A view gets a native child window with a context of its own; no window, an offscreen context.
    OpenGLSurface* CreateOpenGLSurface(HWND hWnd) override;
    // Not on native Wayland, where a native OpenGL child window has been seen to stay blank.
    BOOL OpenGLWindowsShowEverywhere() override;
    std::string GetSettingsFolder() override;

    // --- For the widgets and for tests ---
    HostedWindow* Find(HWND hWnd) const;
    // Asks every top-level window that has no owner to close (WM_CLOSE, posted), as the platform's task
    // manager asks a program to end.
    void CloseTopLevelWindows();
    // The desktop's request to end the program (logout, a terminal closed, `kill`): the modal prompts and
    // dialogs open now are closed as if cancelled, and once the last of their loops has returned, the
    // top-level windows are asked to close. The code that opened a prompt thus carries on over windows
    // that still exist; nothing is closed under it.
    void RequestEnd();
    // TRUE while a top-level window without an owner is on the screen (a main window, not a prompt).
    bool ShowsATopLevelWindow() const;
    // The widget showing the window; null for a window this host did not realize.
    QWidget* WidgetOf(HWND hWnd) const;
    // The window a widget belongs to: the widget itself or its nearest ancestor that shows a window.
    HostedWindow* WindowOfWidget(const QWidget* widget) const;

    // Calls into the window system at once, or, while the window system is calling this host (a widget
    // event sent from inside a notification), as soon as that call has returned, in order.
    void CallWindowSystem(std::function<void()> call);
    bool CanCallWindowSystem() const { return m_notificationDepth == 0; }
    void FlushWindowSystemCalls();

    // The font of the dialog being created: the one its base units were last asked for.
    const QFont& DialogFont() const { return m_dialogFont; }

    // While a Qt prompt (message box, file dialog) is open, runs the window system's messages as a modal
    // loop would, until finished becomes true. WM_QUIT closes the prompt and is posted again afterwards.
    void RunModalPrompt(QWidget* prompt, const bool& finished);

private:
    class Notification;
    struct Entry {
        HostedWindow* window = nullptr;
        QPointer<QWidget> widget;
    };

    HostedWindow* CreateHostedWindow(HWND hWnd, WindowKind kind);
    // Sets the program's icon as the application's, for the prompts' windows, if it is not set yet.
    void GiveThePromptsTheProgramsIcon();
    // Closes the top-level windows for a pending end request once no modal loop runs any more.
    void FinishEndRequest();
    void ScheduleFlush();
    void DeleteRetiredWidgets();

    QElapsedTimer m_clock;
    DWORD m_clockBase = 0;
    QTimer m_waitTimeout;
    int m_waitDepth = 0;
    int m_notificationDepth = 0;
    bool m_flushScheduled = false;
    std::deque<std::function<void()>> m_pendingCalls;
    std::map<HWND, Entry> m_windows;
    std::vector<QPointer<QWidget>> m_retired;
    QFont m_dialogFont;
    // Shows the system cursor the program asked for, or under a prompt the widgets' own cursors.
    void ShowSystemCursor();
    std::optional<Qt::CursorShape> m_systemCursor; // as the program last set it
    bool m_overrideCursorShown = false;
    bool m_endRequested = false;
    int m_promptDepth = 0;
    std::vector<HWND> m_modalDialogs; // innermost last
    std::unique_ptr<LockKeys> m_lockKeys;
    std::unique_ptr<InputRouter> m_inputRouter;
    std::unique_ptr<ScreenWatcher> m_screens;
};
