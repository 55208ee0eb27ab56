// The program's command line as the framework reads it: what to do at start-up (a new document, or
// open the file named), and the options every program built on the framework answers: --device=
// (which device types its views may draw with) and --help.
#pragma once

#include "afx/CObject.h"
#include "afx/CString.h"

class CCommandLineInfo : public CObject {
public:
    CCommandLineInfo() = default;

    // Called by CWinApp::ParseCommandLine for each argument: bFlag when it started with '-' (the dash
    // removed), bLast for the last one. After "--" every argument is a file name.
    virtual void ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast);

    // What one argument, as typed, says about the device: not the device option at all; a device
    // named ("--device=hal" or "--device=ref": strDevice = "hal" or "ref"); or a name no device has
    // (strError = the reason, for the user). The string not concerned is left as it was. The
    // program's own start-up code may read its arguments with this, as ParseCommandLine does.
    enum class DeviceOption { NotDeviceOption, Named, Unknown };
    static DeviceOption ReadDeviceOption(LPCTSTR pszArgument, CString& strDevice, CString& strError);

    // The lines --help shows for the framework's own options, each ending in a newline.
    static LPCTSTR GetOptionsHelp();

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
    // --help or -h was given: the framework's entry point shows the options and ends.
    BOOL m_bShowHelp = FALSE;
    // The device named by the last --device= ("hal" or "ref"); empty when none was.
    CString m_strDevice;
    // Why the command line cannot be carried out (an unknown device); empty when it can.
    // ProcessShellCommand reports it and fails.
    CString m_strError;

protected:
    void ParseParamFlag(LPCTSTR pszParam);
    void ParseParamNotFlag(LPCTSTR pszParam);
    void ParseLast(BOOL bLast);
};
