// The program's resources as the window system hands them out: every string, the menu, the accelerators,
// the toolbar and its pictures, the icons, the About box and the version block. Expected values are typed
// here from the program's interface description, not copied from the tables.
#include "res/Resources.h"

#include "res/resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Registration is shared by the whole process, so each test starts from an empty set of resources
// and leaves an empty one behind.
class ResourcesTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a failed registration is reported
    // once and not as a string of missing resources.
    void SetUp() override {
        UnregisterAllResources();
        ASSERT_TRUE(RegisterFelvaroResources());
    }
    // Runs even when the body stopped at a failed ASSERT, so nothing carries over to the next
    // test.
    void TearDown() override { UnregisterAllResources(); }

    // The registered bytes of one resource.
    static std::vector<BYTE> Bytes(UINT id, LPCSTR type) {
        HRSRC resource = FindResource(nullptr, MAKEINTRESOURCE(id), type);
        if (resource == nullptr) {
            // ASSERT macros need a function returning void, so a missing resource is recorded this
            // way and gives an empty vector. Callers check the size before they read at fixed
            // offsets.
            ADD_FAILURE() << "no resource " << id;
            return {};
        }
        auto data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, resource)));
        // A copy, so it does not depend on the registered memory afterwards.
        return {data, data + SizeofResource(nullptr, resource)};
    }
};

