/*
 * Builds what a small framework program needs before and during a test: start-up arguments, a
 * packed toolbar picture, registered resources and a frame's bars. A test fills a resource table,
 * which may include the bytes from the bitmap builder, and registers it before a frame loads from
 * it. The toolbar and its picture share the frame's ID, so the bars are created with that same ID.
 * Argument strings and resource entries are kept in storage that outlasts the call, because the
 * framework is handed pointers into them.
 */
#include "support/TestFrame.h"

#include <cstring>
#include <vector>

namespace felvaro::test {

void ProgramArguments::InitFramework(const std::string& programName,
                                     const std::vector<std::string>& arguments) {
    m_arguments = {programName};
    m_arguments.insert(m_arguments.end(), arguments.begin(), arguments.end());
    m_argv.clear();
    // Pointers are taken only once m_arguments is complete, since growing the vector could move
    // the strings. The loop needs the reference: a copy's characters would be gone after its turn.
    for (std::string& argument : m_arguments) {
        m_argv.push_back(argument.data());
    }
    AfxWinInit(static_cast<int>(m_argv.size()), m_argv.data());
}

// Returns one block: header, 16 palette entries, then the pixel rows. Three buttons give 48
// pixels, 24 bytes a row and 40 + 64 + 24 * 15 = 464 bytes.
std::vector<BYTE> MakeToolbarBitmap(int buttonCount, const std::array<RGBQUAD, 16>& palette,
                                    const std::function<BYTE(int x, int y)>& colourIndexAt) {
    const int widthPx = buttonCount * 16;
    constexpr int heightPx = 15;
    const int rowBytes = ((widthPx * 4 + 31) / 32) * 4; // rows padded to whole 32-bit words
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = widthPx;
    // A positive height means the rows are stored bottom-up, so y = 0, written first, is drawn
    // lowest.
    header.biHeight = heightPx;
    header.biPlanes = 1;
    header.biBitCount = 4;
    header.biCompression = BI_RGB;
    header.biClrUsed = 16;
    const size_t paletteBytes = palette.size() * sizeof(RGBQUAD);
    std::vector<BYTE> bytes(sizeof header + paletteBytes + static_cast<size_t>(rowBytes) * heightPx);
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, palette.data(), paletteBytes);
    BYTE* rows = bytes.data() + sizeof header + paletteBytes;
    for (int y = 0; y < heightPx; ++y) {
        for (int x = 0; x < widthPx; ++x) {
            // Without the mask, an index above 15 at an odd x would spill into the left
            // neighbour's nibble.
            BYTE colour = static_cast<BYTE>(colourIndexAt(x, y) & 0x0F);
            BYTE& pair = rows[y * rowBytes + x / 2]; // the left pixel of a pair in the high nibble
            // Keeps the other pixel's nibble: at x = 5, byte 2 holding 0x30 becomes 0x37 for
            // colour 7.
            pair = x % 2 == 0 ? static_cast<BYTE>((pair & 0x0F) | (colour << 4))
                              : static_cast<BYTE>((pair & 0xF0) | colour);
        }
    }
    return bytes;
}

void RegisterTestFrameResources(const TestFrameResources& resources) {
    // RegisterResources keeps the entries as well as the tables they point to.
    static std::vector<RESOURCEENTRY> s_entries;
    LPCSTR frameName = MAKEINTRESOURCE(resources.nFrameID);
    s_entries = {
        {RT_STRING, MAKEINTRESOURCE(1), 0, resources.strings.data(),
         static_cast<DWORD>(resources.strings.size_bytes())},
        {RT_MENU, frameName, 0, resources.menu.data(), static_cast<DWORD>(resources.menu.size_bytes())},
        {RT_ACCELERATOR, frameName, 0, resources.accelerators.data(),
         static_cast<DWORD>(resources.accelerators.size_bytes())},
        {RT_TOOLBAR, frameName, 0, resources.toolbar.data(),
         static_cast<DWORD>(resources.toolbar.size_bytes())},
        {RT_BITMAP, frameName, 0, resources.toolbarBitmap.data(),
         static_cast<DWORD>(resources.toolbarBitmap.size_bytes())},
        {RT_DIALOG, MAKEINTRESOURCE(resources.nDialogID), 0, resources.dialog, sizeof(DLGTEMPLATE)},
    };
    // A table left empty is a resource the program lacks.
    std::erase_if(s_entries, [](const RESOURCEENTRY& entry) { return entry.size == 0; });
    // Must follow the erase, which shifts entries and shortens the vector whose address and count
    // are registered next.
    UnregisterAllResources();
    RegisterResources(s_entries.data(), static_cast<UINT>(s_entries.size()));
}

BOOL CreateFrameBars(CFrameWnd* pFrame, CToolBar& toolBar, UINT nToolBarID, CStatusBar& statusBar) {
    // The first entry becomes the message pane. The count passed to SetIndicators is written
    // separately and must change with this table.
    static const UINT s_indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    if (!toolBar.CreateEx(pFrame, TBSTYLE_FLAT,
                          WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY |
                              CBRS_SIZE_DYNAMIC) ||
        !toolBar.LoadToolBar(nToolBarID)) {
        return FALSE;
    }
    if (!statusBar.Create(pFrame) || !statusBar.SetIndicators(s_indicators, 4)) {
        return FALSE;
    }
    // Both the bar and the frame must allow docking before DockControlBar can place the bar.
    toolBar.EnableDocking(CBRS_ALIGN_ANY);
    pFrame->EnableDocking(CBRS_ALIGN_ANY);
    pFrame->DockControlBar(&toolBar);
    return TRUE;
}

} // namespace felvaro::test
