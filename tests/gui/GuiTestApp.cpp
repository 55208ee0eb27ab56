#include "GuiTestApp.h"

#include <QApplication>
#include <QMenuBar>

#include <algorithm>
#include <cstring>

GuiEvents g_gui;

namespace {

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

const WORD s_toolbar[] = {1, 16, 15, 4, ID_GUI_COUNT, ID_EDIT_CUT, 0, ID_GUI_DIALOG};

// Three 16 by 15 pictures side by side, 4 bits a pixel, on the light grey that toolbars show as their
// button face; each picture a square of its own colour.
std::vector<BYTE> MakeToolbarBitmap() {
    constexpr int widthPx = 3 * 16;
    constexpr int heightPx = 15;
    constexpr int rowBytes = ((widthPx * 4 + 31) / 32) * 4;
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = widthPx;
    header.biHeight = heightPx;
    header.biPlanes = 1;
    header.biBitCount = 4;
    header.biCompression = BI_RGB;
    header.biClrUsed = 16;
    std::vector<BYTE> bytes(sizeof header + 16 * sizeof(RGBQUAD) + rowBytes * heightPx);
    std::memcpy(bytes.data(), &header, sizeof header);
    auto* palette = reinterpret_cast<RGBQUAD*>(bytes.data() + sizeof header);
    palette[0] = RGBQUAD{0xC0, 0xC0, 0xC0, 0}; // button face
    palette[1] = RGBQUAD{0x00, 0x00, 0xFF, 0}; // red
    palette[2] = RGBQUAD{0x00, 0xFF, 0x00, 0}; // green
    palette[3] = RGBQUAD{0xFF, 0x00, 0x00, 0}; // blue
    BYTE* rows = bytes.data() + sizeof header + 16 * sizeof(RGBQUAD);
    for (int y = 0; y < heightPx; ++y) {
        for (int x = 0; x < widthPx; ++x) {
            bool inSquare = x % 16 >= 3 && x % 16 < 13 && y >= 3 && y < 12;
            BYTE colour = inSquare ? static_cast<BYTE>(x / 16 + 1) : 0;
            BYTE& pair = rows[y * rowBytes + x / 2];
            pair = x % 2 == 0 ? static_cast<BYTE>((pair & 0x0F) | (colour << 4))
                              : static_cast<BYTE>((pair & 0xF0) | colour);
        }
    }
    return bytes;
}

const DLGITEMTEMPLATE s_dialogItems[] = {
    {WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 10, 10, 100, 8, static_cast<WORD>(-1), "Static", "A modal dialog"},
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
                              "Gui Dialog",
                              8,
                              "MS Sans Serif",
                              s_dialogItems};

void RegisterGuiResources() {
    static const std::vector<BYTE> s_bitmap = MakeToolbarBitmap();
    static const RESOURCEENTRY s_entries[] = {
        {RT_STRING, MAKEINTRESOURCE(1), 0, s_strings, sizeof s_strings},
        {RT_MENU, MAKEINTRESOURCE(IDR_GUI), 0, s_menu, sizeof s_menu},
        {RT_ACCELERATOR, MAKEINTRESOURCE(IDR_GUI), 0, s_accelerators, sizeof s_accelerators},
        {RT_TOOLBAR, MAKEINTRESOURCE(IDR_GUI), 0, s_toolbar, sizeof s_toolbar},
        {RT_BITMAP, MAKEINTRESOURCE(IDR_GUI), 0, s_bitmap.data(), static_cast<DWORD>(s_bitmap.size())},
        {RT_DIALOG, MAKEINTRESOURCE(IDD_GUI), 0, &s_dialog, sizeof s_dialog},
    };
    UnregisterAllResources();
    RegisterResources(s_entries, sizeof s_entries / sizeof s_entries[0]);
}

const UINT s_indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

QString WithoutMnemonic(QString text) {
    return text.remove(QLatin1Char('&'));
}

// The frame's procedure, wrapped so the tests see every command it gets however it comes.
WNDPROC s_frameProcedure = nullptr;
std::vector<UINT> s_frameCommands;

LRESULT CALLBACK RecordingFrameProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        s_frameCommands.push_back(LOWORD(wParam));
    }
    return CallWindowProc(s_frameProcedure, hWnd, message, wParam, lParam);
}

} // namespace

IMPLEMENT_DYNCREATE(CGuiDoc, CDocument)

IMPLEMENT_DYNCREATE(CGuiView, CView)

