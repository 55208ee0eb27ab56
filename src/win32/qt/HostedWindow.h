// One window of the window system realized as a Qt widget: what the Qt host asks of every kind.
#pragma once

#include "win32/Host.h"

#include <QPoint>

#include <string>

class QWidget;
class QtWindowHost;

class QIcon;

class HostedWindow {
public:
    HostedWindow(QtWindowHost& host, HWND hWnd) : m_host(host), m_hWnd(hWnd) {}
    virtual ~HostedWindow() = default;
    HostedWindow(const HostedWindow&) = delete;
    HostedWindow& operator=(const HostedWindow&) = delete;

    HWND Handle() const { return m_hWnd; }
    QtWindowHost& Host() const { return m_host; }
    // FALSE once the window system destroyed the window; the widget only waits to be deleted.
    bool IsAlive() const { return m_alive; }
    void Detach() { m_alive = false; }

    virtual QWidget* Widget() = 0;
    // The widget the window's child windows are placed in.
    virtual QWidget* ChildContainer() { return Widget(); }
    // Where (0, 0) of this window's client area lies in ChildContainer(), in device pixels.
    virtual QPoint ClientOriginInContainer() const;

    // The icon the window system gives the window (WM_GETICON's, else its class's); asks the window, so
    // only where the window system can be called.
    QIcon WindowIcon();

    // The window system changed something of the window.
    virtual void Changed(WindowChange change);
    // The window system is about to forget the window: let go of what refers to it.
    virtual void Destroying() {}

    // Windows that show their own pixels (a view, a frame's client area): painted from the widget's paint
    // event through HostPaintWindow.
    virtual bool PaintsItself() const { return false; }
    virtual void Invalidated() {}
    virtual void Fill(const RECT& /*rect*/, COLORREF /*color*/) {}
    virtual bool Present(const DWORD* /*pixels*/, UINT /*widthPx*/, UINT /*heightPx*/, UINT /*pitchBytes*/) {
        return false;
    }
    // The memory the window is shown from, while a presenter may draw there (see GetWindowPixels).
    virtual bool LendPixels(WINDOWPIXELS* /*pixels*/) { return false; }
    // What the presenter left in the memory lent last with version, while the window still holds it.
    virtual bool ReadLent(UINT_PTR /*version*/, DWORD* /*pixels*/, UINT /*widthPx*/, UINT /*heightPx*/,
                          UINT /*pitchBytes*/) {
        return false;
    }
    // What the window's client area shows now, copied at the client size (see ReadWindowPixels).
    virtual bool ReadShown(DWORD* /*pixels*/, UINT /*widthPx*/, UINT /*heightPx*/, UINT /*pitchBytes*/) {
        return false;
    }

protected:
    // What every child widget does: shown, enabled, placed and focused as the window system says.
    void ApplyVisibility();
    void ApplyEnabled();
    void ApplyChildGeometry();
    void ApplyFocus();
    // What a top-level window does: its close box asks the window system, which decides (and destroys the
    // window, or not); Qt's activation of it is reported as the window system's activation.
    void RequestClose();
    void ReportActivated();
    // A disabled top-level window (the owner of a modal window) does not take the keyboard focus: a
    // click on it leaves the focus where it is, as the platform leaves it on the modal window.
    void ApplyTopLevelEnabled();
    // The window's icon (WM_SETICON's, else its class's) on the top-level widget, once the window system
    // can be asked for it: never from inside one of its notifications.
    void ScheduleIconUpdate();
    DWORD Style() const;
    // The window's text (caption, button or static text).
    std::string Text() const;

private:
    void UpdateIcon();

    QtWindowHost& m_host;
    HWND m_hWnd;
    bool m_alive = true;
};

// Gives the keyboard back to the owner of a modal window that has just closed, as a desktop does (a bare
// X server without a window manager would leave it nowhere, on the root window).
void ReturnKeyboardToOwner(QWidget* owner);