// Reads a little-endian word: the bytes 0x42 0x4D give 0x4D42. at() throws when the offset is past
// the end, which fails the test instead of reading stray memory.
WORD Word(const std::vector<BYTE>& bytes, size_t offset) {
    return static_cast<WORD>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

// The low word comes first. The high word is widened before the shift, so a top bit set in it does
// not land in the sign of an int.
DWORD Dword(const std::vector<BYTE>& bytes, size_t offset) {
    return Word(bytes, offset) | static_cast<DWORD>(Word(bytes, offset + 2)) << 16;
}

struct StringCase {
    UINT id;
    const char* text;
};

// In command strings the part before the line break is the status bar prompt and the part after it
// is the tooltip. String 128 has seven parts separated by line breaks, where the place of a part
// gives its meaning, so the empty ones must stay.
const StringCase s_ExpectedStrings[] = {
    {128, "Felvaro\n\nFelvar\n\n\nFelvaro.Document\nFelvar Document"},
    {57344, "Felvaro"},
    {57345, "Ready"},
    {57600, "Create a new document\nNew"},
    {57601, "Open an existing document\nOpen"},
    {57602, "Close the active document\nClose"},
    {57603, "Save the active document\nSave"},
    {57604, "Save the active document with a new name\nSave As"},
    {57632, "Erase the selection\nErase"},
    {57633, "Erase everything\nErase All"},
    {57634, "Copy the selection and put it on the Clipboard\nCopy"},
    {57635, "Cut the selection and put it on the Clipboard\nCut"},
    {57636, "Find the specified text\nFind"},
    {57637, "Insert Clipboard contents\nPaste"},
    {57640, "Repeat the last action\nRepeat"},
    {57641, "Replace specific text with different text\nReplace"},
    {57642, "Select the entire document\nSelect All"},
    {57643, "Undo the last action\nUndo"},
    {57644, "Redo the previously undone action\nRedo"},
    {57653, "Split the active window into panes\nSplit"},
    {57664, "Display program information, version number and copyright\nAbout"},
    {57665, "Quit the application; prompts to save documents\nExit"},
    {57680, "Switch to the next window pane\nNext Pane"},
    {57681, "Switch back to the previous window pane\nPrevious Pane"},
    {59136, "EXT"},
    {59137, "CAP"},
    {59138, "NUM"},
    {59139, "SCRL"},
    {59140, "OVR"},
    {59141, "REC"},
    {59392, "Show or hide the toolbar\nToggle ToolBar"},
    {59393, "Show or hide the status bar\nToggle StatusBar"},
    {61184, "Change the window size"},
    {61185, "Change the window position"},
    {61186, "Reduce the window to an icon"},
    {61187, "Enlarge the window to full size"},
    {61188, "Switch to the next document window"},
    {61189, "Switch to the previous document window"},
    {61190, "Close the active window and prompts to save the documents"},
    {61202, "Restore the window to normal size"},
    {61203, "Activate Task List"},
};

// Ids 57616 to 57631 share one text, so they are checked by a loop and kept out of the table.
constexpr UINT FirstRecentFile = 57616;
constexpr UINT RecentFileStrings = 16;

// LoadString returns the number of characters without the terminator, and 0 for an id that has no
// string, so a missing string comes back empty.
std::string LoadedString(UINT id) {
    char buffer[512] = {};
    int length = LoadString(nullptr, id, buffer, sizeof buffer);
    return std::string(buffer, static_cast<size_t>(length));
}

TEST_F(ResourcesTest, EveryStringOfTheTableLoadsExactly) {
    for (const StringCase& expected : s_ExpectedStrings) {
        SCOPED_TRACE(expected.id);
        EXPECT_EQ(LoadedString(expected.id), expected.text);
    }
    for (UINT id = FirstRecentFile; id < FirstRecentFile + RecentFileStrings; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(LoadedString(id), "Open this document");
    }
}

// A string too many would give a command a prompt or tooltip it must not have, as Print (57607) would.
TEST_F(ResourcesTest, StringTableHoldsNoOtherString) {
    std::set<UINT> expectedIds;
    for (const StringCase& expected : s_ExpectedStrings) {
        expectedIds.insert(expected.id);
    }
    for (UINT id = FirstRecentFile; id < FirstRecentFile + RecentFileStrings; ++id) {
        expectedIds.insert(id);
    }
    // Covers every 16-bit id. The counter is wider than 16 bits because a WORD would wrap from
    // 0xFFFF to 0 and the loop would not end.
    for (UINT id = 0; id <= 0xFFFF; ++id) {
        // Fails in both directions, for an expected string that is absent and for an unexpected
        // one that is present.
        EXPECT_EQ(!LoadedString(id).empty(), expectedIds.count(id) == 1) << "string " << id;
    }
}

struct MenuItemCase {
    const char* text; // nullptr: a separator
    UINT id;
    UINT stateBits; // MF_GRAYED / MF_DISABLED / MF_CHECKED as loaded
};

struct MenuCase {
    const char* title;
    std::vector<MenuItemCase> items;
};

// The & marks the mnemonic and the text after the tab is only a label; the keys themselves come
// from the accelerator table, which has its own test. Recent File uses the first id of the recent
// file range and starts out grayed.
const MenuCase s_ExpectedMenu[] = {
    {"&File",
     {{"&New\tCtrl+N", 57600, 0},
      {"&Open...\tCtrl+O", 57601, 0},
      {"&Save\tCtrl+S", 57603, 0},
      {"Save &As...", 57604, 0},
      {nullptr, 0, 0},
      {"Recent File", 57616, MF_GRAYED},
      {nullptr, 0, 0},
      {"E&xit", 57665, 0}}},
    {"&Edit",
     {{"&Undo\tCtrl+Z", 57643, 0},
      {nullptr, 0, 0},
      {"Cu&t\tCtrl+X", 57635, 0},
      {"&Copy\tCtrl+C", 57634, 0},
      {"&Paste\tCtrl+V", 57637, 0}}},
    {"&View", {{"&Toolbar", 59392, 0}, {"&Status Bar", 59393, 0}}},
    {"&Help", {{"&About Felvaro...", 57664, 0}}},
};

// Looks up by position because popups have no command id to search for. The zeroed buffer makes a
// failed call return an empty string.
std::string MenuString(HMENU menu, int position) {
    char buffer[256] = {};
    GetMenuString(menu, static_cast<UINT>(position), buffer, sizeof buffer, MF_BYPOSITION);
    return buffer;
}

TEST_F(ResourcesTest, MenuHasItsPopupsAndItemsInOrder) {
    HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(IDR_MAIN));
    ASSERT_NE(menu, nullptr);
    // Fatal, because the loop indexes the popups and the expected menus by the same number.
    ASSERT_EQ(GetMenuItemCount(menu), 4);
    for (int popupIndex = 0; popupIndex < 4; ++popupIndex) {
        const MenuCase& expected = s_ExpectedMenu[popupIndex];
        SCOPED_TRACE(expected.title);
        EXPECT_EQ(MenuString(menu, popupIndex), expected.title);
        HMENU popup = GetSubMenu(menu, popupIndex);
        ASSERT_NE(popup, nullptr);
        // The counts must agree before positions are used as indices into the expected items.
        ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(expected.items.size()));
        for (int position = 0; position < GetMenuItemCount(popup); ++position) {
            const MenuItemCase& item = expected.items[static_cast<size_t>(position)];
            SCOPED_TRACE(position);
            UINT state = GetMenuState(popup, static_cast<UINT>(position), MF_BYPOSITION);
            if (item.text == nullptr) {
                EXPECT_NE(state & MF_SEPARATOR, 0u);
                // A separator has neither text nor command to compare.
                continue;
            }
            EXPECT_EQ(MenuString(popup, position), item.text);
            EXPECT_EQ(GetMenuItemID(popup, position), item.id);
            // The mask also covers the separator and popup bits, so an item of the wrong kind
            // fails here even when its text and id match.
            EXPECT_EQ(state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP),
                      item.stateBits);
        }
    }
    // A menu that belongs to no window has to be destroyed by its owner; the popups go with it.
    DestroyMenu(menu);
}

