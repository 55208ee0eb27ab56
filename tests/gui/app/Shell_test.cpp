// The program's main window as a person meets it: caption, menus, the commands nobody serves, the View
// toggles, the toolbar and the status bar with its prompts.
#include "gui/app/FelvaroAppFixture.h"

#include "app/FelvaroDoc.h"
#include "app/MainFrame.h"
#include "scene/FelvaroView.h"
#include "win32/qt/ToolbarPanel.h"

#include <QAccessible>
#include <QLayout>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <climits>

namespace {

class ShellTest : public FelvaroAppFixture {
protected:
    // Turns the lock on or off with its key, as a person would, and waits until the program sees it.
    void SetLock(const char* key, int virtualKey, bool on) {
        if (((GetKeyState(virtualKey) & 1) != 0) != on) {
            PressKeys(key);
        }
        ASSERT_TRUE(WaitUntil([&] { return ((GetKeyState(virtualKey) & 1) != 0) == on; })) << key;
    }
};

// The columns, inside the pane's border, that hold some of the text's ink (pixels much darker than the
// pane's background): [first, last] in the pane's coordinates; false when there is none.
bool InkColumns(QLabel* pane, int* first, int* last) {
    // The picture has the screen's pixels; the columns are told in the widget's units.
    QImage image = pane->grab().toImage();
    qreal ratio = image.devicePixelRatio();
    QRect inside = pane->contentsRect();
    int background = qGray(pane->palette().color(QPalette::Window).rgb());
    *first = INT_MAX;
    *last = INT_MIN;
    for (int x = 0; x < image.width(); ++x) {
        int column = static_cast<int>(x / ratio);
        for (int y = 0; column >= inside.left() && column <= inside.right() && y < image.height(); ++y) {
            int row = static_cast<int>(y / ratio);
            if (row >= inside.top() && row <= inside.bottom() && qGray(image.pixel(x, y)) < background - 48) {
                *first = std::min(*first, column);
                *last = std::max(*last, column);
            }
        }
    }
    return *first <= *last;
}

TEST_F(ShellTest, StartsWithOneEmptyDocumentInAVisibleWindowCaptionedUntitled) {
    EXPECT_EQ(Caption(), "Untitled - Felvaro");
    EXPECT_EQ(FrameWidget()->windowTitle(), "Untitled - Felvaro");
    EXPECT_TRUE(FrameWidget()->isVisible());
    EXPECT_TRUE(Frame()->IsKindOf(RUNTIME_CLASS(CMainFrame)));
    EXPECT_TRUE(Document()->IsKindOf(RUNTIME_CLASS(CFelvaroDoc)));
    EXPECT_TRUE(View()->IsKindOf(RUNTIME_CLASS(CFelvaroView)));
    EXPECT_FALSE(Document()->IsModified());
}

// The desktop shows the main window with the program's icon 128 (the window class's, 32 by 32), as xprop
// reads it off the window.
TEST_F(ShellTest, MainWindowCarriesTheProgramsIconForTheDesktop) {
    auto iconProperty = [this] {
        QProcess xprop;
        xprop.start("xprop", {"-id", QString::number(FrameWidget()->winId()), "_NET_WM_ICON"});
        return xprop.waitForFinished(10000) ? QString::fromUtf8(xprop.readAllStandardOutput()) : QString();
    };
    QString shown;
    EXPECT_TRUE(WaitUntil([&] {
        shown = iconProperty();
        return shown.contains("Icon (32 x 32)");
    })) << shown.left(200).toStdString();
}

TEST_F(ShellTest, MenusHoldTheirItemsInOrderWithMnemonicsAndShortcuts) {
    struct MenuCase {
        const char* title;
        QStringList items; // "-" for a separator
    };
    const MenuCase menus[] = {
        {"&File",
         {"&New\tCtrl+N", "&Open...\tCtrl+O", "&Save\tCtrl+S", "Save &As...", "-", "Recent File", "-",
          "E&xit"}},
        {"&Edit", {"&Undo\tCtrl+Z", "-", "Cu&t\tCtrl+X", "&Copy\tCtrl+C", "&Paste\tCtrl+V"}},
        {"&View", {"&Toolbar", "&Status Bar"}},
        {"&Help", {"&About Felvaro..."}},
    };
    QStringList titles;
    for (QAction* action : FrameWidget()->menuBar()->actions()) {
        titles << action->text();
    }
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Help"}));
    for (const MenuCase& menu : menus) {
        SCOPED_TRACE(menu.title);
        QMenu* popup = OpenMenuByMouse(menu.title);
        ASSERT_NE(popup, nullptr);
        QStringList items;
        QStringList accessibleNames;
        QStringList expectedNames;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(popup);
        ASSERT_NE(accessible, nullptr);
        for (int index = 0; index < popup->actions().size(); ++index) {
            QAction* action = popup->actions()[index];
            QString shortcut = action->shortcut().toString();
            items << (action->isSeparator() ? QStringLiteral("-")
                      : shortcut.isEmpty()  ? action->text()
                                            : action->text() + "\t" + shortcut);
            // What a screen reader is told: the name without the mnemonic or the keys, the keys apart.
            QStringList parts = menu.items[index].split('\t');
            if (action->isSeparator() || index >= accessible->childCount()) {
                continue;
            }
            QAccessibleInterface* item = accessible->child(index);
            bool hasKeys = parts.size() > 1;
            accessibleNames << item->text(QAccessible::Name) +
                                   (hasKeys ? "|" + item->text(QAccessible::Accelerator) : "");
            expectedNames << QString(parts[0]).remove('&') + (hasKeys ? "|" + parts[1] : QString());
        }
        EXPECT_EQ(items, menu.items) << items.join(" | ").toStdString();
        EXPECT_EQ(accessibleNames.join(" | ").toStdString(), expectedNames.join(" | ").toStdString());
        CloseMenus();
    }
    // With no file opened yet, the recent-file place stays grayed.
    QMenu* file = OpenMenuByMouse("&File");
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(PopupAction(file, "Recent File")->isEnabled());
    CloseMenus();
}

TEST_F(ShellTest, EditCommandsAndPrintAreDisabledAndTheirKeysDoNothing) {
    QMenu* edit = OpenMenuByMouse("&Edit");
    ASSERT_NE(edit, nullptr);
    for (const char* item : {"Undo", "Cut", "Copy", "Paste"}) {
        EXPECT_FALSE(PopupAction(edit, item)->isEnabled()) << item;
    }
    CloseMenus();

    // Toolbar items 0..10: New, Open, Save, -, Cut, Copy, Paste, -, Print, -, About.
    struct ButtonCase {
        int index;
        bool enabled;
    };
    const ButtonCase buttons[] = {{0, true},  {1, true},  {2, true},  {4, false},
                                  {5, false}, {6, false}, {8, false}, {10, true}};
    EXPECT_TRUE(WaitUntil([&] {
        return std::all_of(std::begin(buttons), std::end(buttons), [&](const ButtonCase& button) {
            QToolButton* widget = ToolbarWidget()->ButtonAt(button.index);
            return widget != nullptr && widget->isEnabled() == button.enabled;
        });
    })) << "toolbar buttons not in their states: "
        << [&] {
               std::string states;
               for (int index = 0; index < 11; ++index) {
                   QToolButton* widget = ToolbarWidget()->ButtonAt(index);
                   states += widget == nullptr ? "-" : widget->isEnabled() ? "E" : "d";
               }
               return states;
           }();

    for (const char* keys : {"ctrl+z", "ctrl+x", "ctrl+c", "ctrl+v", "alt+BackSpace", "shift+Delete",
                             "ctrl+Insert", "shift+Insert"}) {
        PressKeys(keys);
    }
    // The keys did reach the program: New's accelerator after them does its work.
    PressKeys("ctrl+n");
    ASSERT_TRUE(WaitUntil([this] { return InitialUpdates() == 1; }));
    for (UINT command : {ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}) {
        EXPECT_FALSE(FrameReceivedCommand(command)) << command;
    }
    ClickAt(CenterOf(ToolbarWidget()->ButtonAt(8))); // Print
    SettleInput();
    EXPECT_FALSE(FrameReceivedCommand(ID_FILE_PRINT));
}

// A screen reader names each toolbar button by its command, as its tooltip does, and describes it with the
// command's prompt, enabled or not. Print's command has no string, so no tooltip and no prompt either.
TEST_F(ShellTest, ToolbarButtonsAreNamedByTheirCommandsWithTheirPromptsForAScreenReader) {
    struct ButtonCase {
        int index;
        const char* name;
        const char* description;
    };
    const ButtonCase buttons[] = {
        {0, "New", "Create a new document"},
        {1, "Open", "Open an existing document"},
        {2, "Save", "Save the active document"},
        {4, "Cut", "Cut the selection and put it on the Clipboard"},
        {5, "Copy", "Copy the selection and put it on the Clipboard"},
        {6, "Paste", "Insert Clipboard contents"},
        {10, "About", "Display program information, version number and copyright"},
    };
    for (const ButtonCase& button : buttons) {
        SCOPED_TRACE(button.name);
        QToolButton* widget = ToolbarWidget()->ButtonAt(button.index);
        ASSERT_NE(widget, nullptr);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        EXPECT_TRUE(WaitUntil([&] { return accessible->text(QAccessible::Name) == button.name; }))
            << accessible->text(QAccessible::Name).toStdString();
        EXPECT_EQ(accessible->text(QAccessible::Description).toStdString(), button.description);
        EXPECT_EQ(accessible->role(), QAccessible::Button);
    }
}

// On a scaled screen the toolbar's pictures grow with the rest of the window: each button keeps the
// size of its 16 by 15 picture in the window's own units, drawn from a picture scaled to the screen.
TEST_F(ShellTest, ToolbarPicturesGrowWithTheScreensScale) {
    qreal ratio = ToolbarWidget()->devicePixelRatioF();
    QToolButton* button = ToolbarWidget()->ButtonAt(0);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->iconSize(), QSize(16, 15));
    EXPECT_EQ(button->size(), QSize(23, 22)) << "the platform's button for a 16 by 15 picture";
    QPixmap shown = button->icon().pixmap(QSize(16, 15), ratio);
    EXPECT_EQ(shown.size(), (QSizeF(16, 15) * ratio).toSize()) << "at a scale of " << ratio;
}

