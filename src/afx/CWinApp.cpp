/*
 * Runs the program around the single application object that s_pApp points to: start-up, command
 * line, document templates, file prompts, settings, message boxes and the wait cursor. AfxWinMain
 * drives it in a fixed order: AfxWinInit stores the arguments, ParseCommandLine reads them, then
 * come InitApplication, InitInstance and Run. Files are opened through the templates in
 * m_templateList, which the object owns. Several names are held as a CString with a raw pointer
 * beside it, and the pointer has to be set again whenever its string changes. Settings are filed
 * by company key, application name, section and entry.
 */
#include "afx/CWinApp.h"

#include "afx/AfxDiagnostics.h"
#include "afx/AfxStrings.h"
#include "afx/CCmdUI.h"
#include "afx/CDocTemplate.h"
#include "afx/CFrameWnd.h"
#include "afx/CRecentFileList.h"
#include "afx/CView.h"
#include "afx/afxres.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, &CWinApp::OnUpdateRecentFileMenu)
ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, &CWinApp::OnOpenRecentFile)
END_MESSAGE_MAP()

namespace {

// Set by the constructor and cleared by the destructor. It is null outside the object's life, so
// users of AfxGetApp test for that.
CWinApp* s_pApp = nullptr;

constexpr LPCTSTR PromptFolderSection = "Settings";
constexpr LPCTSTR PromptFolderEntry = "Last Folder";

} // namespace

CWinApp* AfxGetApp() {
    return s_pApp;
}

// With an application object the box gets its owner, title and default icon from DoMessageBox.
// Without one it has no owner and bears the program's name.
int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp) {
    if (s_pApp != nullptr) {
        return s_pApp->DoMessageBox(lpszText, nType, nIDHelp);
    }
    return ::MessageBox(nullptr, lpszText, AfxGetProgramName(), nType);
}

// The same message goes to the diagnostics and to a message box. Callers in this file clear the
// old failure reason and record the new one before they call this.
void AfxReportFailure(UINT nIDPrompt) {
    CString message = AfxFailureMessage(nIDPrompt);
    AfxEchoDiagnostic(message);
    AfxMessageBox(message, MB_OK, nIDPrompt);
}

// A help id of -1 stands for none given, and the prompt's own string id takes its place.
int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    CString prompt;
    AfxLoadString(nIDPrompt, prompt);
    return AfxMessageBox(prompt, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}

// The names set here can be provisional: AfxWinInit takes the executable name from argv[0] and
// looks for the title again. A name passed in sets m_bAppNameGiven, which keeps the resource title
// from replacing it.
CWinApp::CWinApp(LPCTSTR lpszAppName) {
    assert(s_pApp == nullptr && "CWinApp: only one application object may exist at a time");
    s_pApp = this;
    m_hInstance = ::GetModuleHandle(nullptr);
    m_strExeName = AfxGetProgramName();
    m_pszExeName = m_strExeName;
    if (lpszAppName != nullptr) {
        m_bAppNameGiven = TRUE;
        SetAppName(lpszAppName);
    } else {
        NameFromResources();
    }
}

// The main window goes first, while the templates still exist and AfxGetApp still answers, because
// destroying it can run handlers that use them. s_pApp is cleared last for the same reason.
CWinApp::~CWinApp() {
    if (m_pMainWnd != nullptr && m_pMainWnd->m_hWnd != nullptr) {
        m_pMainWnd->DestroyWindow();
    }
    m_pMainWnd = nullptr;
    for (CDocTemplate* pTemplate : m_templateList) {
        delete pTemplate;
    }
    m_templateList.clear();
    if (s_pApp == this) {
        s_pApp = nullptr;
    }
}

// Assigning the string can move its buffer, so the raw pointers are taken again. m_pszProfileName
// follows if SetRegistryKey has set it; otherwise it stays null.
void CWinApp::SetAppName(LPCTSTR lpszAppName) {
    m_strAppName = lpszAppName;
    m_pszAppName = m_strAppName;
    if (m_pszProfileName != nullptr) {
        m_pszProfileName = m_pszAppName;
    }
}

