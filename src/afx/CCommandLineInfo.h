// The program's command line as the framework reads it: what to do at start-up (a new document, or
// open the file named).
#pragma once

#include "afx/CObject.h"
#include "afx/CString.h"

class CCommandLineInfo : public CObject {
public:
    CCommandLineInfo() = default;

    // Called by CWinApp::ParseCommandLine for each argument: bFlag when it started with '-' (the dash
    // removed), bLast for the last one. After "--" every argument is a file name.
    virtual void ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast);

    enum {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppUnregister,
        FileNothing = -1
    } m_nShellCommand = FileNew;
    CString m_strFileName;
    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;

protected:
    void ParseParamFlag(LPCTSTR pszParam);
    void ParseParamNotFlag(LPCTSTR pszParam);
    void ParseLast(BOOL bLast);
};
