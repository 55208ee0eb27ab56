/*
 * Connects an application object to the test host and gives tests access to its windows, menus and
 * commands. InitProgram routes messages and idle time to the application, RecordFrameCommands then
 * hooks the frame once it exists, and EndProgram detaches the application again. The lookups go
 * from window handles to the host's Qt widgets, and menus are opened with real clicks.
 */
#include "ProgramFixture.h"

#include <QApplication>
#include <QMenuBar>

#include <algorithm>

namespace felvaro::test {

namespace {

// The frame's procedure, wrapped so the tests see every command it gets however it comes.
WNDPROC s_frameProcedure = nullptr;
// Static because a window procedure is a plain function without access to the fixture; InitProgram
// empties it for each program.
std::vector<UINT> s_frameCommands;

LRESULT CALLBACK RecordingFrameProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        // The low word is the command's ID; the high word tells an accelerator from a menu and is
        // dropped.
        s_frameCommands.push_back(LOWORD(wParam));
    }
    return CallWindowProc(s_frameProcedure, hWnd, message, wParam, lParam);
}

QString WithoutMnemonic(QString text) {
    return text.remove(QLatin1Char('&'));
}

} // namespace

void ProgramFixture::InitProgram(CWinApp* pApp, const std::string& programName,
                                 const std::vector<std::string>& arguments) {
    m_pApp = pApp;
    s_frameCommands.clear();
    m_arguments.InitFramework(programName, arguments);
    // Gives the application the first look at each message, which is where accelerators are
    // translated. The lambdas copy the pointer, so the application must live until EndProgram.
    SetMessageFilter([pApp](MSG* pMsg) { return pApp->PreTranslateMessage(pMsg); });
    SetIdle([pApp] {
        // OnIdle is called with a rising count until it returns FALSE, so idle work spread over
        // several calls is finished in one go.
        for (LONG count = 0; pApp->OnIdle(count); ++count) {
        }
    });
}

// Call it once for each frame: a second call would store the recorder as its own predecessor, and
// forwarding would never end.
void ProgramFixture::RecordFrameCommands() {
    s_frameProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(FrameHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingFrameProcedure)));
}

void ProgramFixture::EndProgram() {
    SetMessageFilter(nullptr);
    SetIdle(nullptr);
    m_pApp = nullptr;
}

QMainWindow* ProgramFixture::FrameWidget() const {
    return qobject_cast<QMainWindow*>(Host().WidgetOf(FrameHandle()));
}

QWidget* ProgramFixture::ViewWidget() const {
    return Host().WidgetOf(ViewHandle());
}

ToolbarWindow* ProgramFixture::ToolbarWidget() const {
    return dynamic_cast<ToolbarWindow*>(Host().WidgetOf(ToolbarHandle()));
}

StatusBarWindow* ProgramFixture::StatusBarWidget() const {
    return dynamic_cast<StatusBarWindow*>(Host().WidgetOf(StatusBarHandle()));
}

QString ProgramFixture::PaneText(int index) const {
    StatusBarWindow* statusBar = StatusBarWidget();
    return statusBar != nullptr ? statusBar->PaneText(index) : QString();
}

// Matches the title exactly, ampersand included: "&Test", not "Test".
QAction* ProgramFixture::MenuBarAction(const QString& title) const {
    for (QAction* action : FrameWidget()->menuBar()->actions()) {
        if (action->text() == title) {
            return action;
        }
    }
    return nullptr;
}

// Compares only the beginning, since the shortcut follows the name: "Count" finds
// "&Count\tCtrl+K". The first match wins.
QAction* ProgramFixture::PopupAction(const QMenu* popup, const QString& text) {
    for (QAction* action : popup->actions()) {
        if (WithoutMnemonic(action->text()).startsWith(text)) {
            return action;
        }
    }
    return nullptr;
}

// Finds the item by position, as the popup's actions stand in the same order as the entries of the
// Win32 menu, separators included. For ID_EDIT_CUT in the test program, Edit is title 1 and Cut
// position 2, so the result is the popup's third action.
QAction* ProgramFixture::PopupActionFor(const QMenu* popup, UINT command) const {
    HMENU bar = GetMenu(FrameHandle());
    for (int title = 0; title < GetMenuItemCount(bar); ++title) {
        HMENU items = GetSubMenu(bar, title);
        QAction* titleAction = MenuBarAction(popup->title());
        // Passes over every submenu but the one at the same index in the bar as the popup's title.
        if (items == nullptr || titleAction == nullptr ||
            FrameWidget()->menuBar()->actions().indexOf(titleAction) != title) {
            continue;
        }
        for (int position = 0; position < GetMenuItemCount(items); ++position) {
            if (GetMenuItemID(items, position) == command && position < popup->actions().size()) {
                return popup->actions()[position];
            }
        }
    }
    ADD_FAILURE() << "no item of command " << command << " in " << popup->title().toStdString();
    return nullptr;
}

QMenu* ProgramFixture::OpenPopup() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QMenu* ProgramFixture::OpenMenuByMouse(const QString& title) {
    QAction* item = MenuBarAction(title);
    if (item == nullptr) {
        ADD_FAILURE() << "no menu " << title.toStdString();
        return nullptr;
    }
    QMenuBar* bar = FrameWidget()->menuBar();
    ClickAt(CenterOf(bar, bar->actionGeometry(item)));
    // The click is handled by the event loop, so the popup appears only some time after ClickAt.
    if (!WaitUntil([] { return OpenPopup() != nullptr && OpenPopup()->isVisible(); })) {
        ADD_FAILURE() << "the menu " << title.toStdString() << " did not open";
        return nullptr;
    }
    return OpenPopup();
}

// Looks through all commands since InitProgram, so it can't tell when or how often one came.
bool ProgramFixture::FrameReceivedCommand(UINT command) const {
    return std::find(s_frameCommands.begin(), s_frameCommands.end(), command) != s_frameCommands.end();
}

} // namespace felvaro::test
