// Message boxes and file prompts: shown over the owner, answered by the user, and the program's messages
// keep running meanwhile (timers tick, as in the platform's modal loops).
#include "GuiTestApp.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace {

class PromptTest : public GuiAppFixture {
protected:
    template <typename Prompt> static Prompt* Shown() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* prompt = qobject_cast<Prompt*>(widget); prompt != nullptr && prompt->isVisible()) {
                return prompt;
            }
        }
        return nullptr;
    }

    // Runs the script once the prompt shows, from inside the prompt's modal loop. Should the script
    // not end the prompt, the prompt is rejected after a while, so that a failing test fails instead
    // of waiting forever.
    template <typename Prompt> void WhenShown(std::function<void(Prompt*)> script) {
        QTimer::singleShot(0, [script] {
            if (!WaitForWidgets([] { return Shown<Prompt>() != nullptr; })) {
                ADD_FAILURE() << "the prompt did not show";
                return;
            }
            Prompt* prompt = Shown<Prompt>();
            prompt->activateWindow();
            WaitForWidgets([prompt] { return prompt->isActiveWindow(); });
            script(prompt);
            QPointer<Prompt> guarded(prompt);
            QTimer::singleShot(10000, [guarded] {
                if (guarded != nullptr && guarded->isVisible()) {
                    ADD_FAILURE() << "the prompt was still open";
                    guarded->reject();
                }
            });
        });
    }
};

TEST_F(PromptTest, MessageBoxAnswersTheButtonChosenWhileTimersKeepTicking) {
    ASSERT_TRUE(View()->SetTimer(ID_GUI_TIMER, 50, nullptr));
    QString text;
    QString caption;
    int buttons = 0;
    int ticksWhileShown = 0;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        caption = box->windowTitle();
        buttons = static_cast<int>(box->buttons().size());
        // The box's loop keeps dispatching the view's ticks; the answer comes a little later.
        int ticks = g_gui.ticks;
        QTimer::singleShot(400, box, [&, box, ticks] {
            ticksWhileShown = g_gui.ticks - ticks;
            ClickFromScript(CenterOf(box->button(QMessageBox::No)));
        });
    });
    int answer = MessageBox(FrameHandle(), "Keep the changes?", "GuiTest", MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(text, "Keep the changes?");
    EXPECT_EQ(caption, "GuiTest");
    EXPECT_EQ(buttons, 3);
    EXPECT_GE(ticksWhileShown, 3);
    EXPECT_TRUE(IsWindowEnabled(FrameHandle()));
    // The keyboard goes back to the owner: its accelerators work again.
    PressKeys("ctrl+k");
    EXPECT_TRUE(WaitUntil([] { return g_gui.commands == 1; }));
}

TEST_F(PromptTest, MessageBoxWithoutAnOwnerShowsToo) {
    // Before the program has a window (a failed start-up), a box stands alone.
    WhenShown<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->parentWidget(), nullptr);
        ClickFromScript(CenterOf(box->button(QMessageBox::Ok)));
    });
    EXPECT_EQ(MessageBox(nullptr, "Cannot open the file.", "GuiTest", MB_OK | MB_ICONEXCLAMATION), IDOK);
}

// The wait cursor the program set while busy gives way to the arrow over a box that waits for the user,
// and comes back once the box is answered.
TEST_F(PromptTest, BoxShowsTheArrowWhileTheProgramShowsTheWaitCursor) {
    auto overrideShape = [] {
        const QCursor* shown = QGuiApplication::overrideCursor();
        return shown != nullptr ? std::optional(shown->shape()) : std::nullopt;
    };
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    ASSERT_EQ(overrideShape(), Qt::WaitCursor);
    std::optional<Qt::CursorShape> overBox = Qt::WaitCursor;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        overBox = overrideShape();
        ClickFromScript(CenterOf(box->button(QMessageBox::Ok)));
    });
    EXPECT_EQ(MessageBox(FrameHandle(), "Cannot open the file.", "GuiTest", MB_OK), IDOK);
    EXPECT_EQ(overBox, std::nullopt) << "an override cursor over the box: " << static_cast<int>(*overBox);
    EXPECT_EQ(overrideShape(), Qt::WaitCursor);
    SetCursor(previous);
    EXPECT_EQ(overrideShape(), std::nullopt);
}

TEST_F(PromptTest, SavePromptReturnsTheNameTypedWithTheDefaultExtension) {
    char file[512] = "draft";
    const char filter[] = "Gui files (*.gui)\0*.gui\0All files (*.*)\0*.*\0";
    OPENFILENAME request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = FrameHandle();
    request.lpstrFilter = filter;
    request.nFilterIndex = 1;
    request.lpstrFile = file;
    request.nMaxFile = sizeof file;
    request.lpstrInitialDir = SettingsFolder().c_str();
    request.lpstrDefExt = "gui";
    request.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    QStringList filters;
    QString title;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        title = dialog->windowTitle();
        QLineEdit* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText("report");
        PressKeys("Return");
    });
    ASSERT_TRUE(GetSaveFileName(&request));
    EXPECT_EQ(std::string(file), SettingsFolder() + "/report.gui");
    EXPECT_EQ(std::string(file + request.nFileOffset), "report.gui");
    EXPECT_EQ(title, "Save As");
    EXPECT_EQ(filters, QStringList({"Gui files (*.gui) (*.gui)", "All files (*.*) (*.*)"}));
}

TEST_F(PromptTest, CancelledOpenPromptReturnsFalse) {
    char file[512] = "";
    OPENFILENAME request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = FrameHandle();
    request.lpstrFile = file;
    request.nMaxFile = sizeof file;
    request.Flags = OFN_FILEMUSTEXIST;
    WhenShown<QFileDialog>([&](QFileDialog*) { PressKeys("Escape"); });
    EXPECT_FALSE(GetOpenFileName(&request));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_TRUE(IsWindowEnabled(FrameHandle()));
}

} // namespace
