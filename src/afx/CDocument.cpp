#include "afx/CDocument.h"

#include "afx/AfxStrings.h"
#include "afx/CDocTemplate.h"
#include "afx/CFrameWnd.h"
#include "afx/CView.h"
#include "afx/CWinApp.h"
#include "afx/afxres.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_CLOSE, &CDocument::OnFileClose)
ON_COMMAND(ID_FILE_SAVE, &CDocument::OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs)
END_MESSAGE_MAP()

CString AfxFullPath(LPCTSTR lpszFileIn) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(lpszFileIn, error);
    if (error) {
        return CString(lpszFileIn);
    }
    return CString(path.lexically_normal().string());
}

CDocument::~CDocument() {
    // Views that outlive their document must not point at it.
    for (CView* pView : m_viewList) {
        pView->m_pDocument = nullptr;
    }
    if (m_pDocTemplate != nullptr) {
        m_pDocTemplate->RemoveDocument(this);
    }
}

void CDocument::SetTitle(LPCTSTR lpszTitle) {
    m_strTitle = lpszTitle;
    UpdateFrameCounts();
}

void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU) {
    m_strPathName = AfxFullPath(lpszPathName);
    int slash = m_strPathName.ReverseFind('/');
    SetTitle(m_strPathName.Mid(slash + 1));
    CWinApp* pApp = AfxGetApp();
    if (bAddToMRU && pApp != nullptr) {
        pApp->AddToRecentFileList(m_strPathName);
    }
}

void CDocument::AddView(CView* pView) {
    if (std::find(m_viewList.begin(), m_viewList.end(), pView) != m_viewList.end()) {
        return;
    }
    m_viewList.push_back(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView) {
    auto found = std::find(m_viewList.begin(), m_viewList.end(), pView);
    if (found == m_viewList.end()) {
        return;
    }
    m_viewList.erase(found);
    pView->m_pDocument = nullptr;
    OnChangedViewList();
}

POSITION CDocument::GetFirstViewPosition() const {
    return m_viewList.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<UINT_PTR>(1));
}

CView* CDocument::GetNextView(POSITION& rPosition) const {
    auto index = reinterpret_cast<UINT_PTR>(rPosition) - 1;
    if (rPosition == nullptr || index >= m_viewList.size()) {
        rPosition = nullptr;
        return nullptr;
    }
    rPosition = index + 1 < m_viewList.size() ? reinterpret_cast<POSITION>(index + 2) : nullptr;
    return m_viewList[index];
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
    for (CView* pView : std::vector<CView*>(m_viewList)) {
        if (pView != pSender) {
            pView->OnUpdate(pSender, lHint, pHint);
        }
    }
}