TEST_F(ShellTest, ViewTogglesHideAndShowEachBarWithACheckMark) {
    struct BarCase {
        const char* item;
        std::function<QWidget*()> widget;
    };
    const BarCase bars[] = {{"Toolbar", [this] { return static_cast<QWidget*>(ToolbarWidget()); }},
                            {"Status Bar", [this] { return static_cast<QWidget*>(StatusBarWidget()); }}};
    for (const BarCase& bar : bars) {
        for (bool shownBefore : {true, false}) {
            SCOPED_TRACE(std::string(bar.item) + (shownBefore ? " shown" : " hidden"));
            QMenu* view = OpenMenuByMouse("&View");
            ASSERT_NE(view, nullptr);
            QAction* toggle = PopupAction(view, bar.item);
            EXPECT_EQ(toggle->isChecked(), shownBefore);
            ClickAt(CenterOf(view, view->actionGeometry(toggle)));
            EXPECT_TRUE(WaitUntil([&] { return bar.widget()->isVisible() == !shownBefore; }));
        }
    }
}

TEST_F(ShellTest, ToolbarStartsDockedAtTheTopWithAGripperAndMovesToAnyEdgeOrFloats) {
    EXPECT_EQ(GetToolbarDockState(ToolBar()->m_hWnd, nullptr), static_cast<UINT>(DOCK_TOP));
    EXPECT_EQ(FrameWidget()->toolBarArea(ToolbarWidget()), Qt::TopToolBarArea);
    EXPECT_TRUE(ToolbarWidget()->isMovable()) << "no gripper";
    EXPECT_EQ(ToolbarWidget()->allowedAreas(), Qt::AllToolBarAreas);
    EXPECT_TRUE(ToolbarWidget()->isFloatable());
    EXPECT_TRUE(ToolbarWidget()->ButtonAt(0)->autoRaise()) << "flat buttons";
    // The status bar is at the bottom, below the view.
    EXPECT_GE(StatusBarWidget()->mapToGlobal(QPoint(0, 0)).y(),
              ViewWidget()->mapToGlobal(QPoint(0, ViewWidget()->height())).y());
    for (UINT edge : {DOCK_LEFT, DOCK_BOTTOM, DOCK_RIGHT, DOCK_TOP}) {
        SCOPED_TRACE(edge);
        ASSERT_TRUE(DockToolbar(ToolBar()->m_hWnd, edge));
        EXPECT_TRUE(WaitUntil([&] { return GetToolbarDockState(ToolBar()->m_hWnd, nullptr) == edge; }));
    }
    QPoint away = FrameWidget()->geometry().bottomRight() + QPoint(40, 40);
    ASSERT_TRUE(FloatToolbar(ToolBar()->m_hWnd, POINT{away.x(), away.y()}));
    EXPECT_TRUE(WaitUntil([this] { return ToolbarWidget()->isFloating() && ToolbarWidget()->isVisible(); }));
}