BEGIN_MESSAGE_MAP(CGuiView, CView)
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CGuiView::OnDraw(CDC* /*pDC*/) {
    ++g_gui.paints;
    CRect client;
    GetClientRect(&client);
    if (client.Width() <= 0 || client.Height() <= 0) {
        return;
    }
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
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1) {
        return -1;
    }
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY |
                                   CBRS_SIZE_DYNAMIC) ||
        !m_wndToolBar.LoadToolBar(IDR_GUI)) {
        return -1;
    }
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(s_indicators, 4)) {
        return -1;
    }
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    return 0;
}

void CGuiFrame::OnCount() {
    ++g_gui.commands;
}

void CGuiFrame::OnDialog() {
    CDialog dialog(IDD_GUI, this);
    g_gui.dialogShown = true;
    g_gui.dialogResult = dialog.DoModal();
    g_gui.dialogShown = false;
}

BEGIN_MESSAGE_MAP(CGuiApp, CWinApp)
ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
END_MESSAGE_MAP()

BOOL CGuiApp::InitInstance() {
    SetRegistryKey("Felvaro Gui Tests");
    LoadStdProfileSettings(4);
    AddDocTemplate(new CSingleDocTemplate(IDR_GUI, RUNTIME_CLASS(CGuiDoc), RUNTIME_CLASS(CGuiFrame),
                                          RUNTIME_CLASS(CGuiView)));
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
    GuiFixture::SetUp();
    if (IsSkipped()) {
        return;
    }
    RegisterGuiResources();
    g_gui = GuiEvents{};
    m_app = std::make_unique<CGuiApp>();
    m_arguments = {"guitest"};
    for (std::string& argument : m_arguments) {
        m_argv.push_back(argument.data());
    }
    AfxWinInit(static_cast<int>(m_argv.size()), m_argv.data());
    // The test's loop stands in for the application's: accelerators first, the idle update after.
    SetMessageFilter([this](MSG* pMsg) { return m_app->PreTranslateMessage(pMsg); });
    SetIdle([this] {
        for (LONG count = 0; m_app->OnIdle(count); ++count) {
        }
    });
    ASSERT_TRUE(m_app->InitInstance());
    s_frameCommands.clear();
    s_frameProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(FrameHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingFrameProcedure)));
    Activate(FrameWidget());
    ASSERT_TRUE(WaitUntil([] { return g_gui.paints > 0; })) << "the view was never painted";
}

void GuiAppFixture::TearDown() {
    SetMessageFilter(nullptr);
    SetIdle(nullptr);
    m_app.reset();
    GuiFixture::TearDown();
}

QMainWindow* GuiAppFixture::FrameWidget() const {
    return qobject_cast<QMainWindow*>(Host().WidgetOf(FrameHandle()));
}
QWidget* GuiAppFixture::ViewWidget() const {
    return Host().WidgetOf(ViewHandle());
}
ToolbarWindow* GuiAppFixture::ToolbarWidget() const {
    return dynamic_cast<ToolbarWindow*>(Host().WidgetOf(ToolbarHandle()));
}
StatusBarWindow* GuiAppFixture::StatusBarWidget() const {
    return dynamic_cast<StatusBarWindow*>(Host().WidgetOf(StatusBarHandle()));
}

QString GuiAppFixture::PaneText(int index) const {
    StatusBarWindow* statusBar = StatusBarWidget();
    return statusBar != nullptr ? statusBar->PaneText(index) : QString();
}

QAction* GuiAppFixture::MenuBarAction(const QString& title) const {
    for (QAction* action : FrameWidget()->menuBar()->actions()) {
        if (action->text() == title) {
            return action;
        }
    }
    return nullptr;
}

QAction* GuiAppFixture::PopupAction(const QMenu* popup, const QString& text) {
    for (QAction* action : popup->actions()) {
        if (WithoutMnemonic(action->text()).startsWith(text)) {
            return action;
        }
    }
    return nullptr;
}

bool GuiAppFixture::FrameSawCommand(UINT command) const {
    return std::find(s_frameCommands.begin(), s_frameCommands.end(), command) != s_frameCommands.end();
}

QMenu* GuiAppFixture::OpenPopup() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QMenu* GuiAppFixture::OpenMenuByMouse(const QString& title) {
    QAction* item = MenuBarAction(title);
    if (item == nullptr) {
        ADD_FAILURE() << "no menu " << title.toStdString();
        return nullptr;
    }
    QMenuBar* bar = FrameWidget()->menuBar();
    ClickAt(CenterOf(bar, bar->actionGeometry(item)));
    if (!WaitUntil([] { return OpenPopup() != nullptr && OpenPopup()->isVisible(); })) {
        ADD_FAILURE() << "the menu " << title.toStdString() << " did not open";
        return nullptr;
    }
    return OpenPopup();
}
