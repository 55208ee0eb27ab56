// Modal dialog boxes from templates: shown over their owner, which takes no input meanwhile, and ended
// by Enter, Escape, the OK button or the close box.
#include "GuiTestApp.h"

#include "win32/qt/DialogWindow.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

class DialogTest : public GuiAppFixture {
protected:
    static QWidget* ShownDialog() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (dynamic_cast<DialogWindow*>(widget) != nullptr && widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    }

    // Chooses the dialog's command as a menu would, and runs the script inside the dialog's modal loop
    // once the dialog is up. The script acts and returns; the loop then handles what it did.
    INT_PTR RunDialog(const std::function<void(QWidget* dialog)>& script) {
        bool scriptRan = false;
        QTimer::singleShot(0, [&] {
            if (WaitForWidgets([] { return ShownDialog() != nullptr && ShownDialog()->isActiveWindow(); })) {
                QPointer<QWidget> dialog = ShownDialog();
                script(dialog);
                // Should the script not end the dialog, its close box does later: the test fails, it
                // does not wait forever.
                QTimer::singleShot(10000, [dialog] {
                    if (dialog != nullptr && dialog->isVisible()) {
                        ADD_FAILURE() << "the dialog was still open";
                        SendCloseRequest(dialog);
                    }
                });
            } else {
                ADD_FAILURE() << "the dialog did not show";
            }
            scriptRan = true;
        });
        PostMessage(FrameHandle(), WM_COMMAND, ID_GUI_DIALOG, 0);
        EXPECT_TRUE(WaitUntil([&] { return scriptRan && !g_gui.dialogShown; }, 15000))
            << "the dialog did not end";
        return g_gui.dialogResult;
    }
};

TEST_F(DialogTest, EndsWithOkOrCancelAsTheUserChooses) {
    struct Case {
        const char* how;
        DialogEnding way;
        INT_PTR result;
    };
    const Case cases[] = {{"Enter", DialogEnding::Enter, IDOK},
                          {"Escape", DialogEnding::Escape, IDCANCEL},
                          {"the OK button", DialogEnding::OkButton, IDOK},
                          {"the close box", DialogEnding::CloseBox, IDCANCEL}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.how);
        INT_PTR result = RunDialog([&](QWidget* dialog) { EndDialog(dialog, each.way); });
        EXPECT_EQ(result, each.result);
        EXPECT_EQ(ShownDialog(), nullptr);
        EXPECT_TRUE(IsWindowEnabled(FrameHandle()));
    }
}

TEST_F(DialogTest, OwnerTakesNoInputWhileTheDialogIsUp) {
    bool menuOpened = true;
    unsigned long focusAfterClick = 0;
    unsigned long dialogWindow = 1;
    QString title;
    QStringList texts;
    INT_PTR result = RunDialog([&](QWidget* dialog) {
        title = dialog->windowTitle();
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            texts << label->text();
        }
        // A click on the owner's menu bar and the owner's accelerator: neither reaches the owner.
        QMenuBar* bar = FrameWidget()->menuBar();
        ClickFromScript(CenterOf(bar, bar->actionGeometry(MenuBarAction("&Test"))));
        SettleInputFromScript();
        menuOpened = OpenPopup() != nullptr;
        // The keyboard stays with the dialog: the owner's accelerator does nothing, Escape ends it.
        focusAfterClick = KeyboardFocusWindow();
        dialogWindow = dialog->winId();
        PressKeys("ctrl+k");
        PressKeys("Escape");
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(menuOpened);
    EXPECT_EQ(focusAfterClick, dialogWindow) << "the disabled owner took the keyboard focus";
    EXPECT_EQ(g_gui.commands, 0);
    EXPECT_EQ(title, "Gui Dialog");
    EXPECT_TRUE(texts.contains("A modal dialog"));
    // Afterwards the owner takes input again.
    PressKeys("ctrl+k");
    EXPECT_TRUE(WaitUntil([] { return g_gui.commands == 1; }));
}

} // namespace