void CDocument::OnChangedViewList() {
    // The last view is gone: the document goes with it.
    if (m_viewList.empty() && m_bAutoDelete) {
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

void CDocument::UpdateFrameCounts() {
    for (CView* pView : m_viewList) {
        if (CFrameWnd* pFrame = pView->GetParentFrame()) {
            pFrame->OnUpdateFrameTitle(TRUE);
        }
    }
}

void CDocument::DeleteContents() {}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::ReportFileError(UINT nIDP, LPCTSTR lpszPathName, LPCTSTR lpszReason) {
    CString prompt;
    AfxFormatString2(prompt, nIDP, lpszPathName, lpszReason);
    AfxMessageBox(prompt, MB_ICONEXCLAMATION);
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName) {
    CFile file;
    CFileException fileError;
    if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fileError)) {
        ReportFileError(AFX_IDP_FAILED_TO_OPEN_DOC, lpszPathName, fileError.GetErrorMessage());
        return FALSE;
    }
    DeleteContents();
    // Modified while half-read: if reading fails, the caller knows the old contents are gone.
    SetModifiedFlag(TRUE);
    CArchive archive(&file, CArchive::load | CArchive::bNoFlushOnDelete);
    archive.m_pDocument = this;
    Serialize(archive);
    if (archive.HasError()) {
        CString reason = archive.GetErrorMessage();
        archive.Abort();
        DeleteContents();
        ReportFileError(AFX_IDP_FAILED_TO_READ_DOC, lpszPathName, reason);
        return FALSE;
    }
    archive.Close();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// The file a save must replace: the target of a symbolic link rather than the link itself.
static CString ResolveSaveTarget(LPCTSTR lpszPathName) {
    struct stat status {};
    if (::lstat(lpszPathName, &status) == 0 && S_ISLNK(status.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(lpszPathName, resolved) != nullptr) {
            return CString(resolved);
        }
    }
    return CString(lpszPathName);
}

// The permissions a new file gets: the old file's, or the usual ones under the process's umask.
static mode_t ModeForSave(LPCTSTR lpszTarget) {
    struct stat status {};
    if (::stat(lpszTarget, &status) == 0) {
        return status.st_mode & 07777;
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName) {
    CString target = ResolveSaveTarget(lpszPathName);
    int slash = target.ReverseFind('/');
    CString directory = slash >= 0 ? target.Left(slash + 1) : CString("");
    CString tempPath = directory + "." + target.Mid(slash + 1) + ".XXXXXX";
    int hFile = ::mkstemp(tempPath.GetBuffer(tempPath.GetLength()));
    tempPath.ReleaseBuffer();
    if (hFile < 0) {
        ReportFileError(AFX_IDP_FAILED_TO_SAVE_DOC, lpszPathName, std::strerror(errno));
        return FALSE;
    }
    ::fchmod(hFile, ModeForSave(target));
    CFile file;
    file.Attach(hFile, tempPath);
    int error = 0;
    {
        CArchive archive(&file, CArchive::store | CArchive::bNoFlushOnDelete);
        archive.m_pDocument = this;
        Serialize(archive);
        archive.Flush();
        error = archive.HasError() ? (archive.GetOsError() != 0 ? archive.GetOsError() : EIO) : 0;
        archive.Abort();
    }
    if (error == 0 && !file.Flush()) {
        error = file.GetLastOsError();
    }
    if (!file.Close() && error == 0) {
        error = file.GetLastOsError();
    }
    if (error == 0 && ::rename(tempPath, target) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(tempPath);
        ReportFileError(AFX_IDP_FAILED_TO_SAVE_DOC, lpszPathName, std::strerror(error));
        return FALSE;
    }
    // Make the rename itself durable.
    int hDirectory =
        ::open(directory.IsEmpty() ? "." : static_cast<LPCTSTR>(directory), O_RDONLY | O_DIRECTORY);
    if (hDirectory >= 0) {
        ::fsync(hDirectory);
        ::close(hDirectory);
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument() {
    // Keep this object alive while its views go, then delete it once.
    BOOL bAutoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    while (!m_viewList.empty()) {
        CView* pView = m_viewList.front();
        CFrameWnd* pFrame = pView->GetParentFrame();
        if (pFrame != nullptr) {
            pFrame->DestroyWindow();
        } else {
            pView->DestroyWindow();
        }
        // A view whose window is already gone would otherwise be met again.
        RemoveView(pView);
    }
    m_bAutoDelete = bAutoDelete;
    DeleteContents();
    if (m_bAutoDelete) {
        delete this;
    }
}

BOOL CDocument::SaveModified() {
    if (!IsModified()) {
        return TRUE;
    }
    CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    CString prompt;
    AfxFormatString1(prompt, AFX_IDP_ASK_TO_SAVE, name);
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return DoFileSave();
    case IDNO:
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CDocument::CanCloseFrame(CFrameWnd*) {
    return SaveModified();
}

BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace) {
    CString newName = lpszPathName != nullptr ? CString(lpszPathName) : CString();
    if (newName.IsEmpty()) {
        CWinApp* pApp = AfxGetApp();
        newName = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
        if (pApp == nullptr ||
            !pApp->DoPromptFileName(newName, AFX_IDS_SAVEFILE, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, FALSE,
                                    m_pDocTemplate)) {
            return FALSE;
        }
    }
    if (!OnSaveDocument(newName)) {
        return FALSE;
    }
    if (bReplace) {
        SetPathName(newName);
    }
    return TRUE;
}

BOOL CDocument::DoFileSave() {
    // No path yet, or a file that exists but cannot be written: ask for a name.
    if (m_strPathName.IsEmpty() ||
        (::access(m_strPathName, F_OK) == 0 && ::access(m_strPathName, W_OK) != 0)) {
        return DoSave(nullptr);
    }
    return DoSave(m_strPathName);
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
        return TRUE;
    }
    return m_pDocTemplate != nullptr && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::OnFileClose() {
    if (!SaveModified()) {
        return;
    }
    OnCloseDocument();
}

void CDocument::OnFileSave() {
    DoFileSave();
}

void CDocument::OnFileSaveAs() {
    DoSave(nullptr);
}