TEST_F(ResourcesTest, AcceleratorsAreVirtualKeysInOrder) {
    // Undo, cut, copy and paste each have two keys, such as Ctrl+Z and Alt+Backspace for 57643.
    // Letters stand for their own virtual key codes.
    const ACCEL expected[] = {
        {FVIRTKEY | FCONTROL, 'N', 57600},     {FVIRTKEY | FCONTROL, 'O', 57601},
        {FVIRTKEY | FCONTROL, 'S', 57603},     {FVIRTKEY | FCONTROL, 'Z', 57643},
        {FVIRTKEY | FCONTROL, 'X', 57635},     {FVIRTKEY | FCONTROL, 'C', 57634},
        {FVIRTKEY | FCONTROL, 'V', 57637},     {FVIRTKEY | FALT, VK_BACK, 57643},
        {FVIRTKEY | FSHIFT, VK_DELETE, 57635}, {FVIRTKEY | FCONTROL, VK_INSERT, 57634},
        {FVIRTKEY | FSHIFT, VK_INSERT, 57637}, {FVIRTKEY, VK_F6, 57680},
        {FVIRTKEY | FSHIFT, VK_F6, 57681},
    };
    HACCEL table = LoadAccelerators(nullptr, MAKEINTRESOURCE(IDR_MAIN));
    ASSERT_NE(table, nullptr);
    // Room for more than the thirteen expected entries, so a surplus one shows up in the count
    // instead of being cut off.
    ACCEL loaded[32] = {};
    ASSERT_EQ(CopyAcceleratorTable(table, loaded, 32), 13);
    for (size_t index = 0; index < 13; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(loaded[index].fVirt, expected[index].fVirt);
        EXPECT_EQ(loaded[index].key, expected[index].key);
        EXPECT_EQ(loaded[index].cmd, expected[index].cmd);
    }
    DestroyAcceleratorTable(table);
}

TEST_F(ResourcesTest, ToolbarWordsListTheButtonsWithSeparators) {
    // Four header words come first: version 1, a picture size of 16 by 15, and 11 items. The items
    // follow, with 0 for a separator, which leaves eight buttons. Button 57607 is in the list
    // although the string table must hold no string for it.
    const std::vector<WORD> expected = {1,     16,    15,    11, 57600, 57601, 57603, 0,
                                        57635, 57634, 57637, 0,  57607, 0,     57664};
    std::vector<BYTE> bytes = Bytes(IDR_MAIN, RT_TOOLBAR);
    ASSERT_EQ(bytes.size(), expected.size() * 2);
    for (size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(Word(bytes, index * 2), expected[index]) << "word " << index;
    }
}

