/*
 * Starts the program: a null view class falls back to COctahedronView, and InitInstance opens the
 * first document through the template.
 */
#include "OctahedronApp.h"

#include "OctahedronDoc.h"
#include "OctahedronFrame.h"
#include "OctahedronView.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(COctahedronApp, CWinApp)
ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
END_MESSAGE_MAP()

COctahedronApp::COctahedronApp(const CRuntimeClass* pViewClass)
    : CWinApp(nullptr), m_pViewClass(pViewClass != nullptr ? pViewClass : RUNTIME_CLASS(COctahedronView)) {}

BOOL COctahedronApp::InitInstance() {
    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(COctahedronDoc),
                                          RUNTIME_CLASS(COctahedronFrame), m_pViewClass));
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    // The template must be added by now: an empty command line asks for a new document, and
    // opening it creates the main window.
    if (!ProcessShellCommand(cmdInfo) || m_pMainWnd == nullptr) {
        return FALSE;
    }
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    return TRUE;
}