// A double click on the gripper floats the docked toolbar, and one on the floating toolbar's gripper
// docks it again at the edge it came from.
TEST_F(ShellTest, DoubleClickOnTheGripperFloatsTheToolbarAndDocksItBackAtItsEdge) {
    HWND toolbar = ToolBar()->m_hWnd;
    auto doubleClickGripper = [this] {
        MoveMouseTo(CenterOf(ToolbarWidget(), ToolbarWidget()->GripperRect()));
        Xdo({"click", "--repeat", "2", "--delay", "60", "1"});
    };
    for (UINT edge : {DOCK_TOP, DOCK_LEFT}) {
        SCOPED_TRACE(edge);
        ASSERT_TRUE(DockToolbar(toolbar, edge));
        ASSERT_TRUE(WaitUntil([&] { return GetToolbarDockState(toolbar, nullptr) == edge; }));
        doubleClickGripper();
        EXPECT_TRUE(WaitUntil([&] {
            return ToolbarWidget()->isFloating() && ToolbarWidget()->isVisible() &&
                   GetToolbarDockState(toolbar, nullptr) == static_cast<UINT>(DOCK_FLOAT);
        })) << "not floated";
        doubleClickGripper();
        EXPECT_TRUE(WaitUntil([&] {
            return !ToolbarWidget()->isFloating() && GetToolbarDockState(toolbar, nullptr) == edge &&
                   FrameWidget()->toolBarArea(ToolbarWidget()) ==
                       (edge == DOCK_TOP ? Qt::TopToolBarArea : Qt::LeftToolBarArea);
        })) << "not docked back";
    }
}