TEST_F(ResourcesTest, ToolbarBitmapIsEightSixteenColourPictures) {
    std::vector<BYTE> bytes = Bytes(IDR_MAIN, RT_BITMAP);
    // The least that holds the file header, the info header and sixteen palette entries of 4
    // bytes, so the fixed offsets below stay inside the data.
    ASSERT_GE(bytes.size(), 14u + 40u + 64u);
    EXPECT_EQ(Word(bytes, 0), 0x4D42); // "BM"
    EXPECT_EQ(Dword(bytes, 2), bytes.size());
    const size_t info = 14;
    EXPECT_EQ(Dword(bytes, info), 40u);
    // Eight pictures of 16 pixels side by side.
    EXPECT_EQ(static_cast<LONG>(Dword(bytes, info + 4)), 128);
    // A positive height means the rows are stored bottom up.
    EXPECT_EQ(static_cast<LONG>(Dword(bytes, info + 8)), 15);
    EXPECT_EQ(Word(bytes, info + 12), 1); // planes
    EXPECT_EQ(Word(bytes, info + 14), 4); // bits a pixel
    EXPECT_EQ(Dword(bytes, info + 16), static_cast<DWORD>(BI_RGB));
    // For a 4-bit image a colour count of 0 means the full sixteen.
    DWORD colours = Dword(bytes, info + 32);
    EXPECT_TRUE(colours == 0 || colours == 16) << colours;
    // Palette, then 15 rows of 64 bytes (128 pixels at 4 bits, already a multiple of 4 bytes).
    EXPECT_EQ(Dword(bytes, 10), 14u + 40u + 16u * 4u);
    // 118 bytes before the pixels and 960 of pixels, 1078 in all, with nothing after them.
    EXPECT_EQ(bytes.size(), 14u + 40u + 16u * 4u + 15u * 64u);
}

// Each button has a picture of its own: none left blank (all background) and no two the same.
TEST_F(ResourcesTest, ToolbarPicturesAreDrawnAndDistinct) {
    HBITMAP bitmap = LoadBitmap(nullptr, MAKEINTRESOURCE(IDR_MAIN));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info = {};
    ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0);
    ASSERT_EQ(info.bmWidth, 128);
    ASSERT_EQ(info.bmHeight, 15);
    auto pixels = static_cast<const DWORD*>(info.bmBits);
    // The first pixel is taken as the background colour for all eight pictures.
    const DWORD background = pixels[0];
    std::vector<std::vector<DWORD>> pictures(8);
    for (int picture = 0; picture < 8; ++picture) {
        int drawn = 0;
        for (int y = 0; y < 15; ++y) {
            for (int x = 0; x < 16; ++x) {
                // The pictures lie side by side in rows of 128, so pixel (3, 2) of picture 5 is at
                // 2 * 128 + 5 * 16 + 3 = 339.
                DWORD pixel = pixels[y * 128 + picture * 16 + x];
                pictures[static_cast<size_t>(picture)].push_back(pixel);
                drawn += pixel != background ? 1 : 0;
            }
        }
        // More than 16 of the 240 pixels must differ from the background, so a stray dot or a
        // single line does not count as a picture.
        EXPECT_GT(drawn, 16) << "picture " << picture << " is nearly empty";
        // Comparing with the earlier pictures alone still meets each of the 28 pairs once.
        for (int earlier = 0; earlier < picture; ++earlier) {
            EXPECT_NE(pictures[static_cast<size_t>(picture)], pictures[static_cast<size_t>(earlier)])
                << "pictures " << earlier << " and " << picture;
        }
    }
    DeleteObject(bitmap);
}

