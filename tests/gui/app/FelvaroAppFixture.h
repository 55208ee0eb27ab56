// The Felvaro program itself in-process for GUI tests: its application object started on the Qt host with
// a command line, as its own start-up would, and what a person sees of it (the widgets of its windows).
#pragma once

#include "gui/GuiFixture.h"

#include "afx/afxext.h"
#include "afx/afxwin.h"
#include "app/FelvaroApp.h"
#include "win32/qt/StatusBarWindow.h"
#include "win32/qt/ToolbarWindow.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class FelvaroAppFixture : public felvaro::test::GuiFixture {
protected:
    // Starts the program without arguments: a new document.
    void SetUp() override;
    void TearDown() override;

    // Ends the program as its exit does (the application object destroyed), then starts it again with
    // these arguments, the settings kept. Returns what InitInstance returned.
    bool RestartProgram(const std::vector<std::string>& arguments);
    // The program's shutdown at exit: the application object destroys its windows and documents.
    void StopProgram();

    CFelvaroApp* App() const { return m_app.get(); }
    CFrameWnd* Frame() const { return static_cast<CFrameWnd*>(m_app->m_pMainWnd); }
    CView* View() const { return Frame()->GetActiveView(); }
    CDocument* Document() const { return Frame()->GetActiveDocument(); }
    HWND FrameHandle() const { return Frame()->m_hWnd; }
    HWND ViewHandle() const { return View()->m_hWnd; }
    CToolBar* ToolBar() const { return static_cast<CToolBar*>(Frame()->GetControlBar(AFX_IDW_TOOLBAR)); }
    CStatusBar* StatusBar() const {
        return static_cast<CStatusBar*>(Frame()->GetControlBar(AFX_IDW_STATUS_BAR));
    }
    std::string Caption() const;

    QMainWindow* FrameWidget() const;
    QWidget* ViewWidget() const;
    ToolbarWindow* ToolbarWidget() const;
    StatusBarWindow* StatusBarWidget() const;
    QString PaneText(int index) const;
    // The menu bar's item titled so ("&View"); a popup's item whose text without '&' starts so.
    QAction* MenuBarAction(const QString& title) const;
    static QAction* PopupAction(const QMenu* popup, const QString& text);
    // Opens the menu bar's popup with a click; null (and a failure) when it does not open.
    QMenu* OpenMenuByMouse(const QString& title);
    static QMenu* OpenPopup();
    // Closes the open popup with Escape and gives the keyboard back to the view.
    void CloseMenus();
    // Opens the popup with the mouse, clicks the item, and waits until the popup is gone.
    void ChooseMenuItem(const QString& title, const QString& item);

    // WM_INITIALUPDATE messages the view's window received since the program started.
    int InitialUpdates() const;
    // WM_COMMAND messages (by command id) that reached the frame's window since the program started.
    bool FrameReceivedCommand(UINT command) const;

    // Does what starts a modal prompt (a key, a menu choice), then runs the script as soon as a modal
    // widget of the kind shows, inside the prompt's own loop; waits until the prompt has ended. FALSE when
    // the prompt did not show or did not end.
    template <class Widget>
    bool WithModal(const std::function<void()>& start, const std::function<void(Widget*)>& script) {
        return WithModalWidget(
            start, [](QWidget* widget) { return dynamic_cast<Widget*>(widget) != nullptr; },
            [&](QWidget* widget) { script(dynamic_cast<Widget*>(widget)); });
    }
    // The file dialog's answer: chooses path and accepts, as typing it and pressing Enter would.
    static void ChooseFile(QWidget* fileDialog, const std::string& path);

private:
    bool StartProgram(const std::vector<std::string>& arguments);
    bool WithModalWidget(const std::function<void()>& start, const std::function<bool(QWidget*)>& isWanted,
                         const std::function<void(QWidget*)>& script);

    std::unique_ptr<CFelvaroApp> m_app;
    std::vector<std::string> m_arguments;
    std::vector<char*> m_argv;
};
