// A small program built through the framework for the GUI tests: a frame with a menu, accelerators, a
// flat dockable toolbar and a status bar with the lock indicators, a view that paints a solid colour
// and records its messages, and a modal dialog. GuiAppFixture starts it on the Qt host.
#pragma once

#include "GuiFixture.h"

#include "afx/afxext.h"
#include "afx/afxwin.h"
#include "win32/qt/StatusBarWindow.h"
#include "win32/qt/ToolbarWindow.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

#include <memory>
#include <string>
#include <vector>

#define IDR_GUI 300
#define IDD_GUI 310
#define ID_GUI_COUNT 32801  // counted by the frame; Ctrl+K
#define ID_GUI_DIALOG 32802 // shows the dialog modally
#define ID_GUI_TIMER 7      // the view's test timer

// What the program's objects saw. Reset for every test.
struct GuiEvents {
    int commands = 0;
    int paints = 0;
    int erases = 0;
    int ticks = 0;
    std::vector<DWORD> tickTimes;
    std::vector<std::pair<int, int>> sizes; // WM_SIZE of the view, in order
    INT_PTR dialogResult = 0;
    bool dialogShown = false;
};
extern GuiEvents g_gui;

class CGuiDoc : public CDocument {
    DECLARE_DYNCREATE(CGuiDoc)

protected:
    CGuiDoc() = default;
};

class CGuiView : public CView {
    DECLARE_DYNCREATE(CGuiView)

public:
    void OnDraw(CDC* pDC) override;
    // The colour the view presents on every paint (0x00RRGGBB).
    DWORD m_color = 0x00336699;

protected:
    CGuiView() = default;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTimer(UINT nIDEvent);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};

class CGuiFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CGuiFrame)

public:
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;

protected:
    CGuiFrame() = default;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnCount();
    afx_msg void OnDialog();
    DECLARE_MESSAGE_MAP()
};

class CGuiApp : public CWinApp {
public:
    BOOL InitInstance() override;

protected:
    DECLARE_MESSAGE_MAP()
};

class GuiAppFixture : public felvaro::test::GuiFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    CGuiFrame* Frame() const { return static_cast<CGuiFrame*>(m_app->m_pMainWnd); }
    CGuiView* View() const { return static_cast<CGuiView*>(Frame()->GetActiveView()); }
    HWND FrameHandle() const { return Frame()->m_hWnd; }
    HWND ViewHandle() const { return View()->m_hWnd; }
    HWND ToolbarHandle() const { return Frame()->m_wndToolBar.m_hWnd; }
    HWND StatusBarHandle() const { return Frame()->m_wndStatusBar.m_hWnd; }

    // What a person sees: the widgets showing the program's windows.
    QMainWindow* FrameWidget() const;
    QWidget* ViewWidget() const;
    ToolbarWindow* ToolbarWidget() const;
    StatusBarWindow* StatusBarWidget() const;
    // The text the status bar's pane shows on screen.
    QString PaneText(int index) const;
    // The menu bar's item whose text is title ("&View"), and the item of a popup whose text starts so.
    QAction* MenuBarAction(const QString& title) const;
    static QAction* PopupAction(const QMenu* popup, const QString& text);
    // Opens the menu bar's popup with a click and returns it once it shows.
    QMenu* OpenMenuByMouse(const QString& title);
    // The popup open now, null if none.
    static QMenu* OpenPopup();
    // TRUE when the frame's window procedure was sent or posted WM_COMMAND with that command.
    bool FrameSawCommand(UINT command) const;

private:
    std::unique_ptr<CGuiApp> m_app;
    std::vector<std::string> m_arguments;
    std::vector<char*> m_argv;
};