// An icon group is an .ico file: a directory of images, each a 4-bit DIB of twice its height (colour
// rows, then the AND mask).
TEST_F(ResourcesTest, IconGroupsHoldA32And16PixelSixteenColourImage) {
    for (UINT id : {128u, 129u}) {
        SCOPED_TRACE(id);
        std::vector<BYTE> bytes = Bytes(id, RT_GROUP_ICON);
        // A 6-byte header and two directory entries of 16 bytes.
        ASSERT_GE(bytes.size(), 6u + 2 * 16u);
        EXPECT_EQ(Word(bytes, 0), 0);
        EXPECT_EQ(Word(bytes, 2), 1); // icon, not cursor
        ASSERT_EQ(Word(bytes, 4), 2);
        const int sides[] = {32, 16};
        for (size_t entry = 0; entry < 2; ++entry) {
            // Entries start at 6 and 22. In each, the sides are the first two bytes, the bit depth
            // is at 6, the image size at 8 and the image offset at 12.
            const size_t at = 6 + entry * 16;
            const int side = sides[entry];
            EXPECT_EQ(bytes.at(at), side);
            EXPECT_EQ(bytes.at(at + 1), side);
            EXPECT_EQ(bytes.at(at + 2), 16); // colours
            EXPECT_EQ(Word(bytes, at + 6), 4);
            DWORD imageSize = Dword(bytes, at + 8);
            DWORD offset = Dword(bytes, at + 12);
            // The image must lie inside the resource before its header is read through the offset.
            ASSERT_LE(static_cast<size_t>(offset) + imageSize, bytes.size());
            // Rows are padded to 4 bytes. Side 32 gives 16 bytes of colour and 4 of mask; side 16
            // gives 8 and 4, where the mask needs only 2 before padding.
            const size_t stride4 = (static_cast<size_t>(side) * 4 + 31) / 32 * 4;
            const size_t stride1 = (static_cast<size_t>(side) + 31) / 32 * 4;
            // Comes to 40 + 64 + 20 * 32 = 744 bytes for the large image and 40 + 64 + 12 * 16 =
            // 296 for the small one.
            EXPECT_EQ(imageSize, 40 + 16 * 4 + (stride4 + stride1) * static_cast<size_t>(side));
            EXPECT_EQ(static_cast<LONG>(Dword(bytes, offset + 4)), side);
            EXPECT_EQ(static_cast<LONG>(Dword(bytes, offset + 8)), 2 * side);
            EXPECT_EQ(Word(bytes, offset + 14), 4);
            EXPECT_EQ(Dword(bytes, offset + 16), static_cast<DWORD>(BI_RGB));
        }
        // Each size is asked for by number, so both images of the group are loaded and not just
        // the default one.
        HICON large = static_cast<HICON>(LoadImage(nullptr, MAKEINTRESOURCE(id), IMAGE_ICON, 32, 32, 0));
        HICON small = static_cast<HICON>(LoadImage(nullptr, MAKEINTRESOURCE(id), IMAGE_ICON, 16, 16, 0));
        EXPECT_NE(large, nullptr);
        EXPECT_NE(small, nullptr);
        // Icons loaded without LR_SHARED belong to the caller.
        DestroyIcon(large);
        DestroyIcon(small);
    }
}

struct DialogItemCase {
    DWORD style;
    WORD id;
    short x, y, cx, cy;
    const char* windowClass;
    const char* title; // nullptr: icon 128 (named by number)
};

