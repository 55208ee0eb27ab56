/*
 * Builds a small document/view program on the framework and runs it headless for tests. The tables
 * below become its strings, menu, accelerators, toolbar and dialog; RegisterTestResources hands
 * them over, with one left out on request. The fixture's StartApp creates the application, whose
 * InitInstance adds the template and processes the command line. Constructors, handlers and
 * drawing code write into the shared g_events, where tests read which objects live and which
 * target took a command. SetUp must register the resources and clear g_events before StartApp, and
 * StopApp must destroy the program before the next reset.
 */
#include "AfxTestApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

// Shared by the program's classes and the tests, because the framework creates the objects itself
// and leaves a test no place to pass a recorder in.
TestEvents g_events;

namespace {

// The IDR_TEST entry packs seven fields split by newlines: window title, document name, type name,
// file filter, extension, registry type id and registry type name. The second is empty, so a new
// document gets no name from here. In the command entries the text before the newline is the
// status bar prompt and the text after it the tooltip.
const STRINGTABLEENTRY s_strings[] = {
    {IDR_TEST, "AfxTest\n\nTest\nTest Files (*.tst)\n.tst\nAfxTest.Document\nTest Document"},
    {AFX_IDS_APP_TITLE, "AfxTest"},
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {AFX_IDS_SCCLOSE, "Close the active window"},
    {AFX_IDS_SCRESTORE, "Restore the window to normal size"},
    {AFX_IDS_MDICHILD, "Activate this window"},
    {ID_FILE_NEW, "Create a new document\nNew"},
    {ID_FILE_OPEN, "Open an existing document\nOpen"},
    {ID_FILE_SAVE, "Save the active document\nSave"},
    {ID_FILE_MRU_FILE1, "Open this document"},
    {ID_EDIT_CUT, "Cut the selection\nCut"},
    {ID_EDIT_UNDO, "Undo the last action\nUndo"},
    {ID_TEST_FRAME, "Run the frame's command\nFrame"},
    {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
};

// A flat list whose nesting comes from the flags: MF_POPUP opens a submenu and MF_END marks the
// last item of its level. "&View" carries both, being the last popup of the bar, and its two items
// follow it. An item added at the end of a level must take MF_END over from the item before it.
const MENUITEMTEMPLATE s_menu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, ID_FILE_NEW, "&New\tCtrl+N"},
    {MF_STRING, ID_FILE_OPEN, "&Open..."},
    {MF_STRING, ID_FILE_SAVE, "&Save"},
    {MF_STRING, ID_FILE_SAVE_AS, "Save &As..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1, "Recent File"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, ID_APP_EXIT, "E&xit"},
    {MF_POPUP, 0, "&Edit"},
    {MF_STRING, ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
    {MF_STRING, ID_EDIT_CUT, "Cu&t"},
    {MF_STRING, ID_TEST_VIEW, "&View command"},
    {MF_STRING, ID_TEST_DOC, "&Document command"},
    {MF_STRING, ID_TEST_TEMPLATE, "&Template command"},
    {MF_STRING, ID_TEST_FRAME, "&Frame command"},
    {MF_STRING, ID_TEST_APP, "&Application command"},
    {MF_STRING, ID_TEST_SHARED, "&Shared command"},
    {MF_STRING, ID_TEST_DECLINED, "D&eclined command"},
    {MF_STRING | MF_END, ID_TEST_HANDED_ON, "&Handed-on update"},
    {MF_POPUP | MF_END, 0, "&View"},
    {MF_STRING, ID_VIEW_TOOLBAR, "&Toolbar"},
    {MF_STRING | MF_END, ID_VIEW_STATUS_BAR, "&Status Bar"},
};

// F9 is the one way in these tables to reach ID_TEST_LOCKED, which has neither a menu item nor a
// button.
const ACCEL s_accelerators[] = {
    {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},
    {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
    {FVIRTKEY, VK_F9, ID_TEST_LOCKED},
    {FVIRTKEY, VK_F6, ID_NEXT_PANE},
};

// Toolbar resource layout: version 1, buttons 16 wide and 15 high, then 6 entries. The 0 is a
// separator but counts as an entry, so the six entries make five buttons and need five pictures.
// Change the count along with the list.
const WORD s_toolbar[] = {
    1, 16, 15, 6, ID_FILE_NEW, ID_FILE_OPEN, 0, ID_EDIT_CUT, ID_FILE_PRINT, ID_TEST_FRAME};

// Five 16 by 15 pictures side by side: each button's picture in its own colour.
std::vector<BYTE> MakeTestToolbarBitmap() {
    // The index is scaled by 16 to spread the colours over a byte: entry 1 gets 16 and 239, entry
    // 15 gets 240 and 15, so neither value leaves the range 0 to 255.
    std::array<RGBQUAD, 16> palette = {};
    for (int i = 0; i < 16; ++i) {
        palette[i] = RGBQUAD{static_cast<BYTE>(i * 16), static_cast<BYTE>(255 - i * 16), 128, 0};
    }
    // Columns 0 to 15 give index 1, columns 16 to 31 index 2, and column 79 index 5. Palette entry
    // 0 is not used by a picture.
    return felvaro::test::MakeToolbarBitmap(5, palette,
                                            [](int x, int) { return static_cast<BYTE>(x / 16 + 1); });
}

// The number of entries here must agree with the item count of 3 in s_dialog.
const DLGITEMTEMPLATE s_dialogItems[] = {
    {WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 10, 10, 100, 8, IDC_TEST_TEXT, "Static", "initial"},
    {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 120, 7, 50, 14, IDOK, "Button", "OK"},
    {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 120, 24, 50, 14, IDCANCEL, "Button", "Cancel"},
};

const DLGTEMPLATE s_dialog = {DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
                              0,
                              3,
                              0,
                              0,
                              180,
                              45,
                              "Test Dialog",
                              8,
                              "MS Sans Serif",
                              s_dialogItems};

} // namespace

// Starts from the complete set and then empties or swaps the one part named, so a test can see how
// the frame copes without it.
void RegisterTestResources(TestResourceLeftOut leftOut) {
    // Static, so the bitmap is built on the first call and its bytes stay in place after the
    // function returns.
    static const std::vector<BYTE> s_bitmap = MakeTestToolbarBitmap();
    // The string table without the NUM indicator's text.
    static const std::vector<STRINGTABLEENTRY> s_stringsWithoutNum = [] {
        // s_strings is constant, so the entry is taken out of a copy.
        std::vector<STRINGTABLEENTRY> strings(std::begin(s_strings), std::end(s_strings));
        std::erase_if(strings, [](const STRINGTABLEENTRY& entry) { return entry.id == ID_INDICATOR_NUM; });
        return strings;
    }();
    felvaro::test::TestFrameResources resources{.nFrameID = IDR_TEST,
                                                .nDialogID = IDD_TEST,
                                                .strings = s_strings,
                                                .menu = s_menu,
                                                .accelerators = s_accelerators,
                                                .toolbar = s_toolbar,
                                                .toolbarBitmap = s_bitmap,
                                                .dialog = &s_dialog};
    // An empty value stands for a resource that is left out. The indicator case differs: the
    // string table stays, with one entry fewer.
    switch (leftOut) {
    case TestResourceLeftOut::Nothing:
        break;
    case TestResourceLeftOut::Menu:
        resources.menu = {};
        break;
    case TestResourceLeftOut::Toolbar:
        resources.toolbar = {};
        break;
    case TestResourceLeftOut::ToolbarBitmap:
        resources.toolbarBitmap = {};
        break;
    case TestResourceLeftOut::IndicatorString:
        resources.strings = s_stringsWithoutNum;
        break;
    }
    felvaro::test::RegisterTestFrameResources(resources);
}

// --- Document ---

IMPLEMENT_DYNCREATE(CTestDoc, CDocument)

BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
ON_COMMAND(ID_TEST_DOC, &CTestDoc::OnDocCommand)
END_MESSAGE_MAP()

CTestDoc::CTestDoc() {
    // Paired with the decrement in the destructor, so a test can prove that a failed start or a
    // closed frame left no document behind.
    ++g_events.nDocumentsAlive;
}

CTestDoc::~CTestDoc() {
    --g_events.nDocumentsAlive;
}

// Loading reads the text alone. Padding, or other bytes after the text, stays unread, so a longer
// file still opens without an error.
void CTestDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_strText;
        // With the default of 0 the buffer is empty and the file ends after the text. The count
        // must not be negative, as the cast would turn it into a huge size.
        std::vector<char> padding(static_cast<size_t>(m_nPaddingBytes), 'x');
        ar.Write(padding.data(), static_cast<UINT>(padding.size()));
    } else {
        // A file that ends inside the text makes the archive throw, so the caller and not this
        // method deals with damaged files.
        ar >> m_strText;
    }
}

