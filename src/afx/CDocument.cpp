/*
 * Carries a document through its life: filling it from a file, saving it, tracking the views on it
 * and closing it. Opening and saving both run Serialize over an archive and report a failure in a
 * message box. The Save commands lead through DoSave to OnSaveDocument, and the path and title
 * change only after the write succeeded. The view list also governs lifetime: with m_bAutoDelete
 * set, removing the last view closes and deletes the document.
 */
#include "afx/CDocument.h"

#include "afx/AfxStrings.h"
#include "afx/CDocTemplate.h"
#include "afx/CFrameWnd.h"
#include "afx/CMirrorFile.h"
#include "afx/CView.h"
#include "afx/CWinApp.h"
#include "afx/afxres.h"
#include "win32/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_CLOSE, &CDocument::OnFileClose)
ON_COMMAND(ID_FILE_SAVE, &CDocument::OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs)
END_MESSAGE_MAP()

CString AfxFullPath(LPCTSTR lpszFileIn) {
    // A relative name is resolved against the current directory now, so a later change of
    // directory does not alter a stored path. On failure the name comes back unchanged.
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
    // For /home/a/b.txt the last slash is at 7 and the title is b.txt; without a slash the result
    // is -1 and the whole name is taken.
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
    // This may delete the document when the last view has left, so nothing may touch the object
    // afterwards.
    OnChangedViewList();
}

// A position is the view's index plus one, so that null can mean the end. With two views the walk
// goes 1, 2, null. Removing a view during a walk shifts the later ones.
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

// Empty here; a derived class overrides it to drop its data. It runs before New and Open, again
// after a failed read, and on closing, so an override must cope with a document that is already
// empty.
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
    // Done only after the file has opened, so that a wrong name does not cost the current
    // contents.
    DeleteContents();
    // Modified while half-read: if reading fails, the caller knows the old contents are gone.
    SetModifiedFlag(TRUE);
    CArchive archive(&file, CArchive::load | CArchive::bNoFlushOnDelete);
    archive.m_pDocument = this;
    Serialize(archive);
    if (archive.HasError()) {
        CString reason = archive.GetErrorMessage();
        archive.Abort();
        // Drops whatever was read before the error; the modified flag stays set.
        DeleteContents();
        ReportFileError(AFX_IDP_FAILED_TO_READ_DOC, lpszPathName, reason);
        return FALSE;
    }
    archive.Close();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName) {
    CMirrorFile file;
    CFileException fileError;
    if (!file.Open(lpszPathName, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &fileError)) {
        ReportFileError(AFX_IDP_FAILED_TO_SAVE_DOC, lpszPathName, fileError.GetErrorMessage());
        return FALSE;
    }
    int error = 0;
    {
        CArchive archive(&file, CArchive::store | CArchive::bNoFlushOnDelete);
        archive.m_pDocument = this;
        Serialize(archive);
        // Data still in the archive's buffer is written here, so that a write error shows before
        // HasError is asked. An error without a system code becomes EIO, since 0 would count as
        // success.
        archive.Flush();
        error = archive.HasError() ? (archive.GetOsError() != 0 ? archive.GetOsError() : EIO) : 0;
        archive.Abort();
    }
    // The file is closed only when writing succeeded, and a failure to close counts as a failed
    // save too; the modified flag then stays as it was.
    if (error == 0 && !file.Close()) {
        error = file.GetLastOsError();
    }
    if (error != 0) {
        file.Abort();
        ReportFileError(AFX_IDP_FAILED_TO_SAVE_DOC, lpszPathName, std::strerror(error));
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument() {
    // Keep this object alive while its views go, then delete it once.
    BOOL bAutoDelete = m_bAutoDelete;
    // RemoveView calls OnChangedViewList, which would otherwise start a second close when the list
    // runs empty.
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
        // A failed or cancelled save returns FALSE, so the caller does not go on to close the
        // document.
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
    // With bReplace off, the data goes to newName but the document keeps its path and title.
    if (bReplace) {
        SetPathName(newName);
    }
    return TRUE;
}

BOOL CDocument::DoFileSave() {
    // Unchanged since its file was read or written: there is nothing to save, and the file's content
    // is not the document's to replace.
    if (!m_strPathName.IsEmpty() && !IsModified() && ::access(m_strPathName, F_OK) == 0) {
        return TRUE;
    }
    // No path yet, or a file that exists but may not be written: ask for a name.
    if (m_strPathName.IsEmpty() || win32::IsReadOnlyFile(m_strPathName.Str())) {
        return DoSave(nullptr);
    }
    // A modified document whose file has vanished comes here too and is written again under the
    // same path.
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
    // This may delete the object, so it must stay the last statement.
    OnCloseDocument();
}

void CDocument::OnFileSave() {
    DoFileSave();
}

void CDocument::OnFileSaveAs() {
    DoSave(nullptr);
}