// The floating toolbar is a tool window named by its bar, as evenly padded above its buttons as below;
// a click on it leaves the keyboard with the main window, and closing it hides the bar as View > Toolbar
// does, so the menu's check mark goes and the next toggle shows it again.
TEST_F(ShellTest, FloatingToolbarIsAToolWindowThatNeverTakesTheKeyboardAndClosesAsTheToggleDoes) {
    QPoint away = FrameWidget()->geometry().bottomRight() + QPoint(40, 40);
    ASSERT_TRUE(FloatToolbar(ToolBar()->m_hWnd, POINT{away.x(), away.y()}));
    ToolbarWindow* bar = ToolbarWidget();
    ASSERT_TRUE(WaitUntil([&] { return bar->isFloating() && bar->isVisible(); }));
    EXPECT_EQ(bar->windowType(), Qt::Tool);
    EXPECT_EQ(bar->windowTitle(), "Toolbar");

    QRect buttons = bar->Panel()->geometry();
    EXPECT_EQ(buttons.top(), bar->height() - 1 - buttons.bottom()) << "padding above and below";

    ASSERT_TRUE(WaitUntil([this] { return FrameWidget()->isActiveWindow(); }));
    ClickAt(CenterOf(bar->ButtonAt(ToolBar()->CommandToIndex(ID_EDIT_CUT)))); // disabled: does nothing
    SettleInput();
    EXPECT_TRUE(FrameWidget()->isActiveWindow()) << "the toolbar took the keyboard";
    PressKeys("F10");
    EXPECT_TRUE(WaitUntil([this] { return FrameWidget()->menuBar()->hasFocus(); })) << "F10 did nothing";
    PressKeys("Escape");
    SettleInput();

    ASSERT_TRUE(bar->windowHandle() != nullptr);
    bar->windowHandle()->close(); // what the close box and Alt+F4 ask of the window
    EXPECT_TRUE(WaitUntil([this] { return (ToolBar()->GetStyle() & WS_VISIBLE) == 0; })) << "still shown";
    EXPECT_FALSE(bar->isVisible());
    QMenu* view = OpenMenuByMouse("&View");
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(PopupAction(view, "Toolbar")->isChecked());
    ClickAt(CenterOf(view, view->actionGeometry(PopupAction(view, "Toolbar"))));
    EXPECT_TRUE(WaitUntil([&] { return bar->isVisible() && bar->isFloating(); }))
        << "the toggle did not show it";
}