void CTestDoc::OnDocCommand() {
    g_events.commands.push_back("document");
}

// --- View ---

IMPLEMENT_DYNCREATE(CTestView, CView)

BEGIN_MESSAGE_MAP(CTestView, CView)
ON_COMMAND(ID_TEST_VIEW, &CTestView::OnViewCommand)
ON_COMMAND(ID_TEST_SHARED, &CTestView::OnSharedCommand)
ON_COMMAND_EX(ID_TEST_DECLINED, &CTestView::OnDeclinedCommand)
ON_UPDATE_COMMAND_UI(ID_TEST_HANDED_ON, &CTestView::OnUpdateHandedOn)
END_MESSAGE_MAP()

CTestView::CTestView() {
    ++g_events.nViewsAlive;
}

CTestView::~CTestView() {
    --g_events.nViewsAlive;
}

void CTestView::OnDraw(CDC* pDC) {
    ++g_events.nDraws;
    g_events.hWndDrawnInto = pDC->GetWindowHandle();
}

void CTestView::OnInitialUpdate() {
    // Counts the documents shown: the new one at start-up makes 1, and a file opened afterwards
    // makes 2, although the view stays the same.
    ++g_events.nInitialUpdates;
    CView::OnInitialUpdate();
}

void CTestView::OnViewCommand() {
    g_events.commands.push_back("view");
}