void CWinApp::NameFromResources() {
    // Resources may be registered only after the application object exists: try again later.
    if (m_bAppNameGiven) {
        return;
    }
    CString title;
    if (AfxLoadString(AFX_IDS_APP_TITLE, title) && !title.IsEmpty()) {
        m_bAppNameGiven = TRUE;
        SetAppName(title);
    } else {
        // The executable name serves for now. m_bAppNameGiven stays FALSE, so the next call looks
        // for the title once more.
        SetAppName(m_strExeName);
    }
}

// Everything taken from an earlier command line is reset first, so a second call does not add to
// the first. FALSE means that there is no application object.
BOOL AfxWinInit(int argc, char* argv[]) {
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr) {
        return FALSE;
    }
    pApp->m_arguments.clear();
    pApp->m_strCmdLine.Empty();
    pApp->m_strDeviceOption.Empty();
    pApp->m_bSeedGiven = FALSE;
    for (int i = 0; i < argc; ++i) {
        pApp->m_arguments.emplace_back(argv[i]);
        if (i > 0) {
            // The joined line has single spaces and no quotes, so an argument that contains a
            // space cannot be told from two. ParseCommandLine therefore works from m_arguments and
            // not from this text.
            pApp->m_strCmdLine += (i > 1 ? " " : "");
            pApp->m_strCmdLine += argv[i];
        }
    }
    // Taken after the loop, since each append may move the string's buffer.
    pApp->m_lpCmdLine = pApp->m_strCmdLine;
    if (argc > 0 && argv[0] != nullptr && *argv[0] != '\0') {
        // "/usr/bin/demo" gives "demo"; a name without a slash is used whole.
        LPCTSTR slash = std::strrchr(argv[0], '/');
        pApp->m_strExeName = slash != nullptr ? slash + 1 : argv[0];
        pApp->m_pszExeName = pApp->m_strExeName;
    }
    // Must follow the change of the executable name, which is the fallback when no title is found.
    pApp->NameFromResources();
    return TRUE;
}

// The result is the exit code: 0 after the help text, 1 when start-up fails, 2 for an option this
// kind of program cannot serve, and otherwise what Run returns. Help and option errors are settled
// before InitApplication, so they need no window.
int AfxWinMain(int argc, char* argv[]) {
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr) {
        std::fprintf(stderr, "%s: the program has no application object\n", AfxGetProgramName());
        return 1;
    }
    if (!AfxWinInit(argc, argv)) {
        return 1;
    }
    CCommandLineInfo options;
    pApp->ParseCommandLine(options);
    if (options.m_bShowHelp) {
        std::printf("Usage: %s [OPTION]... [FILE]\n\nWith no FILE, start with a new document; with FILE, "
                    "open it.\n\n%s",
                    pApp->m_pszExeName,
                    static_cast<LPCTSTR>(CCommandLineInfo::GetOptionsHelp(pApp->m_bTakesSeed)));
        return 0;
    }
    if (options.m_nRenderFrames != 0) {
        std::fprintf(stderr,
                     "%s: --render-frames=: this program draws only in windows (its main does not run "
                     "AfxRenderFrames)\n",
                     pApp->m_pszExeName);
        return 2;
    }
    if (!pApp->InitApplication()) {
        return 1;
    }
    if (!pApp->InitInstance()) {
        // InitInstance may fail after it has made the main window, so the window is destroyed
        // before ExitInstance runs. The value of ExitInstance is not used; a failed start ends
        // with 1.
        if (pApp->m_pMainWnd != nullptr) {
            pApp->m_pMainWnd->DestroyWindow();
        }
        pApp->ExitInstance();
        return 1;
    }
    return pApp->Run();
}