// A floating toolbar made narrow enough to wrap its buttons into rows keeps its gripper at the top left,
// beside the first row.
TEST_F(ShellTest, WrappedFloatingToolbarHasItsGripperBesideTheFirstRow) {
    QPoint away = FrameWidget()->geometry().topLeft() + QPoint(80, 120);
    ASSERT_TRUE(FloatToolbar(ToolBar()->m_hWnd, POINT{away.x(), away.y()}));
    ToolbarWindow* bar = ToolbarWidget();
    ASSERT_TRUE(WaitUntil([&] { return bar->isFloating() && bar->isVisible(); }));
    QToolButton* first = bar->ButtonAt(ToolBar()->CommandToIndex(ID_FILE_NEW));
    QToolButton* last = bar->ButtonAt(ToolBar()->CommandToIndex(ID_APP_ABOUT));
    ASSERT_TRUE(first != nullptr && last != nullptr);
    // The right border dragged in, as a person narrows it, until the buttons take three rows or more.
    int rowHeight = first->height();
    QPoint border = bar->mapToGlobal(QPoint(bar->width() - 2, bar->height() / 2));
    Drag(border, border - QPoint(bar->width() * 2 / 3, 0));
    ASSERT_TRUE(WaitUntil([&] { return last->mapTo(bar, QPoint(0, 0)).y() >= 2 * rowHeight; }))
        << "the buttons did not wrap";
    // The gripper's dots: the dark pixels inside the floating bar's border, left of the first button.
    QImage image = bar->grab().toImage();
    QRect inside = bar->layout()->contentsRect(); // inside the floating bar's border
    int buttonsLeft = first->mapTo(bar, QPoint(0, 0)).x();
    int firstRowBottom = first->mapTo(bar, QPoint(0, first->height())).y();
    int background = qGray(bar->palette().color(QPalette::Window).rgb());
    int dots = 0;
    int lowest = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x < buttonsLeft; ++x) {
            if (qGray(image.pixel(x, y)) < background - 24) {
                ++dots;
                lowest = std::max(lowest, y);
            }
        }
    }
    EXPECT_GT(dots, 0) << "no gripper";
    EXPECT_LE(lowest, firstRowBottom) << "the gripper is below the first row";
}

