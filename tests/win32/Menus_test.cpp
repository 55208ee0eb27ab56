// Menus from templates, item states, and what a window hears while its menu bar is used.
#include "WindowFixture.h"

namespace {

using namespace felvaro::test;
using ::testing::ElementsAre;

// Loads a three-level menu from a flat template, attaches it to a live window, and checks its
// structure, its item states and the messages its use produces. The fixture builds the menu before
// the window, because the menu is handed over at creation. Tests then either call the menu
// functions on m_menu directly, or let Host() act as the user and read back what m_window
// recorded. Both routes reach the same menu, so a state set by one decides what the other may
// choose.
constexpr WORD ViewToolbar = ToolbarId;
constexpr WORD Nested = 40001;

// The list is flat and read depth first: MF_POPUP opens a level with the next entry, and MF_END
// marks the last item of the current one. Nested ends the &More level, and since &More carries
// MF_END itself, &View ends there too, so &Help is back on the bar.
const MENUITEMTEMPLATE s_menu[] = {
    {MF_POPUP, 0, "&File"},
    {0, FileNew, "&New\tCtrl+N"},
    {0, FileOpen, "&Open...\tCtrl+O"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_GRAYED, RecentFile, "Recent File"},
    {0, 0, ""},
    {MF_END, AppExit, "E&xit"},
    {MF_POPUP, 0, "&View"},
    {MF_CHECKED, ViewToolbar, "&Toolbar"},
    {MF_POPUP | MF_END, 0, "&More"},
    {MF_END, Nested, "Nested"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_END, AppAbout, "&About"},
};

class MenusTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        m_menu = LoadMenuIndirect(s_menu, sizeof(s_menu) / sizeof(s_menu[0]));
        ASSERT_NE(m_menu, nullptr);
        CreateSettled(WS_OVERLAPPEDWINDOW | WS_VISIBLE, m_menu);
    }
    HMENU FilePopup() const { return GetSubMenu(m_menu, 0); }
    // Belongs to the window once that is created; destroying the window destroys the menu and its
    // popups.
    HMENU m_menu = nullptr;
};