BOOL CWinApp::InitApplication() {
    return TRUE;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::Run() {
    // Nothing to show and nothing to wait for: end instead of waiting for ever.
    if (m_pMainWnd == nullptr) {
        ::PostQuitMessage(0);
    }
    return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount) {
    return CWinThread::OnIdle(lCount);
}

// There is nothing to switch on; the call succeeds so that programs that make it carry on.
BOOL CWinApp::Enable3dControls() {
    return TRUE;
}

// Call this before settings are read or written, because it changes the company key they are filed
// under from the executable name to this one. A key also lets the file prompts remember their
// folder across runs. The name is looked up first so that m_pszProfileName starts from the title
// where there is one.
void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
    NameFromResources();
    m_strRegistryKey = lpszRegistryKey;
    m_pszRegistryKey = m_strRegistryKey;
    m_pszProfileName = m_pszAppName;
}

// An earlier list is dropped first. With a count of 0 no list is made, and the methods that use it
// test for null.
void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
    NameFromResources();
    m_pRecentFileList.reset();
    if (nMaxMRU != 0) {
        m_pRecentFileList =
            std::make_unique<CRecentFileList>(0, "Recent File List", "File%d", static_cast<int>(nMaxMRU));
        m_pRecentFileList->ReadList();
    }
}

// The template now belongs to the application, whose destructor deletes it: it must come from new
// and be added once. Order matters, as OnFileNew uses the first template and equal matches go to
// the earlier one.
void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
    m_templateList.push_back(pTemplate);
}

// Each template rates how well it fits the name and the highest rating wins. A template that finds
// the file already open ends the search, and that document's frame is brought forward instead of
// the file being read again.
CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName) {
    CDocTemplate* pBestTemplate = nullptr;
    CDocument* pOpenDocument = nullptr;
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    for (CDocTemplate* pTemplate : m_templateList) {
        CDocument* pMatchingDocument = nullptr;
        CDocTemplate::Confidence match = pTemplate->MatchDocType(lpszFileName, pMatchingDocument);
        // A strictly higher rating is needed, so of two equal templates the one added first is
        // kept.
        if (match > bestMatch) {
            bestMatch = match;
            pBestTemplate = pTemplate;
        }
        if (match == CDocTemplate::yesAlreadyOpen) {
            pOpenDocument = pMatchingDocument;
            break;
        }
    }
    if (pOpenDocument != nullptr) {
        POSITION pos = pOpenDocument->GetFirstViewPosition();
        // A document without a view has no frame to activate and is simply returned.
        if (CView* pView = pOpenDocument->GetNextView(pos)) {
            if (CFrameWnd* pFrame = pView->GetParentFrame()) {
                pFrame->ActivateFrame();
            }
        }
        return pOpenDocument;
    }
    if (pBestTemplate == nullptr) {
        AfxClearFailureReason();
        AfxRecordFailureReason("the program has no document template");
        AfxReportFailure(AFX_IDP_FAILED_TO_CREATE_DOC);
        return nullptr;
    }
    return pBestTemplate->OpenDocumentFile(lpszFileName);
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName) {
    if (m_pRecentFileList != nullptr) {
        m_pRecentFileList->Add(lpszPathName);
    }
}

