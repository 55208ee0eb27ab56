// Accelerator keys, translated by the message loop (and nothing else: no Qt shortcut runs them twice).
#include "GuiTestApp.h"

namespace {

class AcceleratorTest : public GuiAppFixture {};

TEST_F(AcceleratorTest, KeyCombinationSendsItsCommandOnce) {
    PressKeys("ctrl+k");
    ASSERT_TRUE(WaitUntil([] { return g_gui.commands == 1; }));
    SettleInput();
    EXPECT_EQ(g_gui.commands, 1);
}

TEST_F(AcceleratorTest, KeyOfACommandNobodyHandlesDoesNothing) {
    PressKeys("ctrl+z");
    // The key arrived; the framework finds Undo unavailable and sends nothing.
    ASSERT_TRUE(WaitUntil([this] { return LoopSaw(WM_KEYDOWN, 'Z'); }));
    SettleInput();
    EXPECT_FALSE(FrameReceivedCommand(ID_EDIT_UNDO));
    EXPECT_EQ(g_gui.commands, 0);
}

} // namespace