TEST_F(ResourcesTest, AboutDialogTemplateHasItsFrameAndFourControls) {
    std::vector<BYTE> bytes = Bytes(IDD_ABOUT, RT_DIALOG);
    // The resource is one DLGTEMPLATE structure, and an exact size match is what allows the copy
    // below to fill it whole.
    ASSERT_EQ(bytes.size(), sizeof(DLGTEMPLATE));
    DLGTEMPLATE dialog;
    // Copied rather than cast, since a byte vector holds no DLGTEMPLATE object to point at.
    std::memcpy(&dialog, bytes.data(), sizeof dialog);
    EXPECT_EQ(dialog.style, 0x80C800C0u);
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 0);
    EXPECT_EQ(dialog.cx, 235);
    EXPECT_EQ(dialog.cy, 55);
    EXPECT_STREQ(dialog.title, "About Felvaro");
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_STREQ(dialog.typeface, "MS Sans Serif");
    ASSERT_EQ(dialog.cdit, 4);

    // Three controls share the id 0xFFFF, so the controls are matched by position and not by id.
    const DialogItemCase expected[] = {
        {0x50000003, 0xFFFF, 11, 17, 20, 20, "Static", nullptr},
        {0x50020080, 0xFFFF, 40, 10, 119, 8, "Static", "Felvaro Version 1.0"},
        {0x50020000, 0xFFFF, 40, 25, 119, 8, "Static", "Copyright"},
        {0x50030001, 1, 178, 7, 50, 14, "Button", "OK"},
    };
    for (size_t index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        const DLGITEMTEMPLATE& item = dialog.items[index];
        EXPECT_EQ(item.style, expected[index].style);
        EXPECT_EQ(item.id, expected[index].id);
        EXPECT_EQ(item.x, expected[index].x);
        EXPECT_EQ(item.y, expected[index].y);
        EXPECT_EQ(item.cx, expected[index].cx);
        EXPECT_EQ(item.cy, expected[index].cy);
        // The field holds either a string pointer or a small number in its place, so this is
        // checked before it is read as text.
        ASSERT_FALSE(IS_INTRESOURCE(item.windowClass));
        EXPECT_STREQ(item.windowClass, expected[index].windowClass);
        if (expected[index].title == nullptr) {
            ASSERT_TRUE(IS_INTRESOURCE(item.title));
            EXPECT_EQ(reinterpret_cast<ULONG_PTR>(item.title), 128u);
        } else {
            ASSERT_FALSE(IS_INTRESOURCE(item.title));
            // The copyright line's wording is the program's own; it names the right.
            EXPECT_EQ(std::string(item.title).rfind(expected[index].title, 0), 0u) << item.title;
        }
    }
}

TEST_F(ResourcesTest, VersionBlockGivesVersionOneZeroZeroOne) {
    HRSRC resource = FindResource(nullptr, MAKEINTRESOURCE(1), RT_VERSION);
    ASSERT_NE(resource, nullptr);
    LPCVOID block = LockResource(LoadResource(nullptr, resource));
    LPVOID value = nullptr;
    UINT length = 0;
    // The path "\\" asks for the fixed block at the root, whose numbers are separate from the
    // strings checked further down.
    ASSERT_TRUE(VerQueryValue(block, "\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    auto fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Each half packs two numbers in its high and low words: 0x00010000 is 1 and 0, and 0x00000001
    // below is 0 and 1, together 1.0.0.1.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, 4u);
    EXPECT_EQ(fixed->dwFileType, 1u);
    EXPECT_EQ(fixed->dwFileSubtype, 0u);

    struct KeyCase {
        const char* key;
        const char* value; // nullptr: the program's own wording, but not empty
    };
    const KeyCase keys[] = {
        {"CompanyName", ""},           {"FileDescription", nullptr}, {"FileVersion", "1, 0, 0, 1"},
        {"InternalName", nullptr},     {"LegalCopyright", nullptr},  {"LegalTrademarks", ""},
        {"OriginalFilename", nullptr}, {"ProductName", nullptr},     {"ProductVersion", "1, 0, 0, 1"},
    };
    for (const KeyCase& key : keys) {
        SCOPED_TRACE(key.key);
        // The table name joins the language 0409 and the code page 04B0 in hexadecimal, which is
        // 1200, the same pair the translation entry must give at the end.
        std::string path = std::string("\\StringFileInfo\\040904B0\\") + key.key;
        // Fatal, since after a failed query value could still point at the previous key's text.
        ASSERT_TRUE(VerQueryValue(block, path.c_str(), &value, &length));
        if (key.value != nullptr) {
            EXPECT_STREQ(static_cast<const char*>(value), key.value);
        } else {
            EXPECT_STRNE(static_cast<const char*>(value), "");
        }
    }
    ASSERT_TRUE(VerQueryValue(block, "\\VarFileInfo\\Translation", &value, &length));
    // Four bytes are exactly one pair of language and code page.
    ASSERT_EQ(length, 4u);
    auto translation = static_cast<const WORD*>(value);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);
}

} // namespace