// Starts at 1 to pass over the program name. For "-x a -- -b" ParseParam receives "x" as a switch,
// then "a" and "-b" as plain arguments, the final one marked as last. A program started without
// arguments makes no ParseParam call, so rCmdInfo keeps its initial values.
void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
    int argc = static_cast<int>(m_arguments.size());
    BOOL bOptionsEnded = FALSE;
    for (int i = 1; i < argc; ++i) {
        const CString& argument = m_arguments[static_cast<size_t>(i)];
        BOOL bLast = i == argc - 1;
        if (!bOptionsEnded && argument == "--") {
            bOptionsEnded = TRUE;
            // When "--" is the final argument, an empty switch carries the last-argument mark that
            // ParseParam would otherwise not receive.
            if (bLast) {
                rCmdInfo.ParseParam("", TRUE, TRUE);
            }
            continue;
        }
        // "-name" is a switch; a path may start with '/', unlike on the platform's own command line.
        BOOL bFlag = !bOptionsEnded && argument.GetLength() > 1 && argument.GetAt(0) == '-';
        // One dash is removed, so "--seed=5" arrives as "-seed=5". A lone "-" is too short for a
        // switch and is passed on as a plain argument.
        rCmdInfo.ParseParam(bFlag ? static_cast<LPCTSTR>(argument) + 1 : static_cast<LPCTSTR>(argument),
                            bFlag, bLast);
    }
    if (!rCmdInfo.m_strDevice.IsEmpty()) {
        m_strDeviceOption = rCmdInfo.m_strDevice;
    }
    // An error found earlier is kept, so the user hears of the first one. It is not printed here
    // but in ProcessShellCommand.
    if (rCmdInfo.m_bSeedGiven && !m_bTakesSeed) {
        if (rCmdInfo.m_strError.IsEmpty()) {
            rCmdInfo.m_strError = "--seed=: this program draws nothing at random, so it takes no seed";
        }
    } else if (rCmdInfo.m_bSeedGiven) {
        m_bSeedGiven = TRUE;
        m_nSeed = rCmdInfo.m_nSeed;
    }
}

// Without a seed *pnSeed is left untouched. A null pointer may be passed to ask just whether a
// seed was given.
BOOL CWinApp::GetSeedOption(UINT* pnSeed) const {
    if (!m_bSeedGiven) {
        return FALSE;
    }
    if (pnSeed != nullptr) {
        *pnSeed = m_nSeed;
    }
    return TRUE;
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
    // Checked before the command is chosen, so a faulty command line neither creates nor opens a
    // document.
    if (!rCmdInfo.m_strError.IsEmpty()) {
        std::fprintf(stderr, "%s: %s\n", m_pszExeName, static_cast<LPCTSTR>(rCmdInfo.m_strError));
        return FALSE;
    }
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // Through the map, so that a program's own New handler is the one that runs.
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr)) {
            OnFileNew();
        }
        // The New handler returns no result, so the presence of a main window serves as the sign
        // of success.
        return m_pMainWnd != nullptr ? TRUE : FALSE;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr ? TRUE : FALSE;
    case CCommandLineInfo::FileNothing:
        return TRUE;
    default:
        return FALSE;
    }
}

LPCTSTR CWinApp::SettingsCompanyKey() const {
    // Without a registry key the settings still need a folder of their own: the program's name.
    return m_pszRegistryKey != nullptr ? m_pszRegistryKey : m_pszExeName;
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
    // The first call has no buffer and returns the length; the second fills a buffer of that size
    // plus the terminator. A value of "abc" gives 3 and then a size of 4.
    DWORD length = ::GetSettingsString(SettingsCompanyKey(), m_pszAppName, lpszSection, lpszEntry,
                                       lpszDefault, nullptr, 0);
    CString value;
    ::GetSettingsString(SettingsCompanyKey(), m_pszAppName, lpszSection, lpszEntry, lpszDefault,
                        value.GetBuffer(static_cast<int>(length)), length + 1);
    // Sets the string's length from the terminator just written.
    value.ReleaseBuffer();
    return value;
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
    return ::WriteSettingsString(SettingsCompanyKey(), m_pszAppName, lpszSection, lpszEntry, lpszValue);
}

BOOL CWinApp::UpdateProfileSection(LPCTSTR lpszSection, const SettingsSectionUpdate& update) {
    return ::UpdateSettingsSection(SettingsCompanyKey(), m_pszAppName, lpszSection, update);
}

// Counts nested requests: a positive code begins one, a negative code ends one, and 0 shows the
// wait cursor again if a request is still open. Two nested begins and ends count 1, 2, 1, 0, and
// the old cursor returns at 0. The count does not fall below 0 when there are too many ends.
void CWinApp::DoWaitCursor(int nCode) {
    if (nCode < 0) {
        m_nWaitCursorCount = m_nWaitCursorCount > 0 ? m_nWaitCursorCount - 1 : 0;
        if (m_nWaitCursorCount == 0) {
            ::SetCursor(m_hcurWaitCursorRestore);
        }
        return;
    }
    if (nCode > 0) {
        ++m_nWaitCursorCount;
    }
    if (m_nWaitCursorCount > 0) {
        HCURSOR hcurPrevious = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        // Saved at the outermost begin alone. A nested one would save the wait cursor itself, and
        // the last end would then leave it showing.
        if (nCode > 0 && m_nWaitCursorCount == 1) {
            m_hcurWaitCursorRestore = hcurPrevious;
        }
    }
}