TEST_F(ShellTest, StatusBarHasTheLockPanesAfterTheMessagePaneAndSaysReady) {
    ASSERT_EQ(StatusBar()->GetCount(), 4);
    const UINT expected[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    for (int pane = 0; pane < 4; ++pane) {
        EXPECT_EQ(StatusBar()->GetItemID(pane), expected[pane]) << pane;
    }
    EXPECT_TRUE(WaitUntil([this] { return PaneText(0) == "Ready"; })) << PaneText(0).toStdString();
    // Caps Lock on: its pane, the second, says so.
    if ((GetKeyState(VK_CAPITAL) & 1) != 0) {
        PressKeys("Caps_Lock");
    }
    PressKeys("Caps_Lock");
    EXPECT_TRUE(WaitUntil([this] { return PaneText(1) == "CAP"; })) << PaneText(1).toStdString();
    PressKeys("Caps_Lock");
    EXPECT_TRUE(WaitUntil([this] { return PaneText(1).isEmpty(); }));
}

// Each indicator pane is as wide as its text in the bar's font plus its border: the whole text shows,
// with a clear column between it and the border on both sides. (The test display's keymap binds Scroll
// Lock to a modifier, so its key lights the keyboard's Scroll Lock indicator.)
TEST_F(ShellTest, IndicatorPanesShowTheirWholeTextsInsideTheirBorders) {
    struct Case {
        const char* key;
        int virtualKey;
        int pane;
        const char* text;
    };
    const Case cases[] = {{"Caps_Lock", VK_CAPITAL, 1, "CAP"},
                          {"Num_Lock", VK_NUMLOCK, 2, "NUM"},
                          {"Scroll_Lock", VK_SCROLL, 3, "SCRL"}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.text);
        SetLock(each.key, each.virtualKey, true);
        ASSERT_TRUE(WaitUntil([&] { return PaneText(each.pane) == each.text; }))
            << PaneText(each.pane).toStdString();
        QLabel* pane = StatusBarWidget()->Pane(each.pane);
        int first = 0;
        int last = 0;
        ASSERT_TRUE(InkColumns(pane, &first, &last)) << "nothing drawn";
        int inkWidth = pane->fontMetrics().tightBoundingRect(QString::fromLatin1(each.text)).width();
        EXPECT_GT(first, pane->contentsRect().left()) << "the text touches the left border";
        EXPECT_LT(last, pane->contentsRect().right()) << "the text touches the right border";
        EXPECT_GE(last - first + 1, inkWidth - 2) << "part of the text is cut off";
        SetLock(each.key, each.virtualKey, false);
        EXPECT_TRUE(WaitUntil([&] { return PaneText(each.pane).isEmpty(); }));
    }
}

