// The toolbar and status-bar controls as their owner sees them.
#include "WindowFixture.h"

#include <cstring>

namespace {

using namespace felvaro::test;
using ::testing::ElementsAre;

// Plays the toolbar's owner: the frame window records hot-item changes in m_hot and answers
// tooltip requests, while its message log supplies the commands. Tests act on the toolbar and then
// check what reached the frame.
class ToolbarTest : public HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        // The handler is installed before the window is created, so it is in place when the
        // toolbar first notifies. Every WM_NOTIFY structure begins with an NMHDR, whose code is
        // checked before casting to the larger type.
        m_frame.On(WM_NOTIFY, [this](HWND, UINT, WPARAM, LPARAM lParam) -> LRESULT {
            auto header = reinterpret_cast<NMHDR*>(lParam);
            if (header->code == TBN_HOTITEMCHANGE) {
                auto hot = reinterpret_cast<NMTBHOTITEM*>(lParam);
                m_hot.push_back({hot->idOld, hot->idNew, hot->dwFlags});
            } else if (header->code == TTN_NEEDTEXT) {
                auto info = reinterpret_cast<NMTTDISPINFO*>(lParam);
                if (header->idFrom == static_cast<UINT_PTR>(FileNew)) {
                    // An owner can answer in two ways, and both are used: copying into the
                    // structure's own buffer here, or pointing to a string below. The literal
                    // outlives the handler, so that pointer stays valid.
                    std::strcpy(info->szText, "New");
                } else if (header->idFrom == static_cast<UINT_PTR>(FileOpen)) {
                    info->lpszText = const_cast<LPSTR>("Open");
                }
            }
            return 0;
        });
        m_hFrame = m_frame.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 200, 100);
        m_toolbar = CreateBar(TOOLBARCLASSNAME, m_hFrame, ToolbarId, TBSTYLE_FLAT);
        ASSERT_NE(m_toolbar, nullptr);
        // The control has to be told the size of TBBUTTON before buttons are added, because that
        // is how it knows the layout of the array.
        SendMessage(m_toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        // Tests address these by position: 0 is FileNew, 1 is FileOpen, 2 is a separator without a
        // command, and 3 is EditCut, which starts disabled because its state is 0.
        const TBBUTTON buttons[] = {
            {0, FileNew, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
            {1, FileOpen, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
            {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0},
            {2, EditCut, 0, TBSTYLE_BUTTON, {}, 0, 0},
        };
        ASSERT_TRUE(SendMessage(m_toolbar, TB_ADDBUTTONS, 4, reinterpret_cast<LPARAM>(buttons)));
        // Drops the messages caused by building the windows, so tests see only what they trigger
        // themselves.
        m_frame.ClearMessages();
    }
    // Collects the command ids in order of arrival. The low word of wParam is the id, and lParam
    // must be the toolbar, which shows that a control sent the command rather than a menu.
    std::vector<int> Commands() const {
        std::vector<int> commands;
        for (const auto& msg : m_frame.Received(WM_COMMAND)) {
            EXPECT_EQ(reinterpret_cast<HWND>(msg.lParam), m_toolbar);
            commands.push_back(LOWORD(msg.wParam));
        }
        return commands;
    }
    struct Hot {
        int idOld;
        int idNew;
        DWORD flags;
        // Comparing all fields lets ElementsAre check a whole notification at once.
        bool operator==(const Hot&) const = default;
    };
    TestWindow m_frame;
    HWND m_hFrame = nullptr;
    HWND m_toolbar = nullptr;
    std::vector<Hot> m_hot;
};

TEST_F(ToolbarTest, ButtonsAndTheirStates) {
    EXPECT_EQ(SendMessage(m_toolbar, TB_BUTTONCOUNT, 0, 0), 4);
    TBBUTTON button{};
    ASSERT_TRUE(SendMessage(m_toolbar, TB_GETBUTTON, 1, reinterpret_cast<LPARAM>(&button)));
    EXPECT_EQ(button.idCommand, FileOpen);
    // Separators count as positions, so EditCut is at 3 although it is the third real button.
    EXPECT_EQ(SendMessage(m_toolbar, TB_COMMANDTOINDEX, EditCut, 0), 3);
    EXPECT_FALSE(SendMessage(m_toolbar, TB_ISBUTTONENABLED, EditCut, 0));
    SendMessage(m_toolbar, TB_ENABLEBUTTON, EditCut, MAKELONG(TRUE, 0));
    EXPECT_EQ(SendMessage(m_toolbar, TB_GETSTATE, EditCut, 0), TBSTATE_ENABLED);
    // TB_SETSTATE replaces the whole state, so the enabled flag must be repeated or checking the
    // button would disable it.
    SendMessage(m_toolbar, TB_SETSTATE, FileNew, MAKELONG(TBSTATE_ENABLED | TBSTATE_CHECKED, 0));
    EXPECT_TRUE(SendMessage(m_toolbar, TB_ISBUTTONCHECKED, FileNew, 0));
    EXPECT_EQ(SendMessage(m_toolbar, TB_GETSTATE, 12345, 0), -1);
}

TEST_F(ToolbarTest, ClickingAnEnabledButtonSendsItsCommandToTheOwner) {
    EXPECT_TRUE(Host().ClickToolbarButton(m_toolbar, 1));
    EXPECT_FALSE(Host().ClickToolbarButton(m_toolbar, 2)) << "a separator";
    EXPECT_FALSE(Host().ClickToolbarButton(m_toolbar, 3)) << "a disabled button";
    // Three clicks but one command: the separator and the disabled button must send nothing.
    EXPECT_THAT(Commands(), ElementsAre(FileOpen));
}

TEST_F(ToolbarTest, HoverNotifiesEnteringMovingAndLeaving) {
    Host().HoverToolbarButton(m_toolbar, 0);
    Host().HoverToolbarButton(m_toolbar, 1);
    Host().HoverToolbarButton(m_toolbar, 3); // disabled: like leaving the buttons
    // Nothing is hot any more, so this repeat must not send a second leaving notification.
    Host().HoverToolbarButton(m_toolbar, 3);
    // An id of 0 stands for no button: it is the old item on entering and the new item on leaving.
    // Moving straight between two buttons carries neither flag.
    EXPECT_THAT(m_hot,
                ElementsAre(Hot{0, FileNew, HICF_MOUSE | HICF_ENTERING}, Hot{FileNew, FileOpen, HICF_MOUSE},
                            Hot{FileOpen, 0, HICF_MOUSE | HICF_LEAVING}));
}

TEST_F(ToolbarTest, DisablingTheHotButtonEndsItsHover) {
    Host().HoverToolbarButton(m_toolbar, 0);
    SendMessage(m_toolbar, TB_ENABLEBUTTON, FileNew, MAKELONG(FALSE, 0));
    // Two notifications are expected: one for entering the button and one caused by disabling it,
    // without any pointer movement.
    ASSERT_EQ(m_hot.size(), 2u);
    EXPECT_EQ(m_hot[1].idNew, 0);
    EXPECT_EQ(SendMessage(m_toolbar, TB_GETHOTITEM, 0, 0), -1);
}

TEST_F(ToolbarTest, PointerMovesAreHitTestedAgainstTheButtons) {
    LRESULT size = SendMessage(m_toolbar, TB_GETBUTTONSIZE, 0, 0);
    // The button size is packed in one result with the width in the low word.
    int width = LOWORD(size);
    // Two pixels past the first button's width falls inside the second button, FileOpen. The
    // position is packed into lParam as in real mouse messages.
    SendMessage(m_toolbar, WM_MOUSEMOVE, 0, MAKELPARAM(width + 2, 3));
    SendMessage(m_toolbar, WM_LBUTTONUP, 0, MAKELPARAM(width + 2, 3));
    EXPECT_EQ(m_hot.back().idNew, FileOpen);
    EXPECT_THAT(Commands(), ElementsAre(FileOpen));
    // Five button widths lies beyond the four items, and a negative hit-test result means that the
    // point is on no button.
    POINT beyond{width * 5, 3};
    EXPECT_LT(SendMessage(m_toolbar, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&beyond)), 0);
}

