// A small program built through the framework for the GUI tests: a frame with a menu, accelerators, a
// flat dockable toolbar and a status bar with the lock indicators, a view that paints a solid colour
// and records its messages, and a modal dialog. GuiAppFixture starts it on the Qt host.
#pragma once

#include "ProgramFixture.h"

#include "afx/afxext.h"
#include "afx/afxwin.h"

#include <functional>
#include <memory>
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
    // When set, what the view draws on every paint instead of presenting m_color.
    std::function<void()> m_draw;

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

class GuiAppFixture : public felvaro::test::ProgramFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    CGuiFrame* Frame() const { return static_cast<CGuiFrame*>(ProgramFixture::Frame()); }
    CGuiView* View() const { return static_cast<CGuiView*>(ProgramFixture::View()); }

private:
    std::unique_ptr<CGuiApp> m_app;
};
