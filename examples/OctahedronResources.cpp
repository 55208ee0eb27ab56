#include "OctahedronResources.h"

#include "resource.h"

// Generated when building, by felvaro_embed in CMakeLists.txt.
#include "Octahedron.ico.h"

namespace {

constexpr WORD EnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// A command's string holds its status-bar prompt; an indicator's holds the widest text its pane shows.
const STRINGTABLEENTRY s_Strings[] = {
    // The document template: window title, (no new-document name), document name, (no file filter and
    // extension), file type id and name.
    {IDR_MAINFRAME, "Octahedron\n\nOctahedron\n\n\nOctahedron.Document\nOctahedron Document"},
    {AFX_IDS_APP_TITLE, "Octahedron"},
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {ID_FILE_NEW, "Start again with a new document\nNew"},
    {ID_APP_EXIT, "Quit the program\nExit"},
    {ID_VIEW_PAUSE, "Stop or restart the turning\nPause"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
    {ID_INDICATOR_FRAMERATE, "000 frames a second, 000 ms each"},
};

const MENUITEMTEMPLATE s_MainMenu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, ID_FILE_NEW, "&New\tCtrl+N"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, ID_APP_EXIT, "E&xit\tCtrl+Q"},
    {MF_POPUP | MF_END, 0, "&View"},
    {MF_STRING, ID_VIEW_PAUSE, "&Pause\tSpace"},
    {MF_STRING | MF_END, ID_VIEW_STATUS_BAR, "&Status Bar"},
};

const ACCEL s_Accelerators[] = {
    {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},
    {FVIRTKEY | FCONTROL, 'Q', ID_APP_EXIT},
    {FVIRTKEY, VK_SPACE, ID_VIEW_PAUSE},
};

template <typename T, size_t N> constexpr DWORD SizeOf(const T (&)[N]) {
    return static_cast<DWORD>(sizeof(T) * N);
}

} // namespace

BOOL RegisterOctahedronResources() {
    static const RESOURCEENTRY entries[] = {
        {RT_STRING, MAKEINTRESOURCE(1), EnglishUs, s_Strings, SizeOf(s_Strings)},
        {RT_MENU, MAKEINTRESOURCE(IDR_MAINFRAME), EnglishUs, s_MainMenu, SizeOf(s_MainMenu)},
        {RT_ACCELERATOR, MAKEINTRESOURCE(IDR_MAINFRAME), EnglishUs, s_Accelerators, SizeOf(s_Accelerators)},
        {RT_GROUP_ICON, MAKEINTRESOURCE(IDR_MAINFRAME), EnglishUs, g_OctahedronIcon,
         SizeOf(g_OctahedronIcon)},
    };
    return RegisterResources(entries, sizeof entries / sizeof entries[0]);
}
