// A document: the data behind the views, with its title, path, modified flag and the standard New,
// Open, Save and Save As.
#pragma once

#include "afx/CArchive.h"
#include "afx/CCmdTarget.h"
#include "afx/CString.h"

#include <vector>

class CDocTemplate;
class CFrameWnd;
class CView;

struct AFX_POSITION_TAG;
// A place in one of the framework's lists; null past the end.
typedef AFX_POSITION_TAG* POSITION;

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)

public:
    // Leaves its template's list of documents.
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    // Also updates the captions of the frames showing the document.
    virtual void SetTitle(LPCTSTR lpszTitle);
    const CString& GetPathName() const { return m_strPathName; }
    // Stores the path made absolute, takes its file name as the title and (bAddToMRU) puts it at the
    // head of the recent-file list.
    virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& rPosition) const;

    // Empties the document's data; called before a New or Open fills it again.
    virtual void DeleteContents();
    virtual BOOL OnNewDocument();
    // Reads the file through Serialize. A file that cannot be opened leaves the document untouched;
    // one that cannot be read leaves it empty. Either way the user is told why.
    virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
    // Writes through Serialize into a new file beside the old one, which then replaces it (a CMirrorFile:
    // links stay links, and a file that is not regular or that the user may not write is refused); on
    // any failure the old file stays as it was and the user is told why.
    virtual BOOL OnSaveDocument(LPCTSTR lpszPathName);
    // Destroys the frames showing the document, then the document itself when m_bAutoDelete is set.
    virtual void OnCloseDocument();
    // Asks whether to save a modified document; FALSE when the user cancelled or the save failed.
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
    // Saves under the path, or asks for one when lpszPathName is null; bReplace makes it the
    // document's path.
    virtual BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE);
    // The Save command. A document that is not modified and whose file exists writes nothing; one
    // without a file, or whose file is read-only, asks for a name as Save As does.
    virtual BOOL DoFileSave();
    virtual void OnChangedViewList();
    virtual void UpdateFrameCounts();
    // Tells the user, in one message box naming the file and the reason, that a file operation failed.
    virtual void ReportFileError(UINT nIDP, LPCTSTR lpszPathName, LPCTSTR lpszReason);

    // The document's own map first, then its template's.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    BOOL m_bAutoDelete = TRUE;

protected:
    CDocument() = default;

    afx_msg void OnFileClose();
    afx_msg void OnFileSave();
    afx_msg void OnFileSaveAs();

    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CView*> m_viewList;
    BOOL m_bModified = FALSE;

    friend class CDocTemplate;

    DECLARE_MESSAGE_MAP()
};

// The path made absolute and lexically normal ("a/../b" is "b"), without resolving links.
CString AfxFullPath(LPCTSTR lpszFileIn);
