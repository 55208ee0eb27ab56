// The program's command line as the framework reads it: what to do at start-up (a new document, or
// open the file named), and the options every program built on the framework answers: --device=
// (which device types its views may draw with), --help, the frames a program draws without a window
// (--render-frames=, --frame-size=, --output=; see afx/frames/AfxRenderFrames.h) and --seed=.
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

    // The lines --help shows for the framework's own options, each ending in a newline; --seed= only for
    // a program that takes one (CWinApp::m_bTakesSeed).
    static CString GetOptionsHelp(BOOL bWithSeed);
    // TRUE for an argument, as typed, that is one of the framework's own options (valid or not), which a
    // program's own start-up code passes on to the framework rather than refuse.
    static BOOL IsFrameworkOption(LPCTSTR pszArgument);

    // The most frames --render-frames= takes, and the widest and tallest --frame-size=.
    static constexpr UINT MaxRenderFrames = 100000;
    static constexpr int MaxFrameSidePx = 8192;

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
    // --render-frames=N: draw N frames without a window and write them as PNG files; 0 when not given.
    UINT m_nRenderFrames = 0;
    // --frame-size=WxH: the view's size for those frames; 640 by 480 when not given.
    SIZE m_sizeFrame = {640, 480};
    BOOL m_bFrameSizeGiven = FALSE;
    // --output=DIR: the folder the frames are written into; empty when not given.
    CString m_strOutputFolder;
    // --seed=S: seeds the program's random draws (for a program that takes one).
    BOOL m_bSeedGiven = FALSE;
    UINT m_nSeed = 0;
    // Why the command line cannot be carried out (an unknown device, a bad number or size, options that
    // need each other); empty when it can. ProcessShellCommand reports it and fails. The first reason
    // found is kept, but an unknown device's, which the last --device= gives.
    CString m_strError;

protected:
    void ParseParamFlag(LPCTSTR pszParam);
    void ParseParamNotFlag(LPCTSTR pszParam);
    void ParseLast(BOOL bLast);
    // The frame and seed options; FALSE when pszParam is none of them.
    BOOL ParseValueOption(LPCTSTR pszParam);
    void SetError(const CString& strError);
};