TEST_F(MenusTest, TemplateBuildsTheItemsLevelByLevel) {
    EXPECT_EQ(GetMenu(m_hWnd), m_menu);
    ASSERT_EQ(GetMenuItemCount(m_menu), 3);
    HMENU file = FilePopup();
    ASSERT_EQ(GetMenuItemCount(file), 6);
    EXPECT_EQ(GetMenuItemID(file, 0), FileNew);
    EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuState(file, 4, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR))
        << "an item with id 0 and no text is a separator";
    // By command, the search starts at the bar and goes down into the popups, so the bar's handle
    // is enough.
    EXPECT_EQ(GetMenuState(m_menu, RecentFile, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(m_menu, ViewToolbar, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(GetMenuItemID(m_menu, 0), static_cast<UINT>(-1)) << "a popup has no id";
    EXPECT_EQ(GetMenuState(m_menu, 0, MF_BYPOSITION) >> 8, 6u) << "a popup's state holds its item count";
    HMENU more = GetSubMenu(GetSubMenu(m_menu, 1), 1);
    EXPECT_EQ(GetMenuItemID(more, 0), Nested);
    char text[32];
    // The length leaves out the terminator: 8 characters for "&Open...", 1 for the tab and 6 for
    // "Ctrl+O" make 15.
    EXPECT_EQ(GetMenuString(m_menu, FileOpen, text, sizeof(text), MF_BYCOMMAND), 15);
    EXPECT_STREQ(text, "&Open...\tCtrl+O");
}

TEST_F(MenusTest, TemplateEndingInsideAPopupIsRejected) {
    // MF_END on &File closes the bar, but the popup's own level has no item with MF_END, so the
    // entries run out while it is still open.
    const MENUITEMTEMPLATE broken[] = {{MF_POPUP | MF_END, 0, "&File"}, {0, FileNew, "&New"}};
    EXPECT_EQ(LoadMenuIndirect(broken, 2), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
}

TEST_F(MenusTest, ItemStatesChangeAndReportTheirPreviousValue) {
    EXPECT_EQ(CheckMenuItem(m_menu, ViewToolbar, MF_BYCOMMAND | MF_UNCHECKED),
              static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(m_menu, ViewToolbar, MF_BYCOMMAND) & MF_CHECKED, 0u);
    // The result is the state before the call, so the second call reports the graying done by the
    // first.
    EXPECT_EQ(EnableMenuItem(m_menu, FileNew, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(m_menu, FileNew, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(CheckMenuItem(m_menu, 999, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_EQ(GetMenuState(m_menu, 999, MF_BYCOMMAND), static_cast<UINT>(-1));
}

TEST_F(MenusTest, ItemsAreInsertedModifiedAndDeleted) {
    HMENU file = FilePopup();
    // Inserts before RecentFile, which stood at position 3 and now moves to 4.
    ASSERT_TRUE(InsertMenu(file, RecentFile, MF_BYCOMMAND | MF_STRING, RecentFile + 1, "&1 a.txt"));
    EXPECT_EQ(GetMenuItemID(file, 3), static_cast<UINT>(RecentFile + 1));
    ASSERT_TRUE(ModifyMenu(file, RecentFile, MF_BYCOMMAND | MF_STRING, RecentFile, "&2 b.txt"));
    char text[16];
    GetMenuString(file, RecentFile, text, sizeof(text), MF_BYCOMMAND);
    EXPECT_STREQ(text, "&2 b.txt");
    EXPECT_EQ(GetMenuState(file, RecentFile, MF_BYCOMMAND) & MF_GRAYED, 0u)
        << "modify replaces the state too";
    // Deleting by command through the bar also finds the item inside File, taking its count from 7
    // back to 6.
    ASSERT_TRUE(DeleteMenu(m_menu, RecentFile + 1, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(file), 6);
    HMENU view = GetSubMenu(m_menu, 1);
    ASSERT_TRUE(RemoveMenu(m_menu, 1, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(view)) << "a removed popup stays alive";
    ASSERT_TRUE(AppendMenu(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View"));
    // View was appended at the end, so the bar now reads File, Help, View and position 1 is Help.
    HMENU help = GetSubMenu(m_menu, 1);
    ASSERT_TRUE(DeleteMenu(m_menu, 1, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(help)) << "a deleted popup is destroyed";
}

TEST_F(MenusTest, OpeningHoveringAndClosingSendTheMenuMessages) {
    HMENU file = Host().OpenMenu(m_hWnd, 0);
    ASSERT_EQ(file, FilePopup());
    Host().HoverMenuItem(m_hWnd, file, 1);
    Host().CloseMenu(m_hWnd);
    auto popups = m_window.Received(WM_INITMENUPOPUP);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HMENU>(popups[0].wParam), file);
    // The low word is the popup's position in its parent, 0 for File.
    EXPECT_EQ(LOWORD(popups[0].lParam), 0);
    auto selects = m_window.Received(WM_MENUSELECT);
    ASSERT_EQ(selects.size(), 2u);
    EXPECT_EQ(LOWORD(selects[0].wParam), FileOpen);
    EXPECT_EQ(reinterpret_cast<HMENU>(selects[0].lParam), file);
    EXPECT_EQ(HIWORD(selects[1].wParam), 0xFFFF) << "the closing form";
    EXPECT_EQ(selects[1].lParam, 0);
    EXPECT_EQ(m_window.Count(WM_INITMENU), 1);
}

TEST_F(MenusTest, ChoosingAnEnabledItemSendsItsCommand) {
    EXPECT_TRUE(Host().ChooseMenuCommand(m_hWnd, Nested));
    auto commands = m_window.Received(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(Nested, 0));
    // The item lies two levels down, so each popup on the way to it is initialised.
    EXPECT_EQ(m_window.Count(WM_INITMENUPOPUP), 2) << "View, then More";
}

TEST_F(MenusTest, ChoosingAGrayedItemSeparatorOrPopupDoesNothing) {
    EXPECT_FALSE(Host().ChooseMenuCommand(m_hWnd, RecentFile));
    HMENU file = Host().OpenMenu(m_hWnd, 0);
    // Position 2 in File is the separator; position 1 on the bar, tried next, is the View popup.
    EXPECT_FALSE(Host().ChooseMenuItem(m_hWnd, file, 2));
    EXPECT_FALSE(Host().ChooseMenuItem(m_hWnd, m_menu, 1));
    Host().CloseMenu(m_hWnd);
    // Lets any queued command arrive before the count is taken.
    Host().Pump();
    EXPECT_EQ(m_window.Count(WM_COMMAND), 0);
}

TEST_F(MenusTest, AnItemDisabledDuringInitMenuPopupCannotBeChosen) {
    // Runs while the popup opens, before the choice is settled; wParam is the popup's handle.
    m_window.On(WM_INITMENUPOPUP, [](HWND, UINT, WPARAM wParam, LPARAM) -> LRESULT {
        EnableMenuItem(reinterpret_cast<HMENU>(wParam), FileNew, MF_BYCOMMAND | MF_GRAYED);
        return 0;
    });
    EXPECT_FALSE(Host().ChooseMenuCommand(m_hWnd, FileNew));
    EXPECT_EQ(m_window.Count(WM_COMMAND), 0);
}

TEST_F(MenusTest, DestroyingTheWindowDestroysItsMenu) {
    // Fetched first, because the popup can no longer be reached through m_menu after the window is
    // gone.
    HMENU file = FilePopup();
    DestroyWindow(m_hWnd);
    EXPECT_FALSE(IsMenu(m_menu));
    EXPECT_FALSE(IsMenu(file));
}

} // namespace
