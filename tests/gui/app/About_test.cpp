// The About box: modal over the main window, with the program's icon, name, version and copyright, ended
// by its OK button, Enter, Escape or the close box.
#include "gui/app/FelvaroAppFixture.h"

#include "win32/qt/DialogWindow.h"

#include <QLabel>
#include <QPushButton>

namespace {

class AboutTest : public FelvaroAppFixture {};

TEST_F(AboutTest, ModalBoxShowsItsTextsAndEndsEveryWayTheUserCan) {
    enum class Way { OkButton, Enter, Escape, CloseBox };
    struct Case {
        const char* how;
        Way way;
    };
    const Case cases[] = {{"the OK button", Way::OkButton},
                          {"Enter", Way::Enter},
                          {"Escape", Way::Escape},
                          {"the close box", Way::CloseBox}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.how);
        QString title;
        QStringList texts;
        bool iconShown = false;
        bool ownerDisabled = false;
        bool ended = WithModal<DialogWindow>([this] { ChooseMenuItem("&Help", "About Felvaro"); },
                                             [&](DialogWindow* dialog) {
                                                 QWidget* box = dialog->Widget();
                                                 title = box->windowTitle();
                                                 for (QLabel* label : box->findChildren<QLabel*>()) {
                                                     texts << label->text();
                                                     iconShown = iconShown || !label->pixmap().isNull();
                                                 }
                                                 ownerDisabled = !IsWindowEnabled(FrameHandle());
                                                 QPushButton* ok = box->findChild<QPushButton*>();
                                                 switch (each.way) {
                                                 case Way::OkButton:
                                                     ASSERT_NE(ok, nullptr);
                                                     EXPECT_EQ(ok->text(), "OK");
                                                     ClickAt(CenterOf(ok));
                                                     break;
                                                 case Way::Enter:
                                                     PressKeys("Return");
                                                     break;
                                                 case Way::Escape:
                                                     PressKeys("Escape");
                                                     break;
                                                 case Way::CloseBox:
                                                     SendCloseRequest(box);
                                                     break;
                                                 }
                                             });
        ASSERT_TRUE(ended);
        EXPECT_EQ(title, "About Felvaro");
        EXPECT_TRUE(texts.contains("Felvaro Version 1.0")) << texts.join(" | ").toStdString();
        EXPECT_TRUE(texts.filter("Copyright").size() == 1) << texts.join(" | ").toStdString();
        EXPECT_TRUE(iconShown) << "no icon";
        EXPECT_TRUE(ownerDisabled) << "the main window took input while the box was up";
        EXPECT_TRUE(IsWindowEnabled(FrameHandle()));
    }
}

} // namespace
