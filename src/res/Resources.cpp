/*
 * Holds the program's menu, shortcuts, toolbar, strings, dialog and version block as constant
 * tables and hands them to the window system in one call. Registration gathers the type, id,
 * language, address and byte size of each resource into one array. The image bytes come from
 * generated headers, and the toolbar bitmap is checked at compile time. Command ids tie the tables
 * together: a menu item, its shortcut, its toolbar button and its prompt meet through the same id,
 * so a command that is added or renumbered has to be followed through each table that uses it.
 */
#include "res/Resources.h"

#include "res/resource.h"

// Generated at build time from the image files beside this source.
#include "Felvaro.ico.h"
#include "FelvaroDocument.ico.h"
#include "Toolbar.bmp.h"

namespace {

// Sublanguage 1 shifted left by ten bits, plus primary language 9, gives 0x0409 (1033). The
// version block spells the same language out as literals, so a change of language has to be made
// there too.
constexpr WORD EnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// Assembles a little-endian 32-bit value byte by byte, so neither the alignment of the array nor
// the byte order of the build machine matters. Being constexpr, it can serve the static assertions
// below. The bytes 80 00 00 00 (hex) give 128, and 0F 00 00 00 give 15.
constexpr DWORD ReadLittle32(const unsigned char* bytes) {
    // The first three bytes fit in an int after shifting. The top byte is cast first, because a
    // value of 128 or more shifted by 24 would run into the sign bit of an int.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<DWORD>(bytes[3]) << 24;
}

// The toolbar control cuts the strip into 16 by 15 pictures, one a button: catch a redrawn file of the
// wrong shape when building rather than as garbled buttons. Offsets are those of the file header (14
// bytes) followed by the info header.
static_assert(g_ToolbarBitmap[0] == 'B' && g_ToolbarBitmap[1] == 'M', "Toolbar.bmp is not a bitmap file");
// Width is at 14 + 4 and height at 14 + 8. Eight pictures match the eight buttons of s_Toolbar, so
// adding a button means widening the strip and changing this 8 as well. A bitmap stored top-down
// has a negative height, read here as a huge unsigned number, and so fails the check.
static_assert(ReadLittle32(g_ToolbarBitmap + 18) == 8 * 16 && ReadLittle32(g_ToolbarBitmap + 22) == 15,
              "Toolbar.bmp must be eight 16 by 15 pictures side by side");
// Bit depth is at 14 + 14 and the compression kind at 14 + 16.
static_assert(g_ToolbarBitmap[28] == 4 && ReadLittle32(g_ToolbarBitmap + 30) == BI_RGB,
              "Toolbar.bmp must be uncompressed with 4 bits a pixel");

// Command strings hold the status-bar prompt, then "\n" and the tooltip.
const STRINGTABLEENTRY s_Strings[] = {
    {IDR_MAIN, "Felvaro\n\nFelvar\n\n\nFelvaro.Document\nFelvar Document"},
    {AFX_IDS_APP_TITLE, "Felvaro"},
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {ID_FILE_NEW, "Create a new document\nNew"},
    {ID_FILE_OPEN, "Open an existing document\nOpen"},
    {ID_FILE_CLOSE, "Close the active document\nClose"},
    {ID_FILE_SAVE, "Save the active document\nSave"},
    {ID_FILE_SAVE_AS, "Save the active document with a new name\nSave As"},
    {ID_FILE_MRU_FILE1, "Open this document"},
    {ID_FILE_MRU_FILE2, "Open this document"},
    {ID_FILE_MRU_FILE3, "Open this document"},
    {ID_FILE_MRU_FILE4, "Open this document"},
    {ID_FILE_MRU_FILE5, "Open this document"},
    {ID_FILE_MRU_FILE6, "Open this document"},
    {ID_FILE_MRU_FILE7, "Open this document"},
    {ID_FILE_MRU_FILE8, "Open this document"},
    {ID_FILE_MRU_FILE9, "Open this document"},
    {ID_FILE_MRU_FILE10, "Open this document"},
    {ID_FILE_MRU_FILE11, "Open this document"},
    {ID_FILE_MRU_FILE12, "Open this document"},
    {ID_FILE_MRU_FILE13, "Open this document"},
    {ID_FILE_MRU_FILE14, "Open this document"},
    {ID_FILE_MRU_FILE15, "Open this document"},
    {ID_FILE_MRU_FILE16, "Open this document"},
    {ID_EDIT_CLEAR, "Erase the selection\nErase"},
    {ID_EDIT_CLEAR_ALL, "Erase everything\nErase All"},
    {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
    {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
    {ID_EDIT_FIND, "Find the specified text\nFind"},
    {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
    {ID_EDIT_REPEAT, "Repeat the last action\nRepeat"},
    {ID_EDIT_REPLACE, "Replace specific text with different text\nReplace"},
    {ID_EDIT_SELECT_ALL, "Select the entire document\nSelect All"},
    {ID_EDIT_UNDO, "Undo the last action\nUndo"},
    {ID_EDIT_REDO, "Redo the previously undone action\nRedo"},
    {ID_WINDOW_SPLIT, "Split the active window into panes\nSplit"},
    {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
    {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
    {ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
    {ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},
    {ID_INDICATOR_EXT, "EXT"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    {ID_INDICATOR_OVR, "OVR"},
    {ID_INDICATOR_REC, "REC"},
    {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
    {AFX_IDS_SCSIZE, "Change the window size"},
    {AFX_IDS_SCMOVE, "Change the window position"},
    {AFX_IDS_SCMINIMIZE, "Reduce the window to an icon"},
    {AFX_IDS_SCMAXIMIZE, "Enlarge the window to full size"},
    {AFX_IDS_SCNEXTWINDOW, "Switch to the next document window"},
    {AFX_IDS_SCPREVWINDOW, "Switch to the previous document window"},
    {AFX_IDS_SCCLOSE, "Close the active window and prompts to save the documents"},
    {AFX_IDS_SCRESTORE, "Restore the window to normal size"},
    {AFX_IDS_SCTASKLIST, "Activate Task List"},
};

// "Recent File" is the place where the framework lists the recent files; grayed while the list is empty.
const MENUITEMTEMPLATE s_MainMenu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, ID_FILE_NEW, "&New\tCtrl+N"},
    {MF_STRING, ID_FILE_OPEN, "&Open...\tCtrl+O"},
    {MF_STRING, ID_FILE_SAVE, "&Save\tCtrl+S"},
    {MF_STRING, ID_FILE_SAVE_AS, "Save &As..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1, "Recent File"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, ID_APP_EXIT, "E&xit"},
    {MF_POPUP, 0, "&Edit"},
    {MF_STRING, ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {MF_STRING, ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {MF_STRING | MF_END, ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {MF_POPUP, 0, "&View"},
    {MF_STRING, ID_VIEW_TOOLBAR, "&Toolbar"},
    {MF_STRING | MF_END, ID_VIEW_STATUS_BAR, "&Status Bar"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_STRING | MF_END, ID_APP_ABOUT, "&About Felvaro..."},
};

// The shortcut text in the menu is just a label; these rows are what make the keys work, so the
// two must be kept in step. FVIRTKEY makes the key a virtual-key code, which for a letter equals
// its capital character. Undo, cut, copy and paste have two rows each, the second being the older
// combination, such as Alt+Backspace for undo. The modifier flags tell F6 (next pane) from
// Shift+F6 (previous pane).
const ACCEL s_Accelerators[] = {
    {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},       {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
    {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},      {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
    {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT},       {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
    {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE},     {FVIRTKEY | FALT, VK_BACK, ID_EDIT_UNDO},
    {FVIRTKEY | FSHIFT, VK_DELETE, ID_EDIT_CUT},   {FVIRTKEY | FCONTROL, VK_INSERT, ID_EDIT_COPY},
    {FVIRTKEY | FSHIFT, VK_INSERT, ID_EDIT_PASTE}, {FVIRTKEY, VK_F6, ID_NEXT_PANE},
    {FVIRTKEY | FSHIFT, VK_F6, ID_PREV_PANE},
};

// Version 1, button width and height, item count, then the command of each item (0: a separator). The
// bitmap holds one picture for each button, separators skipped.
const WORD s_Toolbar[] = {
    1,
    16,
    15,
    11,
    ID_FILE_NEW,
    ID_FILE_OPEN,
    ID_FILE_SAVE,
    ID_SEPARATOR,
    ID_EDIT_CUT,
    ID_EDIT_COPY,
    ID_EDIT_PASTE,
    ID_SEPARATOR,
    ID_FILE_PRINT,
    ID_SEPARATOR,
    ID_APP_ABOUT,
};

// The two version texts repeat the numbers in s_Version: 0x00010000 and 0x00000001 split into the
// 16-bit halves 1, 0 and 0, 1. Change the text and the numbers together.
const VERSIONSTRING s_VersionStrings[] = {
    {"CompanyName", ""},
    {"FileDescription", "Felvaro, a lit cube in a 3D view"},
    {"FileVersion", "1, 0, 0, 1"},
    {"InternalName", "Felvaro"},
    {"LegalCopyright", "Copyright (C) 2026"},
    {"LegalTrademarks", ""},
    {"OriginalFilename", "felvaro"},
    {"ProductName", "Felvaro"},
    {"ProductVersion", "1, 0, 0, 1"},
};

// Language 0x0409, code page 1200 (UTF-16): the platform's usual translation for a US English program.
const VERSIONINFO s_Version = {
    {VS_FFI_SIGNATURE, VS_FFI_STRUCVERSION, 0x00010000, 0x00000001, 0x00010000, 0x00000001,
     VS_FFI_FILEFLAGSMASK, 0, VOS__WINDOWS32, VFT_APP, VFT2_UNKNOWN, 0, 0},
    "040904B0",
    s_VersionStrings,
    sizeof s_VersionStrings / sizeof s_VersionStrings[0],
    {0x0409, 1200},
};

// The About box, in dialog units. Its tables name resources by number, so they are built on first use
// rather than at static initialisation, whose order across files is not defined.
const DLGTEMPLATE& AboutDialog() {
    // Static, because the dialog below refers to this array and is itself returned by reference.
    // After the two styles, a row gives x, y, width and height: the button starts at 178 and is 50
    // wide, so it ends at 228, 7 units inside the 235 wide box. The icon's text field carries a
    // resource id instead of a string. The labels share IDC_STATIC since no code has to find them
    // individually by id.
    static const DLGITEMTEMPLATE items[] = {
        {WS_CHILD | WS_VISIBLE | SS_ICON, 0, 11, 17, 20, 20, static_cast<WORD>(IDC_STATIC), "Static",
         MAKEINTRESOURCE(IDR_MAIN)},
        {WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX, 0, 40, 10, 119, 8,
         static_cast<WORD>(IDC_STATIC), "Static", "Felvaro Version 1.0"},
        {WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, 0, 40, 25, 119, 8, static_cast<WORD>(IDC_STATIC),
         "Static", "Copyright (C) 2026"},
        {WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 178, 7, 50, 14, IDOK, "Button",
         "OK"},
    };
    // DS_SETFONT goes with the point size and face name near the end. Dialog units are derived
    // from the font, so another font or size rescales the box and everything in it. The item count
    // is computed from the array and follows added rows.
    static const DLGTEMPLATE dialog = {
        DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
        0,
        sizeof items / sizeof items[0],
        0,
        0,
        235,
        55,
        "About Felvaro",
        8,
        "MS Sans Serif",
        items,
    };
    return dialog;
}

// Gives the size of a table in bytes, not elements: the 15 WORDs of s_Toolbar give 30. Taking the
// array by reference makes a pointer fail to compile, where a bare sizeof would quietly give the
// size of the pointer.
template <typename T, size_t N> constexpr DWORD SizeOf(const T (&)[N]) {
    return static_cast<DWORD>(sizeof(T) * N);
}

} // namespace

// Passes the whole table on and returns the result of RegisterResources unchanged, so the caller
// learns of a failure only by checking it.
BOOL RegisterFelvaroResources() {
    // Static, so the table and the addresses in it stay valid after the return; it is filled on
    // the first call, which is also when AboutDialog runs. Several rows share IDR_MAIN without
    // clashing because a resource is identified by its type together with its id. The dialog and
    // version rows describe single structures, hence plain sizeof: that size leaves out the items
    // and strings they refer to.
    static const RESOURCEENTRY entries[] = {
        {RT_STRING, MAKEINTRESOURCE(1), EnglishUs, s_Strings, SizeOf(s_Strings)},
        {RT_MENU, MAKEINTRESOURCE(IDR_MAIN), EnglishUs, s_MainMenu, SizeOf(s_MainMenu)},
        {RT_ACCELERATOR, MAKEINTRESOURCE(IDR_MAIN), EnglishUs, s_Accelerators, SizeOf(s_Accelerators)},
        {RT_TOOLBAR, MAKEINTRESOURCE(IDR_MAIN), EnglishUs, s_Toolbar, SizeOf(s_Toolbar)},
        {RT_BITMAP, MAKEINTRESOURCE(IDR_MAIN), EnglishUs, g_ToolbarBitmap, SizeOf(g_ToolbarBitmap)},
        // The main icon is the first group, the one a desktop shows for the program.
        {RT_GROUP_ICON, MAKEINTRESOURCE(IDR_MAIN), EnglishUs, g_FelvaroIcon, SizeOf(g_FelvaroIcon)},
        {RT_GROUP_ICON, MAKEINTRESOURCE(IDI_DOCUMENT), EnglishUs, g_FelvaroDocumentIcon,
         SizeOf(g_FelvaroDocumentIcon)},
        {RT_DIALOG, MAKEINTRESOURCE(IDD_ABOUT), EnglishUs, &AboutDialog(), sizeof(DLGTEMPLATE)},
        {RT_VERSION, MAKEINTRESOURCE(1), EnglishUs, &s_Version, sizeof(VERSIONINFO)},
    };
    // The count is taken from the array, so a new resource needs just a new row.
    return RegisterResources(entries, sizeof entries / sizeof entries[0]);
}