TEST_F(ToolbarTest, TooltipsComeFromTheOwner) {
    EXPECT_EQ(Host().ToolbarTooltip(m_toolbar, 0), "New");
    EXPECT_EQ(Host().ToolbarTooltip(m_toolbar, 1), "Open");
    // The fixture's handler answers for FileNew and FileOpen only, so EditCut's text stays empty.
    EXPECT_EQ(Host().ToolbarTooltip(m_toolbar, 3), "") << "the owner gave no text";
    EXPECT_EQ(Host().ToolbarTooltip(m_toolbar, 2), "") << "separators have none";
}

TEST_F(ToolbarTest, BitmapImagesAreCutAtTheBitmapSize) {
    // Two 16 by 15 images side by side: the left one red, the right one blue.
    BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 32, 15, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<BYTE> dib(sizeof(header));
    std::memcpy(dib.data(), &header, sizeof(header));
    for (int row = 0; row < 15; ++row) {
        for (int x = 0; x < 32; ++x) {
            // Pixels of a 24-bit DIB are stored blue, green, red, so 0, 0, 255 is red. Since the
            // rows are identical, their bottom-up order makes no difference.
            dib.insert(dib.end(), x < 16 ? std::initializer_list<BYTE>{0, 0, 255}
                                         : std::initializer_list<BYTE>{255, 0, 0});
        }
    }
    HBITMAP bitmap = CreateBitmapFromDib(dib.data(), static_cast<DWORD>(dib.size()));
    TBADDBITMAP add{nullptr, reinterpret_cast<UINT_PTR>(bitmap)};
    // TB_ADDBITMAP returns the index of the first image added: 0 for the first two images, and 2
    // for the next.
    EXPECT_EQ(SendMessage(m_toolbar, TB_ADDBITMAP, 2, reinterpret_cast<LPARAM>(&add)), 0);
    // Asks for one image from the same two-image bitmap, so just the left, red one should be
    // appended.
    EXPECT_EQ(SendMessage(m_toolbar, TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&add)), 2) << "appended after";
    HostToolbar state;
    ASSERT_TRUE(HostGetToolbar(m_toolbar, &state));
    // Three images of 16 pixels make 48. Adding the whole bitmap a second time would have made 64.
    EXPECT_EQ(state.images.widthPx, 48);
    EXPECT_EQ(state.images.heightPx, 15);
    // These are the first pixels of the three images in the top row: red, blue, and red again,
    // with full alpha in the highest byte.
    EXPECT_EQ(state.images.pixels[0], 0xFFFF0000u);
    EXPECT_EQ(state.images.pixels[16], 0xFF0000FFu);
    EXPECT_EQ(state.images.pixels[32], 0xFFFF0000u);
    // With a module instead of a null instance, the number is a resource id. No such bitmap is
    // found, and the result is -1.
    TBADDBITMAP missing{GetModuleHandle(nullptr), 4242};
    EXPECT_EQ(SendMessage(m_toolbar, TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&missing)), -1);
}