// However small the frame is made, by the program or from outside, it keeps a size at which the whole
// menu bar, the whole toolbar and the status bar show, one below the other.
TEST_F(ShellTest, FrameKeepsAMinimumSizeThatShowsTheMenuBarAndBothBars) {
    struct Case {
        const char* how;
        int widthPx;
        int heightPx;
        bool fromOutside; // resized through the X server, as a desktop without a window manager lets be
        bool toolbarShown;
    };
    const Case cases[] = {{"MoveWindow 50x40", 50, 40, false, true},
                          {"MoveWindow 120x80", 120, 80, false, true},
                          {"X server 50x40", 50, 40, true, true},
                          {"X server 120x80", 120, 80, true, true},
                          {"toolbar hidden, MoveWindow 50x40", 50, 40, false, false}};
    QMainWindow* frame = FrameWidget();
    const QSize normal = frame->size();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.how);
        if (ToolbarWidget()->isVisible() != each.toolbarShown) {
            SendMessage(FrameHandle(), WM_COMMAND, ID_VIEW_TOOLBAR, 0);
            ASSERT_TRUE(WaitUntil([&] { return ToolbarWidget()->isVisible() == each.toolbarShown; }));
        }
        if (each.fromOutside) {
            Xdo({"windowsize", QString::number(frame->winId()), QString::number(each.widthPx),
                 QString::number(each.heightPx)});
        } else {
            RECT window{};
            GetWindowRect(FrameHandle(), &window);
            MoveWindow(FrameHandle(), window.left, window.top, each.widthPx, each.heightPx, TRUE);
        }
        // Settled once the frame is smaller than before, no smaller than its minimum, and the window
        // system agrees with Qt.
        ASSERT_TRUE(WaitUntil([&] {
            RECT client{};
            GetClientRect(FrameHandle(), &client);
            return frame->width() < normal.width() &&
                   frame->size() == frame->size().expandedTo(frame->minimumSize()) &&
                   client.right == frame->width() &&
                   client.bottom == frame->height() - frame->menuBar()->height();
        })) << frame->width()
            << "x" << frame->height();
        QMenuBar* menu = frame->menuBar();
        for (QAction* title : menu->actions()) {
            QRect place = menu->actionGeometry(title);
            EXPECT_TRUE(!place.isEmpty() && menu->rect().contains(place))
                << title->text().toStdString() << " is not on the menu bar";
        }
        for (int index = 0; each.toolbarShown && index < ToolBar()->GetCount(); ++index) {
            if (QToolButton* button = ToolbarWidget()->ButtonAt(index)) {
                QRect place(button->mapTo(frame, QPoint(0, 0)), button->size());
                EXPECT_TRUE(frame->rect().contains(place))
                    << "button of command " << ToolBar()->GetItemID(index) << " cut off";
            }
        }
        QRect toolbar = each.toolbarShown ? ToolbarWidget()->geometry() : QRect();
        QRect status = StatusBarWidget()->geometry();
        EXPECT_FALSE(toolbar.intersects(status)) << "the bars overlap";
        EXPECT_GE(each.toolbarShown ? toolbar.top() : status.top(), menu->geometry().bottom());
        EXPECT_LE(status.bottom(), frame->rect().bottom());
        frame->resize(normal);
        ASSERT_TRUE(WaitUntil([&] { return frame->size() == normal; }));
    }
}

// The message pane follows the highlight in a popup: an enabled item's prompt, a disabled item's too, and
// "Ready" once nothing is highlighted or the popup has closed.
TEST_F(ShellTest, HighlightedItemShowsItsPromptEnabledOrNotAndNothingHighlightedSaysReady) {
    QMenu* file = OpenMenuByMouse("&File");
    ASSERT_NE(file, nullptr);
    struct Case {
        const char* item;
        UINT command;
        const char* prompt;
    };
    const Case cases[] = {{"Open, enabled", ID_FILE_OPEN, "Open an existing document"},
                          {"Recent File, grayed", ID_FILE_MRU_FILE1, "Open this document"},
                          {"Save, enabled", ID_FILE_SAVE, "Save the active document"}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.item);
        QAction* item = PopupActionFor(file, each.command);
        ASSERT_NE(item, nullptr);
        MoveMouseTo(CenterOf(file, file->actionGeometry(item)));
        EXPECT_TRUE(WaitUntil([&] { return file->activeAction() == item && PaneText(0) == each.prompt; }))
            << PaneText(0).toStdString();
    }
    // Off the popup: nothing is highlighted, and no prompt stays behind.
    MoveMouseTo(CenterOf(ViewWidget()));
    EXPECT_TRUE(WaitUntil([&] { return file->activeAction() == nullptr && PaneText(0) == "Ready"; }))
        << PaneText(0).toStdString();
    MoveMouseTo(CenterOf(file, file->actionGeometry(PopupActionFor(file, ID_FILE_MRU_FILE1))));
    ASSERT_TRUE(WaitUntil([this] { return PaneText(0) == "Open this document"; }));
    PressKeys("Escape");
    EXPECT_TRUE(WaitUntil([this] { return OpenPopup() == nullptr && PaneText(0) == "Ready"; }))
        << PaneText(0).toStdString();
}

