// The status bar: prompts while a menu item is under the pointer, "Ready" after, the lock indicators,
// and a message pane that stretches while the indicator panes keep their widths.
#include "GuiTestApp.h"

#include <QLabel>

namespace {

// Moves the pointer, presses keys and resizes the main frame, then reads the outcome from the
// status bar's panes, by their text or by their geometry. Effects arrive while the loop runs, so
// the tests poll for them instead of checking right after the input.
class StatusBarTest : public GuiAppFixture {};

TEST_F(StatusBarTest, HoveredMenuItemShowsItsPromptThenReady) {
    QMenu* popup = OpenMenuByMouse("&Test");
    ASSERT_NE(popup, nullptr);
    MoveMouseTo(CenterOf(popup, popup->actionGeometry(PopupAction(popup, "Dialog"))));
    EXPECT_TRUE(WaitUntil([this] { return PaneText(0) == "Show the test dialog"; }));
    MoveMouseTo(CenterOf(popup, popup->actionGeometry(PopupAction(popup, "Count"))));
    EXPECT_TRUE(WaitUntil([this] { return PaneText(0) == "Count one more command"; }));
    PressKeys("Escape");
    PressKeys("Escape");
    // Both conditions have to hold in the same poll, because the popup can be gone before pane 0
    // is back to its idle text.
    EXPECT_TRUE(WaitUntil([this] { return OpenPopup() == nullptr && PaneText(0) == "Ready"; }))
        << PaneText(0).toStdString();
}

TEST_F(StatusBarTest, LockKeysTurnTheirIndicatorsOnAndOff) {
    struct Case {
        const char* key;
        int virtualKey;
        int pane;
        const char* text;
    };
    const Case cases[] = {{"Caps_Lock", VK_CAPITAL, 1, "CAP"}, {"Num_Lock", VK_NUMLOCK, 2, "NUM"}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.key);
        // The low bit of GetKeyState is the toggle, the high bit tells whether the key is down:
        // 0x0001 & 1 is 1 for a lock that is on and released.
        if ((GetKeyState(each.virtualKey) & 1) != 0) {
            PressKeys(each.key); // left on by someone else: start from off
        }
        // Without this wait, text left from a lock that was on could satisfy the check after the
        // next key press.
        ASSERT_TRUE(WaitUntil(
            [&] { return (GetKeyState(each.virtualKey) & 1) == 0 && PaneText(each.pane).isEmpty(); }));
        PressKeys(each.key);
        EXPECT_TRUE(WaitUntil([&] { return PaneText(each.pane) == each.text; }))
            << PaneText(each.pane).toStdString();
        PressKeys(each.key);
        EXPECT_TRUE(WaitUntil([&] { return PaneText(each.pane).isEmpty(); }))
            << PaneText(each.pane).toStdString();
    }
}

TEST_F(StatusBarTest, MessagePaneStretchesAndIndicatorsKeepTheirWidths) {
    StatusBarWindow* bar = StatusBarWidget();
    ASSERT_EQ(bar->PaneCount(), 4);
    int messageWidth = bar->Pane(0)->width();
    int indicatorWidth = bar->Pane(1)->width();
    FrameWidget()->resize(FrameWidget()->width() + 120, FrameWidget()->height());
    EXPECT_TRUE(WaitUntil([&] { return bar->Pane(0)->width() == messageWidth + 120; }))
        << bar->Pane(0)->width() << " was " << messageWidth;
    EXPECT_EQ(bar->Pane(1)->width(), indicatorWidth);
    // QRect::right() is left + width - 1, so a pane flush with a 600-pixel parent gives 599; the
    // check accepts 596 and up.
    EXPECT_GE(bar->Pane(3)->geometry().right(), bar->Pane(3)->parentWidget()->width() - 4)
        << "the last pane reaches the border";
}

} // namespace