// A caller that names no icon gets one to suit the buttons: an exclamation mark for OK boxes, a
// question mark for Yes/No boxes. An icon given by the caller is kept. The help id is not used.
int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT) {
    if ((nType & MB_ICONMASK) == 0) {
        switch (nType & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL:
            nType |= MB_ICONEXCLAMATION;
            break;
        case MB_YESNO:
        case MB_YESNOCANCEL:
            nType |= MB_ICONQUESTION;
            break;
        default:
            break;
        }
    }
    HWND hWndOwner = m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr;
    return ::MessageBox(hWndOwner, lpszPrompt, m_pszAppName, nType);
}

// Stops at the first template that answers FALSE, so the templates after it are not asked.
BOOL CWinApp::SaveAllModified() {
    for (CDocTemplate* pTemplate : m_templateList) {
        if (!pTemplate->SaveAllModified()) {
            return FALSE;
        }
    }
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
    for (CDocTemplate* pTemplate : m_templateList) {
        pTemplate->CloseAllDocuments(bEndSession);
    }
}

// "Description\0*.ext\0" for each template that has both, then all files; ends with an extra "\0".
static std::string BuildFilter(const std::vector<CDocTemplate*>& templates, CDocTemplate* pOnly) {
    // A std::string can hold the zeros that separate the entries. They are added as the char '\0',
    // because appending the literal "\0" would add nothing. A null pOnly takes in all the
    // templates.
    std::string filter;
    for (CDocTemplate* pTemplate : templates) {
        if (pOnly != nullptr && pTemplate != pOnly) {
            continue;
        }
        CString name;
        CString extension;
        if (pTemplate->GetDocString(name, CDocTemplate::filterName) &&
            pTemplate->GetDocString(extension, CDocTemplate::filterExt)) {
            filter += name.Str() + '\0' + "*" + extension.Str() + '\0';
        }
    }
    CString allFilter;
    AfxLoadString(AFX_IDS_ALLFILTER, allFilter);
    // The first zero after "*" ends the pattern and the second ends the whole list.
    filter += allFilter.Str() + '\0' + "*" + '\0' + '\0';
    return filter;
}

// fileName goes in as the proposed name and is changed only if the user chooses a file; FALSE
// leaves it as it was. A null pTemplate offers the file types of all templates and no default
// extension.
BOOL CWinApp::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                               CDocTemplate* pTemplate) {
    CString title;
    AfxLoadString(nIDSTitle, title);
    std::string filter = BuildFilter(m_templateList, pTemplate);
    CString defaultExtension;
    if (pTemplate != nullptr && pTemplate->GetDocString(defaultExtension, CDocTemplate::filterExt) &&
        defaultExtension.GetAt(0) == '.') {
        // lpstrDefExt takes the extension without its dot: ".txt" becomes "txt".
        defaultExtension = defaultExtension.Mid(1);
    }
    // The prompts start in the folder last chosen, kept for the session and, with settings of the
    // program's own, across runs. A name with a folder of its own (Save As of a saved file) starts there.
    if (!m_bPromptFolderRead) {
        // Set before the read, so the settings are asked once even if they hold no folder.
        m_bPromptFolderRead = TRUE;
        if (m_pszRegistryKey != nullptr) {
            m_strPromptFolder = GetProfileString(PromptFolderSection, PromptFolderEntry, "");
        }
    }
    char path[4096];
    // A proposed name longer than 4095 characters is cut to fit with its terminator.
    std::snprintf(path, sizeof path, "%s", static_cast<LPCTSTR>(fileName));
    OPENFILENAME ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr;
    ofn.hInstance = m_hInstance;
    // The structure borrows its pointers, so filter, path, title and defaultExtension have to live
    // until the dialog returns.
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrTitle = title;
    ofn.Flags = lFlags | OFN_EXPLORER | OFN_ENABLESIZING;
    ofn.lpstrDefExt = defaultExtension.IsEmpty() ? nullptr : static_cast<LPCTSTR>(defaultExtension);
    ofn.lpstrInitialDir = m_strPromptFolder.IsEmpty() ? nullptr : static_cast<LPCTSTR>(m_strPromptFolder);
    BOOL bChosen = bOpenFileDialog ? ::GetOpenFileName(&ofn) : ::GetSaveFileName(&ofn);
    if (bChosen) {
        fileName = path;
        RememberPromptFolder(fileName);
    }
    return bChosen;
}

