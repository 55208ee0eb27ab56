// The application object: sets up settings, the one document template and the main window, and
// answers the About command.
#pragma once

#include "afx/afxwin.h"

class CFelvaroApp : public CWinApp {
public:
    // Named by string AFX_IDS_APP_TITLE ("Felvaro").
    CFelvaroApp();

    // Settings key, settings with four recent files, the template (IDR_MAIN: CFelvaroDoc, CMainFrame,
    // CFelvaroView), the command line, then the main window shown. FALSE when the command line could
    // not be carried out (a file that cannot be opened, a frame that could not be created).
    BOOL InitInstance() override;

    // The modal About box.
    afx_msg void OnAbout();

    DECLARE_MESSAGE_MAP()
};
