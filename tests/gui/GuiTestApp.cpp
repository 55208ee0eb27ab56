/*
 * Builds a whole small program from tables in memory and runs it inside the fixture. SetUp
 * registers the tables as resources, then InitInstance creates document, frame and view from them
 * through a document template. The message handlers of the view and the frame write what they see
 * into g_gui, which the tests poll while events are processed. Resources must be registered before
 * InitInstance, and the program must be ended before the application object is destroyed.
 */
#include "GuiTestApp.h"

#include <array>

GuiEvents g_gui;

namespace {

// The IDR_GUI string is split at its newlines into the document template's fields, so the empty
// ones must stay to keep the later ones in place. In a command's string the part before the
// newline is the status bar prompt, the part after it the tooltip.
const STRINGTABLEENTRY s_strings[] = {
    {IDR_GUI, "GuiTest\n\nGui\n\n\nGuiTest.Document\nGui Document"},
    {AFX_IDS_APP_TITLE, "GuiTest"},
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {ID_FILE_NEW, "Create a new document\nNew"},
    {ID_EDIT_UNDO, "Undo the last action\nUndo"},
    {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
    {ID_GUI_COUNT, "Count one more command\nCount"},
    {ID_GUI_DIALOG, "Show the test dialog\nDialog"},
    {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
};

// A flat list of nested menus: the entries after an MF_POPUP belong to it up to the one with
// MF_END, so the separator closes File and Cut closes Edit. MF_END on "&Test" itself marks the
// last title of the bar. Text after a tab is only shown; the keys work through s_accelerators.
const MENUITEMTEMPLATE s_menu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, ID_FILE_NEW, "&New\tCtrl+N"},
    {MF_SEPARATOR | MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Edit"},
    {MF_STRING, ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {MF_POPUP, 0, "&View"},
    {MF_STRING, ID_VIEW_TOOLBAR, "&Toolbar"},
    {MF_STRING | MF_END, ID_VIEW_STATUS_BAR, "&Status Bar"},
    {MF_POPUP | MF_END, 0, "&Test"},
    {MF_STRING, ID_GUI_COUNT, "&Count\tCtrl+K"},
    {MF_STRING | MF_END, ID_GUI_DIALOG, "&Dialog..."},
};

const ACCEL s_accelerators[] = {
    {FVIRTKEY | FCONTROL, 'K', ID_GUI_COUNT},
    {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
    {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT},
};

// Version, picture width and height, item count, then the items. The 0 is a separator, which
// counts among the 4 items but uses no picture, so the bitmap needs three.
const WORD s_toolbar[] = {1, 16, 15, 4, ID_GUI_COUNT, ID_EDIT_CUT, 0, ID_GUI_DIALOG};

// Three 16 by 15 pictures side by side on the light grey that toolbars show as their button face; each
// picture a square of its own colour.
std::vector<BYTE> MakeGuiToolbarBitmap() {
    std::array<RGBQUAD, 16> palette = {};
    // RGBQUAD lists blue first, then green and red, which is why red has its 0xFF in third place.
    palette[0] = RGBQUAD{0xC0, 0xC0, 0xC0, 0}; // button face
    palette[1] = RGBQUAD{0x00, 0x00, 0xFF, 0}; // red
    palette[2] = RGBQUAD{0x00, 0xFF, 0x00, 0}; // green
    palette[3] = RGBQUAD{0xFF, 0x00, 0x00, 0}; // blue
    return felvaro::test::MakeToolbarBitmap(3, palette, [](int x, int y) {
        // The square leaves a margin of 3 pixels in each picture. At x = 20, y = 5 the column
        // within the picture is 4, inside the square, and 20 / 16 + 1 gives colour 2, green; at x
        // = 17 the column is 1 and the pixel stays grey.
        bool inSquare = x % 16 >= 3 && x % 16 < 13 && y >= 3 && y < 12;
        return inSquare ? static_cast<BYTE>(x / 16 + 1) : BYTE{0};
    });
}

const DLGITEMTEMPLATE s_dialogItems[] = {
    {WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 10, 10, 100, 8, static_cast<WORD>(-1), "Static", "A modal dialog"},
    {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 120, 7, 50, 14, IDOK, "Button", "OK"},
    {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 120, 24, 50, 14, IDCANCEL, "Button", "Cancel"},
};

// The 3 is the number of controls and must change together with s_dialogItems. DS_SETFONT is what
// makes the point size and typeface below count.
const DLGTEMPLATE s_dialog = {DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
                              0,
                              3,
                              0,
                              0,
                              180,
                              45,
                              "Gui Dialog",
                              8,
                              "MS Sans Serif",
                              s_dialogItems};

void RegisterGuiResources() {
    // Built on the first call and kept until the program exits, so every later SetUp registers the
    // same bytes.
    static const std::vector<BYTE> s_bitmap = MakeGuiToolbarBitmap();
    felvaro::test::RegisterTestFrameResources({.nFrameID = IDR_GUI,
                                               .nDialogID = IDD_GUI,
                                               .strings = s_strings,
                                               .menu = s_menu,
                                               .accelerators = s_accelerators,
                                               .toolbar = s_toolbar,
                                               .toolbarBitmap = s_bitmap,
                                               .dialog = &s_dialog});
}

} // namespace

// The template creates these classes from their RUNTIME_CLASS alone, which is how they can keep
// their constructors protected.
IMPLEMENT_DYNCREATE(CGuiDoc, CDocument)

IMPLEMENT_DYNCREATE(CGuiView, CView)

BEGIN_MESSAGE_MAP(CGuiView, CView)
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CGuiView::OnDraw(CDC* /*pDC*/) {
    // Counted before any early return, so a paint counts even when m_draw takes over or the client
    // area is empty.
    ++g_gui.paints;
    if (m_draw) {
        m_draw();
        return;
    }
    CRect client;
    GetClientRect(&client);
    if (client.Width() <= 0 || client.Height() <= 0) {
        return;
    }
    // One DWORD for each pixel, with the row length passed in bytes: a client of 200 by 100 takes
    // 20000 values and a stride of 800.
    std::vector<DWORD> pixels(static_cast<size_t>(client.Width()) * client.Height(), m_color);
    ::PresentToWindow(m_hWnd, pixels.data(), static_cast<UINT>(client.Width()),
                      static_cast<UINT>(client.Height()), static_cast<UINT>(client.Width()) * 4);
}

void CGuiView::OnSize(UINT nType, int cx, int cy) {
    g_gui.sizes.emplace_back(cx, cy);
    CView::OnSize(nType, cx, cy);
}

void CGuiView::OnTimer(UINT nIDEvent) {
    if (nIDEvent == ID_GUI_TIMER) {
        ++g_gui.ticks;
        g_gui.tickTimes.push_back(::GetTickCount());
    }
}

BOOL CGuiView::OnEraseBkgnd(CDC* /*pDC*/) {
    // TRUE reports the background as done, so nothing is filled in before OnDraw.
    ++g_gui.erases;
    return TRUE;
}

IMPLEMENT_DYNCREATE(CGuiFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CGuiFrame, CFrameWnd)
ON_WM_CREATE()
ON_COMMAND(ID_GUI_COUNT, &CGuiFrame::OnCount)
ON_COMMAND(ID_GUI_DIALOG, &CGuiFrame::OnDialog)
END_MESSAGE_MAP()

int CGuiFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    // The base class goes first because it creates the view. A result of -1 here or below makes
    // the creation of the frame fail.
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1) {
        return -1;
    }
    if (!felvaro::test::CreateFrameBars(this, m_wndToolBar, IDR_GUI, m_wndStatusBar)) {
        return -1;
    }
    return 0;
}

void CGuiFrame::OnCount() {
    ++g_gui.commands;
}

void CGuiFrame::OnDialog() {
    CDialog dialog(IDD_GUI, this);
    // DoModal returns only once the dialog has closed, so the flag is set before it. The result is
    // stored before the flag is cleared: a test that waits for dialogShown to become false can
    // read dialogResult at once.
    g_gui.dialogShown = true;
    g_gui.dialogResult = dialog.DoModal();
    g_gui.dialogShown = false;
}

BEGIN_MESSAGE_MAP(CGuiApp, CWinApp)
ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
END_MESSAGE_MAP()

BOOL CGuiApp::InitInstance() {
    // Must precede LoadStdProfileSettings, which reads the recent file list from the place chosen
    // here.
    SetRegistryKey("Felvaro Gui Tests");
    LoadStdProfileSettings(4);
    AddDocTemplate(new CSingleDocTemplate(IDR_GUI, RUNTIME_CLASS(CGuiDoc), RUNTIME_CLASS(CGuiFrame),
                                          RUNTIME_CLASS(CGuiView)));
    // With no arguments the command is a new file, which makes the template create the document,
    // frame and view; m_pMainWnd is usable only after that.
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo)) {
        return FALSE;
    }
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    return TRUE;
}

void GuiAppFixture::SetUp() {
    ProgramFixture::SetUp();
    // A skip in the base class only leaves the base SetUp, so it has to be checked again here.
    if (IsSkipped()) {
        return;
    }
    RegisterGuiResources();
    // Reset before the program starts, so the sizes and paints of its creation are kept and the
    // wait below can see the first paint.
    g_gui = GuiEvents{};
    m_app = std::make_unique<CGuiApp>();
    InitProgram(m_app.get(), "guitest", {});
    ASSERT_TRUE(m_app->InitInstance());
    // Needs the frame's window, so it can't come before InitInstance.
    RecordFrameCommands();
    Activate(FrameWidget());
    ASSERT_TRUE(WaitUntil([] { return g_gui.paints > 0; })) << "the view was never painted";
}

void GuiAppFixture::TearDown() {
    // The filter and idle callbacks hold a plain pointer to the application, so they go before the
    // object does.
    EndProgram();
    m_app.reset();
    ProgramFixture::TearDown();
}