void CWinApp::RememberPromptFolder(const CString& path) {
    LPCTSTR slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        return;
    }
    // "/docs/a.txt" gives "/docs". For "/a.txt" the slash is the first character and the length
    // would be 0, so 1 is used to keep "/".
    CString folder(path, slash == static_cast<LPCTSTR>(path) ? 1 : static_cast<int>(slash - path));
    // An unchanged folder is not written to the settings again.
    if (folder == m_strPromptFolder) {
        return;
    }
    m_strPromptFolder = folder;
    if (m_pszRegistryKey != nullptr) {
        WriteProfileString(PromptFolderSection, PromptFolderEntry, folder);
    }
}

void CWinApp::OnFileNew() {
    // FIXME: with several templates the platform asks which kind of document to make; this takes the
    // first, which is all a single-document program has.
    if (m_templateList.empty()) {
        AfxClearFailureReason();
        AfxRecordFailureReason("the program has no document template");
        AfxReportFailure(AFX_IDP_FAILED_TO_CREATE_DOC);
        return;
    }
    // A null path asks the template for a new document.
    m_templateList.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
    CString newName;
    if (!DoPromptFileName(newName, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr)) {
        return;
    }
    OpenDocumentFile(newName);
}

void CWinApp::OnAppExit() {
    if (m_pMainWnd != nullptr) {
        // Closing goes through the main window, so that its close handler can still ask the user
        // or refuse.
        m_pMainWnd->SendMessage(WM_CLOSE);
    } else {
        ::PostQuitMessage(0);
    }
}

// Without a list the menu entry is greyed, since there is nothing to reopen.
void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
    if (m_pRecentFileList == nullptr) {
        pCmdUI->Enable(FALSE);
        return;
    }
    m_pRecentFileList->UpdateMenu(pCmdUI);
}

// FALSE tells the command route that the command was not handled, which is the case without a list
// or for an empty entry.
BOOL CWinApp::OnOpenRecentFile(UINT nID) {
    if (m_pRecentFileList == nullptr) {
        return FALSE;
    }
    // The menu ids run in sequence, so the third entry, ID_FILE_MRU_FILE1 + 2, gives index 2.
    int nIndex = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    // Held as a copy, so a change to the list while the file is being opened does not alter the
    // path in use.
    CString path = (*m_pRecentFileList)[nIndex];
    if (path.IsEmpty()) {
        return FALSE;
    }
    // The file is gone or unreadable: the user has been told, and the entry goes.
    if (OpenDocumentFile(path) == nullptr) {
        m_pRecentFileList->Remove(nIndex);
    }
    return TRUE;
}

// Shows the wait cursor for the life of the object, so a function gets its old cursor back on
// every return path. Without an application object nothing happens.
CWaitCursor::CWaitCursor() {
    if (CWinApp* pApp = AfxGetApp()) {
        pApp->BeginWaitCursor();
    }
}

CWaitCursor::~CWaitCursor() {
    if (CWinApp* pApp = AfxGetApp()) {
        pApp->EndWaitCursor();
    }
}
