#include "app/FelvaroApp.h"

#include "app/AboutDialog.h"
#include "app/FelvaroDoc.h"
#include "app/MainFrame.h"
#include "res/resource.h"
#include "scene/FelvaroView.h"

BEGIN_MESSAGE_MAP(CFelvaroApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, &CFelvaroApp::OnAbout)
ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
END_MESSAGE_MAP()

// The light's colours are drawn at random: --seed= seeds the draws.
CFelvaroApp::CFelvaroApp() : CWinApp(nullptr) {
    m_bTakesSeed = TRUE;
}

BOOL CFelvaroApp::InitInstance() {
    Enable3dControls();
    SetRegistryKey("Local AppWizard-Generated Applications");
    LoadStdProfileSettings(4);

    AddDocTemplate(new CSingleDocTemplate(IDR_MAIN, RUNTIME_CLASS(CFelvaroDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CFelvaroView)));

    // No argument: a new document; a file name: that file opened.
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo)) {
        return FALSE;
    }
    // A successful command line always leaves a main window; without one there is nothing to run.
    if (m_pMainWnd == nullptr) {
        return FALSE;
    }
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    return TRUE;
}

void CFelvaroApp::OnAbout() {
    CAboutDialog aboutDlg;
    aboutDlg.DoModal();
}
