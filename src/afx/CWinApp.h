// The application: the program's one application object, its start-up, documents, recent files,
// settings and wait cursor. The framework's entry point finds it and runs it.
#pragma once

#include "afx/CCommandLineInfo.h"
#include "afx/CDocument.h"
#include "afx/CWinThread.h"
#include "win32/SettingsSection.h"

#include <memory>
#include <vector>

class CDocTemplate;
class CRecentFileList;

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)

public:
    // Registers this object as the application; there is one at a time. Without a name the
    // application is named by string AFX_IDS_APP_TITLE, else by the program file.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    // Destroys a main window still open, then the document templates (and their documents).
    ~CWinApp() override;

    virtual BOOL InitApplication();
    BOOL InitInstance() override;
    int Run() override;
    BOOL OnIdle(LONG lCount) override;

    // Dialog controls are always drawn in three dimensions here; kept for programs that ask.
    BOOL Enable3dControls();
    // Keeps the settings under "<lpszRegistryKey>/<application name>" from now on.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    // Reads the standard settings, with a recent-file list of at most nMaxMRU files (0: none).
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    // The application owns the template from now on.
    void AddDocTemplate(CDocTemplate* pTemplate);

    // Opens the file through the template that fits it best; null when it failed (the user has been
    // told why). A document already open under that path is shown again, not reloaded.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    virtual void AddToRecentFileList(LPCTSTR lpszPathName);
    CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }

    // Fills rCmdInfo from the program's arguments, and keeps the device it names for GetDeviceOption and
    // the seed for GetSeedOption. A --seed= for a program that takes none is an error (m_strError).
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // Carries out the command line: a new document, or the file opened. FALSE when that failed and
    // the program should end; also, with the reason on the standard error, when the command line
    // cannot be carried out (rCmdInfo.m_strError).
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    // The device the command line named ("hal" or "ref"; empty when none): the 3D views of the
    // program pass it to the graphics layer when they make their Direct3D objects.
    LPCTSTR GetDeviceOption() const { return m_strDeviceOption; }
    // TRUE with the seed --seed= gave, for the program's random draws; FALSE when none was given.
    BOOL GetSeedOption(UINT* pnSeed) const;

    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    // lpszValue null removes the entry. FALSE when the settings could not be written.
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    // Changes the whole section in one write, merged with what other instances saved meanwhile
    // (UpdateSettingsSection). FALSE when the settings could not be written.
    BOOL UpdateProfileSection(LPCTSTR lpszSection, const SettingsSectionUpdate& update);

    // nCode 1 shows the wait cursor (nested calls are counted), -1 takes one away, 0 shows it again
    // while it is owed.
    virtual void DoWaitCursor(int nCode);
    virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);
    // Asks the user for a file to open or save; TRUE with the chosen path in fileName.
    BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                          CDocTemplate* pTemplate);

    afx_msg void OnFileNew();
    afx_msg void OnFileOpen();
    afx_msg void OnAppExit();

    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    LPCTSTR m_pszProfileName = nullptr;
    LPCTSTR m_lpCmdLine = "";
    HINSTANCE m_hInstance = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    // Set by a program whose pictures depend on random draws (in its constructor): it takes --seed=,
    // which --help then lists. A program that draws nothing at random refuses the option.
    BOOL m_bTakesSeed = FALSE;

protected:
    afx_msg void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
    afx_msg BOOL OnOpenRecentFile(UINT nID);

    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    std::vector<CDocTemplate*> m_templateList;

    DECLARE_MESSAGE_MAP()

private:
    friend BOOL AfxWinInit(int argc, char* argv[]);

    void SetAppName(LPCTSTR lpszAppName);
    void NameFromResources();
    LPCTSTR SettingsCompanyKey() const;
    void RememberPromptFolder(const CString& path);

    CString m_strAppName;
    CString m_strExeName;
    CString m_strRegistryKey;
    CString m_strCmdLine;
    // The folder of the file last chosen in a file prompt, where the next prompt starts.
    CString m_strPromptFolder;
    BOOL m_bPromptFolderRead = FALSE;
    CString m_strDeviceOption;
    BOOL m_bSeedGiven = FALSE;
    UINT m_nSeed = 0;
    BOOL m_bAppNameGiven = FALSE;
    std::vector<CString> m_arguments;
    int m_nWaitCursorCount = 0;
    HCURSOR m_hcurWaitCursorRestore = nullptr;
};

// Shows the wait cursor for as long as it lives.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

CWinApp* AfxGetApp();
// A message box over the main window with the application's name as its caption; returns the button.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));
// Tells the user that a step failed: the message nIDPrompt with the cause recorded (AfxFailureMessage),
// in a message box and, when the program's diagnostics are echoed, on the standard error.
void AfxReportFailure(UINT nIDPrompt);

// Hands the program's arguments to the application object: argv[0] names the program, the rest are
// what ParseCommandLine reads (file names and the framework's options). They are copied, so argv need
// not outlive the call. A program with arguments of its own (a check program's output file, say)
// passes only its name and the arguments meant for the framework, not its whole command line.
BOOL AfxWinInit(int argc, char* argv[]);
// The framework's entry point: InitInstance, then (if it succeeded) the message loop. Returns the
// program's exit code: ExitInstance's, or 1 when there is no application object or InitInstance failed.
// With --help (or -h) before any "--" it shows the framework's options and returns 0 instead. Frames
// without a window (--render-frames=) are AfxRenderFrames' (afx/frames/AfxRenderFrames.h): here they are
// refused with status 2.
int AfxWinMain(int argc, char* argv[]);
