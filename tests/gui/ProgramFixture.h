// A framework program in-process for GUI tests: the test's loop run as the program's own, and what a
// person sees of its main frame (the widgets of its windows, its menus). A fixture for one program
// starts its application object with InitProgram and ends it after EndProgram.
#pragma once

#include "GuiFixture.h"

#include "afx/afxext.h"
#include "afx/afxwin.h"
#include "support/TestFrame.h"
#include "win32/qt/StatusBarWindow.h"
#include "win32/qt/ToolbarWindow.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

#include <string>
#include <vector>

namespace felvaro::test {

class ProgramFixture : public GuiFixture {
protected:
    // Hands the framework the command line (the program's name, then the arguments) and makes the test's
    // loop the program's: its accelerators first (PreTranslateMessage), its idle update after.
    void InitProgram(CWinApp* pApp, const std::string& programName,
                     const std::vector<std::string>& arguments);
    // Once the main frame is up: from now on records the WM_COMMAND messages its window procedure gets.
    void RecordFrameCommands();
    // Gives the loop back to the test; before the application object is destroyed.
    void EndProgram();

    CFrameWnd* Frame() const { return static_cast<CFrameWnd*>(m_pApp->m_pMainWnd); }
    CView* View() const { return Frame()->GetActiveView(); }
    CToolBar* ToolBar() const { return static_cast<CToolBar*>(Frame()->GetControlBar(AFX_IDW_TOOLBAR)); }
    CStatusBar* StatusBar() const {
        return static_cast<CStatusBar*>(Frame()->GetControlBar(AFX_IDW_STATUS_BAR));
    }
    HWND FrameHandle() const { return Frame()->m_hWnd; }
    HWND ViewHandle() const { return View()->m_hWnd; }
    HWND ToolbarHandle() const { return ToolBar()->m_hWnd; }
    HWND StatusBarHandle() const { return StatusBar()->m_hWnd; }

    QMainWindow* FrameWidget() const;
    QWidget* ViewWidget() const;
    ToolbarWindow* ToolbarWidget() const;
    StatusBarWindow* StatusBarWidget() const;
    // The text the status bar's pane shows on screen.
    QString PaneText(int index) const;
    // The menu bar's item titled so ("&View"); a popup's item whose text without '&' starts so.
    QAction* MenuBarAction(const QString& title) const;
    static QAction* PopupAction(const QMenu* popup, const QString& text);
    // The open popup's item of that command (the popup's items stand in the order of the frame's menu).
    QAction* PopupActionFor(const QMenu* popup, UINT command) const;
    // Opens the menu bar's popup with a click; null (and a failure) when it does not open.
    QMenu* OpenMenuByMouse(const QString& title);
    // The popup open now, null if none.
    static QMenu* OpenPopup();
    // TRUE when the frame's window procedure was sent or posted WM_COMMAND with that command since the
    // program started (recorded from RecordFrameCommands on).
    bool FrameReceivedCommand(UINT command) const;

private:
    CWinApp* m_pApp = nullptr;
    ProgramArguments m_arguments;
};

} // namespace felvaro::test
