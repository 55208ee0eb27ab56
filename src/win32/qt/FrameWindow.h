// A top-level window: a QMainWindow with the window's menu bar, its toolbars docked in Qt's toolbar
// areas, its status bar, and a client area in which the frame's client window (the view) fills what the
// bars leave. The window system's client area of the frame is everything below the menu bar.
#pragma once

#include "win32/qt/FrameMenus.h"
#include "win32/qt/HostedWindow.h"

#include <QMainWindow>
#include <QPointer>

#include <climits>
#include <memory>
#include <vector>

class StatusBarWindow;
class ToolbarWindow;
class WindowSurface;

class FrameWindow : public QMainWindow, public HostedWindow {
public:
    FrameWindow(QtWindowHost& host, HWND hWnd, QWidget* owner);
    ~FrameWindow() override;

    QWidget* Widget() override { return this; }
    QWidget* ChildContainer() override;
    QPoint ClientOriginInContainer() const override;
    void Changed(WindowChange change) override;
    bool PaintsItself() const override { return true; }
    void Invalidated() override;
    void Fill(const RECT& rect, COLORREF color) override;
    bool Present(const DWORD* pixels, UINT widthPx, UINT heightPx, UINT pitchBytes) override;

    // Bars created as children of this frame; a toolbar is docked at that edge (again).
    void AdoptToolbar(ToolbarWindow* toolbar, Qt::ToolBarArea area);
    // FALSE when the frame has a status bar already (a second one is placed as a plain child).
    bool AdoptStatusBar(StatusBarWindow* statusBar);
    // The window system asks for the frame's layout (its size changed, a bar came or went): Qt lays the
    // frame out now, shown or not, and the bars and the client window learn their sizes at once, as
    // they would from the window system's own layout.
    void LayOut();

    // F10: the menu bar takes the keyboard with its first title highlighted.
    void EnterMenuKeyboardMode() { m_menus->EnterKeyboardMode(); }
    // The smallest size that shows the whole menu bar and every docked bar beside one another.
    QSize MinimumFrameSize() const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    QMenu* createPopupMenu() override { return nullptr; } // bars are shown and hidden by the program
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int MenuBarHeight() const;
    void ApplyGeometry();
    void ApplyShowState();
    void ApplyWindowFlags();
    void ApplyClientWindow();
    void ReportClientSize();
    void ReportPosition();
    void UpdateMinimumSize();

    WindowSurface* m_clientArea;
    std::unique_ptr<FrameMenus> m_menus;
    std::vector<QPointer<ToolbarWindow>> m_toolbars;
    QPointer<StatusBarWindow> m_statusBar;
    bool m_shownOnce = false;
    QSize m_reportedSize;
    QPoint m_reportedPosition{INT_MIN, INT_MIN}; // nothing reported yet
};