class StatusBarTest : public HeadlessFixture {};

TEST_F(StatusBarTest, PanesKeepTheirEdgesAndTexts) {
    TestWindow frame;
    HWND hFrame = frame.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 300, 100);
    HWND bar = CreateBar(STATUSCLASSNAME, hFrame, StatusBarId);
    ASSERT_NE(bar, nullptr);
    // These are the right edges of the panes, not widths, so the last pane starts at 250.
    const int edges[] = {200, 250, -1};
    ASSERT_TRUE(SendMessage(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges)));
    SendMessage(bar, SB_SETTEXT, 0, reinterpret_cast<LPARAM>("Ready"));
    // The pane index and the drawing style travel together in wParam. SB_GETTEXT returns the style
    // in its high word and the text length in its low word.
    SendMessage(bar, SB_SETTEXT, 1 | SBT_NOBORDERS, reinterpret_cast<LPARAM>("CAP"));
    char text[16];
    // This message passes no buffer size, so the array must be large enough for the text and its
    // terminating NUL.
    LRESULT result = SendMessage(bar, SB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "CAP");
    EXPECT_EQ(LOWORD(result), 3);
    EXPECT_EQ(HIWORD(result), SBT_NOBORDERS);
    RECT pane{};
    ASSERT_TRUE(SendMessage(bar, SB_GETRECT, 2, reinterpret_cast<LPARAM>(&pane)));
    EXPECT_EQ(pane.left, 250);
    EXPECT_EQ(pane.right, 300) << "-1 reaches the right border";
    EXPECT_EQ(SendMessage(bar, SB_GETPARTS, 0, 0), 3);
    // Index 5 is out of range with three panes, and the call reports failure.
    EXPECT_FALSE(SendMessage(bar, SB_SETTEXT, 5, reinterpret_cast<LPARAM>("x")));
    const int one[] = {-1};
    // Going from three panes to one removes the last two. Pane 0 gets a new right edge but has to
    // keep "Ready".
    SendMessage(bar, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(one));
    SendMessage(bar, SB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Ready") << "panes that stay keep their text";
}

} // namespace