void CTestView::OnSharedCommand() {
    g_events.commands.push_back("view shared");
}

// Returning FALSE from an ON_COMMAND_EX handler lets the command travel on, so the log reads "view
// declined" and then "frame declined".
BOOL CTestView::OnDeclinedCommand(UINT) {
    g_events.commands.push_back("view declined");
    return FALSE;
}

void CTestView::OnUpdateHandedOn(CCmdUI* pCmdUI) {
    g_events.updates.push_back("view");
    // Without this call the route would end at the view and the frame would not get to set the
    // item's state.
    pCmdUI->ContinueRouting();
}

// --- Frame ---

IMPLEMENT_DYNCREATE(CTestFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
ON_WM_CREATE()
ON_COMMAND(ID_TEST_FRAME, &CTestFrame::OnFrameCommand)
ON_COMMAND(ID_TEST_DECLINED, &CTestFrame::OnDeclinedCommand)
ON_COMMAND(ID_TEST_LOCKED, &CTestFrame::OnLockedCommand)
ON_UPDATE_COMMAND_UI(ID_TEST_LOCKED, &CTestFrame::OnUpdateLocked)
ON_UPDATE_COMMAND_UI(ID_TEST_HANDED_ON, &CTestFrame::OnUpdateHandedOn)
END_MESSAGE_MAP()

CTestFrame::CTestFrame() {
    ++g_events.nFramesAlive;
}

CTestFrame::~CTestFrame() {
    --g_events.nFramesAlive;
}

int CTestFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    // The base class runs first, so bFailFrameCreate makes creation fail after the base part is
    // done. Returning -1 from WM_CREATE makes the window's creation fail.
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1 || g_events.bFailFrameCreate) {
        return -1;
    }
    if (!felvaro::test::CreateFrameBars(this, m_wndToolBar, IDR_TEST, m_wndStatusBar)) {
        return -1;
    }
    return 0;
}

void CTestFrame::OnFrameCommand() {
    g_events.commands.push_back("frame");
}

void CTestFrame::OnDeclinedCommand() {
    g_events.commands.push_back("frame declined");
}

void CTestFrame::OnLockedCommand() {
    g_events.commands.push_back("locked");
}

void CTestFrame::OnUpdateLocked(CCmdUI* pCmdUI) {
    // SetUp resets the flag to FALSE, so the command is disabled until a test sets bLockedEnabled.
    pCmdUI->Enable(g_events.bLockedEnabled);
}

// Leaves the item checked and disabled, the opposite of what the application's handler would set,
// so the item's state shows which of them decided.
void CTestFrame::OnUpdateHandedOn(CCmdUI* pCmdUI) {
    g_events.updates.push_back("frame");
    pCmdUI->SetCheck(1);
    pCmdUI->Enable(FALSE);
}

// --- Template ---

BEGIN_MESSAGE_MAP(CTestTemplate, CSingleDocTemplate)
ON_COMMAND(ID_TEST_TEMPLATE, &CTestTemplate::OnTemplateCommand)
END_MESSAGE_MAP()

CTestTemplate::CTestTemplate()
    : CSingleDocTemplate(IDR_TEST, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame),
                         RUNTIME_CLASS(CTestView)) {}

void CTestTemplate::OnTemplateCommand() {
    g_events.commands.push_back("template");
}

// --- Application ---

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
ON_COMMAND(ID_TEST_APP, &CTestApp::OnAppCommand)
ON_COMMAND(ID_TEST_SHARED, &CTestApp::OnSharedCommand)
ON_COMMAND(ID_TEST_HANDED_ON, &CTestApp::OnHandedOnCommand)
ON_UPDATE_COMMAND_UI(ID_TEST_HANDED_ON, &CTestApp::OnUpdateHandedOn)
END_MESSAGE_MAP()

