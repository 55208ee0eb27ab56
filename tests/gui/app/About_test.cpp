// The About box: modal over the main window, with the program's icon, name, version and copyright, ended
// by its OK button, Enter, Escape or the close box.
#include "gui/app/FelvaroAppFixture.h"

#include "win32/qt/DialogWindow.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>

namespace {

// Each pass opens the box from the Help menu and, while it is up, a script copies what it shows
// into locals and then ends it in one of the ways under test. The expectations are checked only
// after the box is gone, followed by key presses that show the main window responds again. The
// passes share the one program started in SetUp, so each has to leave it with no box or menu open.
class AboutTest : public FelvaroAppFixture {};

TEST_F(AboutTest, ModalBoxShowsItsTextsAndEndsEveryWayTheUserCan) {
    struct Case {
        const char* how;
        DialogEnding way;
    };
    const Case cases[] = {{"the OK button", DialogEnding::OkButton},
                          {"Enter", DialogEnding::Enter},
                          {"Escape", DialogEnding::Escape},
                          {"the close box", DialogEnding::CloseBox}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.how);
        QString title;
        QStringList texts;
        bool iconShown = false;
        // These start at values the expectations reject, so a script that never ran cannot pass as
        // a good box.
        bool ownerDisabled = false;
        QAccessible::Role role = QAccessible::NoRole;
        QString accessibleName;
        bool ended = WithModal<DialogWindow>([this] { ChooseMenuItem("&Help", "About Felvaro"); },
                                             [&](DialogWindow* dialog) {
                                                 QWidget* box = dialog->Widget();
                                                 title = box->windowTitle();
                                                 for (QLabel* label : box->findChildren<QLabel*>()) {
                                                     texts << label->text();
                                                     // Text labels have a null pixmap, so one label with
                                                     // a picture is enough and later ones must not reset
                                                     // the flag.
                                                     iconShown = iconShown || !label->pixmap().isNull();
                                                 }
                                                 // Has to be read before the box ends, since the
                                                 // owner is expected to be enabled again afterwards.
                                                 ownerDisabled = !IsWindowEnabled(FrameHandle());
                                                 // What a screen reader is told of the box.
                                                 if (QAccessibleInterface* accessible =
                                                         QAccessible::queryAccessibleInterface(box)) {
                                                     role = accessible->role();
                                                     accessibleName = accessible->text(QAccessible::Name);
                                                 }
                                                 EndDialog(box, each.way);
                                             });
        ASSERT_TRUE(ended);
        EXPECT_EQ(title, "About Felvaro");
        EXPECT_EQ(role, QAccessible::Dialog);
        EXPECT_EQ(accessibleName, "About Felvaro");
        EXPECT_TRUE(texts.contains("Felvaro Version 1.0")) << texts.join(" | ").toStdString();
        // filter keeps the texts containing the word, so exactly one label may mention it.
        EXPECT_TRUE(texts.filter("Copyright").size() == 1) << texts.join(" | ").toStdString();
        EXPECT_TRUE(iconShown) << "no icon";
        EXPECT_TRUE(ownerDisabled) << "the main window took input while the box was up";
        EXPECT_TRUE(IsWindowEnabled(FrameHandle()));
        // The main window has the keyboard back at once: an accelerator and its menu's mnemonic work
        // with no click first.
        int updates = InitialUpdates();
        PressKeys("ctrl+n");
        // The count runs on across passes, hence the comparison with the value before the key: 0
        // to 1 in the first pass, 1 to 2 in the second.
        EXPECT_TRUE(WaitUntil([&] { return InitialUpdates() == updates + 1; })) << "Ctrl+N did nothing";
        PressKeys("alt+f");
        EXPECT_TRUE(WaitUntil([] { return OpenPopup() != nullptr && OpenPopup()->title() == "&File"; }))
            << "Alt+F opened no File menu";
        // Also clicks into the view, without which the menu bar would keep the keyboard into the
        // next pass.
        CloseMenus();
    }
}

} // namespace
