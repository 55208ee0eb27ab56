// A small program built from the framework's classes, with resources of its own, and the fixture
// that starts it on the headless host. Its classes record what the framework does to them.
#pragma once

#include "afx/afxext.h"
#include "afx/afxwin.h"
#include "support/HeadlessFixture.h"
#include "support/TestFrame.h"

#include <memory>
#include <string>
#include <vector>

// Resource and command ids of the test program.
#define IDR_TEST 200
#define IDD_TEST 300
#define IDC_TEST_TEXT 1001
#define ID_TEST_VIEW 32771
#define ID_TEST_DOC 32772
#define ID_TEST_TEMPLATE 32773
#define ID_TEST_FRAME 32774
#define ID_TEST_APP 32775
#define ID_TEST_SHARED 32776    // handled by the view and the application
#define ID_TEST_DECLINED 32777  // the view's handler declines it, the frame's takes it
#define ID_TEST_LOCKED 32778    // handled by the frame, disabled by its update handler unless unlocked
#define ID_TEST_HANDED_ON 32779 // updated by the view, which hands it on, then the frame; the application too

// What the framework did to the test program's objects. Reset for every test.
struct TestEvents {
    int nDocumentsAlive = 0;
    int nFramesAlive = 0;
    int nViewsAlive = 0;
    int nInitialUpdates = 0;
    int nDraws = 0;
    HWND hWndDrawnInto = nullptr; // the window of the DC OnDraw got
    std::vector<std::string> commands;
    std::vector<std::string> updates; // the update handlers that ran, by their target
    BOOL bFailFrameCreate = FALSE;
    BOOL bFailNewDocument = FALSE;
    BOOL bLockedEnabled = FALSE;
};
extern TestEvents g_events;

class CTestDoc : public CDocument {
    DECLARE_DYNCREATE(CTestDoc)

public:
    ~CTestDoc() override;
    void Serialize(CArchive& ar) override;
    void DeleteContents() override { m_strText.Empty(); }
    BOOL OnNewDocument() override { return !g_events.bFailNewDocument && CDocument::OnNewDocument(); }

    CString m_strText;
    int m_nPaddingBytes = 0; // written after the text, to make large files

protected:
    CTestDoc();
    afx_msg void OnDocCommand();
    DECLARE_MESSAGE_MAP()
};

class CTestView : public CView {
    DECLARE_DYNCREATE(CTestView)

public:
    ~CTestView() override;
    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;

protected:
    CTestView();
    afx_msg void OnViewCommand();
    afx_msg void OnSharedCommand();
    afx_msg BOOL OnDeclinedCommand(UINT nID);
    afx_msg void OnUpdateHandedOn(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};

class CTestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CTestFrame)

public:
    ~CTestFrame() override;

    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;

protected:
    CTestFrame();
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnFrameCommand();
    afx_msg void OnDeclinedCommand();
    afx_msg void OnLockedCommand();
    afx_msg void OnUpdateLocked(CCmdUI* pCmdUI);
    afx_msg void OnUpdateHandedOn(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};

class CTestTemplate : public CSingleDocTemplate {
public:
    CTestTemplate();

protected:
    afx_msg void OnTemplateCommand();
    DECLARE_MESSAGE_MAP()
};

class CTestApp : public CWinApp {
public:
    CTestApp() = default;
    BOOL InitInstance() override;

protected:
    afx_msg void OnAppCommand();
    afx_msg void OnSharedCommand();
    afx_msg void OnHandedOnCommand();
    afx_msg void OnUpdateHandedOn(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};

// Registers the test program's resources, with one of them left out.
enum class TestResourceLeftOut { Nothing, Menu, Toolbar, ToolbarBitmap, IndicatorString };
void RegisterTestResources(TestResourceLeftOut leftOut = TestResourceLeftOut::Nothing);

// The headless host with the test program's resources, and helpers to run the program.
class AfxFixture : public felvaro::test::HeadlessFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Constructs the application and runs its start-up with these arguments (after the program's name).
    BOOL StartApp(const std::vector<std::string>& arguments = {});
    // Ends the program's objects, as at the end of a run.
    void StopApp();

    CTestApp* App() const { return m_app.get(); }
    CTestFrame* Frame() const;
    CTestView* View() const;
    CTestDoc* Document() const;
    // The text the status bar shows in that pane.
    std::string PaneText(int nIndex) const;
    std::string Caption() const;
    // A folder of the test's own for files, removed afterwards.
    const std::string& Folder() const { return m_folder; }
    std::string WriteFile(const std::string& name, const std::string& bytes) const;
    static std::string ReadFile(const std::string& path);

public:
    // A file the test document reads back as text.
    static std::string DocumentBytes(const std::string& text);

private:
    std::unique_ptr<CTestApp> m_app;
    felvaro::test::ProgramArguments m_arguments;
    std::string m_folder;
};