BOOL CTestApp::InitInstance() {
    Enable3dControls();
    // The registry key comes before LoadStdProfileSettings, which reads the recent files stored
    // under it. The 4 is the length of that list.
    SetRegistryKey("Afx Test Company");
    LoadStdProfileSettings(4);
    // Must come before ProcessShellCommand, which needs a template to create a new document or
    // open the named file.
    AddDocTemplate(new CTestTemplate);
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    // On failure there may be no main window, so the return comes before m_pMainWnd is used.
    if (!ProcessShellCommand(cmdInfo)) {
        return FALSE;
    }
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    return TRUE;
}

void CTestApp::OnAppCommand() {
    g_events.commands.push_back("application");
}

void CTestApp::OnSharedCommand() {
    g_events.commands.push_back("application shared");
}

void CTestApp::OnHandedOnCommand() {
    g_events.commands.push_back("application handed on");
}

// Never reached while the frame's handler ends the route: it would leave the item enabled, unchecked.
void CTestApp::OnUpdateHandedOn(CCmdUI* pCmdUI) {
    g_events.updates.push_back("application");
    pCmdUI->SetCheck(0);
    pCmdUI->Enable(TRUE);
}

// --- Fixture ---

void AfxFixture::SetUp() {
    HeadlessFixture::SetUp();
    RegisterTestResources();
    // The destructors count down in g_events. Resetting it while objects of an earlier run were
    // alive would push the counts below zero.
    g_events = TestEvents{};
    std::string pattern = ::testing::TempDir() + "afx-files-XXXXXX";
    // mkdtemp writes the chosen name over the six X characters, so it needs a writable buffer
    // ending in a null character.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    ASSERT_NE(mkdtemp(buffer.data()), nullptr);
    m_folder = buffer.data();
}

void AfxFixture::TearDown() {
    // The program goes first, while its folder and the headless host still exist.
    StopApp();
    std::error_code ignored;
    // A test may have taken rights away from the folder, which would keep remove_all from emptying
    // it. Errors are ignored here, as clean-up should not fail a test.
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_folder, ignored);
    HeadlessFixture::TearDown();
}

// Returns what InitInstance returned. After a failed start m_app stays set, so tests can still
// look at App().
BOOL AfxFixture::StartApp(const std::vector<std::string>& arguments) {
    m_app = std::make_unique<CTestApp>();
    m_arguments.InitFramework("afxtest", arguments);
    // The headless pump stands in for the application's message loop: accelerators as Run() has them.
    Host().SetPumpFilter([this](MSG* pMsg) { return m_app != nullptr && m_app->PreTranslateMessage(pMsg); });
    BOOL bStarted = m_app->InitInstance();
    // Delivers the messages that start-up left waiting, so the test sees the program settled.
    Host().Pump();
    return bStarted;
}

void AfxFixture::StopApp() {
    // unique_ptr clears its pointer before it deletes the object, so a message pumped during
    // destruction finds m_app null and the filter passes it by.
    m_app.reset();
    Host().SetPumpFilter(nullptr);
}

// Null before StartApp, after StopApp and while there is no main window. View and Document build
// on this and pass the null along.
CTestFrame* AfxFixture::Frame() const {
    return m_app != nullptr ? static_cast<CTestFrame*>(m_app->m_pMainWnd) : nullptr;
}

CTestView* AfxFixture::View() const {
    CTestFrame* pFrame = Frame();
    return pFrame != nullptr ? static_cast<CTestView*>(pFrame->GetActiveView()) : nullptr;
}

CTestDoc* AfxFixture::Document() const {
    CTestView* pView = View();
    return pView != nullptr ? static_cast<CTestDoc*>(pView->GetDocument()) : nullptr;
}

std::string AfxFixture::PaneText(int nIndex) const {
    // SB_GETTEXT is given no buffer size, so a pane's text must stay below 256 characters. The
    // frame must exist.
    char text[256] = {};
    ::SendMessage(Frame()->m_wndStatusBar.m_hWnd, SB_GETTEXT, static_cast<WPARAM>(nIndex),
                  reinterpret_cast<LPARAM>(text));
    return text;
}

std::string AfxFixture::Caption() const {
    char text[256] = {};
    ::GetWindowText(Frame()->m_hWnd, text, sizeof text);
    return text;
}

std::string AfxFixture::WriteFile(const std::string& name, const std::string& bytes) const {
    std::string path = m_folder + "/" + name;
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the path is returned. An existing file is overwritten.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string AfxFixture::ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The archive's form of a short string: one length byte, then the characters. "hello" becomes the
// byte 5 and five letters. This holds for texts under 255 characters; longer ones need another
// form.
std::string AfxFixture::DocumentBytes(const std::string& text) {
    return std::string(1, static_cast<char>(text.size())) + text;
}