// F10 and Alt pressed alone highlight the first menu title; the arrows, Down and Escape work from there,
// and the arrow keys stop on disabled items.
TEST_F(ShellTest, F10AndAltHighlightTheFirstTitleAndTheMenuKeysWorkFromThere) {
    QMenuBar* bar = FrameWidget()->menuBar();
    // The pixels of the title in the style's highlight colour.
    auto highlightedPixels = [bar](QAction* title) {
        QImage image = bar->grab(bar->actionGeometry(title)).toImage();
        QRgb highlight = bar->palette().color(QPalette::Active, QPalette::Highlight).rgb();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                count += (image.pixel(x, y) & 0xFFFFFFu) == (highlight & 0xFFFFFFu) ? 1 : 0;
            }
        }
        return count;
    };
    for (const char* key : {"F10", "alt", "F10"}) {
        SCOPED_TRACE(key);
        ASSERT_FALSE(bar->hasFocus());
        PressKeys(key);
        // The bar is built anew whenever the menus close: its titles are looked up each time.
        QAction* file = MenuBarAction("&File");
        QAction* edit = MenuBarAction("&Edit");
        ASSERT_TRUE(WaitUntil([&] { return bar->hasFocus() && bar->activeAction() == file; }))
            << "the first title is not highlighted";
        EXPECT_GT(highlightedPixels(file), 0) << "the highlight does not show";
        PressKeys("Right");
        ASSERT_TRUE(WaitUntil([&] { return bar->activeAction() == edit; }));
        PressKeys("Down");
        ASSERT_TRUE(WaitUntil([] { return OpenPopup() != nullptr && OpenPopup()->title() == "&Edit"; }));
        QMenu* popup = OpenPopup();
        for (UINT command : {ID_EDIT_UNDO, ID_EDIT_CUT}) { // both disabled; Down goes from one to the next
            SCOPED_TRACE(command);
            if (command != ID_EDIT_UNDO || popup->activeAction() == nullptr) {
                PressKeys("Down");
            }
            EXPECT_TRUE(WaitUntil([&] { return popup->activeAction() == PopupActionFor(popup, command); }));
        }
        EXPECT_TRUE(WaitUntil([this] {
            return PaneText(0) == "Cut the selection and put it on the Clipboard";
        })) << PaneText(0).toStdString();
        PressKeys("Escape");
        ASSERT_TRUE(WaitUntil([this] { return OpenPopup() == nullptr && PaneText(0) == "Ready"; }));
        PressKeys("Escape");
        EXPECT_TRUE(WaitUntil([&] { return !bar->hasFocus(); })) << "the menu bar kept the keyboard";
    }
}

TEST_F(ShellTest, PromptsShowWhileTheirItemIsUnderThePointerThenReady) {
    QMenu* file = OpenMenuByMouse("&File");
    ASSERT_NE(file, nullptr);
    MoveMouseTo(CenterOf(file, file->actionGeometry(PopupAction(file, "Open"))));
    EXPECT_TRUE(WaitUntil([this] { return PaneText(0) == "Open an existing document"; }))
        << PaneText(0).toStdString();
    CloseMenus();

    MoveMouseTo(CenterOf(ToolbarWidget()->ButtonAt(10))); // About
    EXPECT_TRUE(WaitUntil([this] {
        return PaneText(0) == "Display program information, version number and copyright";
    })) << PaneText(0).toStdString();
    EXPECT_TRUE(WaitUntil([] { return QToolTip::isVisible() && QToolTip::text() == "About"; }));
    MoveMouseTo(CenterOf(ViewWidget()));
    EXPECT_TRUE(WaitUntil([this] { return PaneText(0) == "Ready"; })) << PaneText(0).toStdString();
}

} // namespace
