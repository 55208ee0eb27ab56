// Parts of the small framework programs the tests build: their command line, their resources (a frame's
// menu, accelerators, toolbar with its picture, a dialog and the string table) and a frame's bars.
#pragma once

#include "afx/afxext.h"
#include "afx/afxwin.h"

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace felvaro::test {

// The command line a test hands the framework's start-up (AfxWinInit): the program's name, then the
// arguments. Kept for as long as the program runs, since argv points into it.
class ProgramArguments {
public:
    void InitFramework(const std::string& programName, const std::vector<std::string>& arguments);

private:
    std::vector<std::string> m_arguments;
    std::vector<char*> m_argv;
};

// A toolbar picture: buttonCount 16 by 15 pictures side by side, 4 bits a pixel, as a device-independent
// bitmap; colourIndexAt gives the palette index of each pixel (x across the whole strip, y from the top
// row of the stored bitmap).
std::vector<BYTE> MakeToolbarBitmap(int buttonCount, const std::array<RGBQUAD, 16>& palette,
                                    const std::function<BYTE(int x, int y)>& colourIndexAt);

// One test program's resources: the frame's menu, accelerators, toolbar and toolbar picture under
// nFrameID, the dialog under nDialogID and the string table.
struct TestFrameResources {
    UINT nFrameID = 0;
    UINT nDialogID = 0;
    std::span<const STRINGTABLEENTRY> strings;
    std::span<const MENUITEMTEMPLATE> menu;
    std::span<const ACCEL> accelerators;
    std::span<const WORD> toolbar;
    std::span<const BYTE> toolbarBitmap;
    const DLGTEMPLATE* dialog = nullptr;
};

// Replaces every registered resource with these; an empty table leaves its resource out. The tables must stay
// valid while the test runs (constant tables), as RegisterResources keeps pointers to them.
void RegisterTestFrameResources(const TestFrameResources& resources);

// What a frame's OnCreate adds: a flat dockable toolbar loaded from nToolBarID and docked at the top, and
// a status bar with the message pane and the CAP, NUM and SCRL indicators. FALSE when one fails.
BOOL CreateFrameBars(CFrameWnd* pFrame, CToolBar& toolBar, UINT nToolBarID, CStatusBar& statusBar);

} // namespace felvaro::test
