/*
 * Remembers one document at a time and reuses it, with its frame, for each new or opened file.
 * OpenDocumentFile drives the work: DocumentToFill supplies the remembered document or builds a
 * document and frame, StartNewDocument or ReadDocument fills it, and InitialUpdateFrame finishes.
 * Whether the pair was built in this call decides the cleanup: a failed fill destroys a new frame
 * but leaves a reused one open. The shared state is m_pOnlyDoc, which AddDocument sets and
 * RemoveDocument clears.
 */
#include "afx/CSingleDocTemplate.h"

#include "afx/AfxDiagnostics.h"
#include "afx/AfxStrings.h"
#include "afx/CFrameWnd.h"
#include "afx/CView.h"
#include "afx/CWinApp.h"
#include "afx/afxres.h"

IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass,
                                       const CRuntimeClass* pFrameClass, const CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() {
    // A document still open at shutdown has no frame left to close it; it goes with its template.
    if (m_pOnlyDoc != nullptr) {
        // The local copy is needed because RemoveDocument sets m_pOnlyDoc to null before the
        // delete.
        CDocument* pDoc = m_pOnlyDoc;
        RemoveDocument(pDoc);
        if (pDoc->m_bAutoDelete) {
            delete pDoc;
        }
    }
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
    CDocTemplate::RemoveDocument(pDoc);
    // Removing some other document leaves the remembered one in place.
    if (m_pOnlyDoc == pDoc) {
        m_pOnlyDoc = nullptr;
    }
}

// The position is the document pointer itself. GetNextDoc casts it back and nulls it, so a walk
// ends after one document, and null means there is none.
POSITION CSingleDocTemplate::GetFirstDocPosition() const {
    return m_pOnlyDoc == nullptr ? nullptr : reinterpret_cast<POSITION>(m_pOnlyDoc);
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const {
    CDocument* pDoc = reinterpret_cast<CDocument*>(rPos);
    rPos = nullptr;
    return pDoc;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument) {
    CString title;
    if (!GetDocString(title, docName)) {
        AfxLoadString(AFX_IDS_UNTITLED, title);
    }
    pDocument->SetTitle(title);
}

// Goes through the document's first view, so null means no view was found; DocumentToFill then
// replaces the document.
CFrameWnd* CSingleDocTemplate::FrameOfDocument(CDocument* pDocument) const {
    POSITION pos = pDocument->GetFirstViewPosition();
    CView* pView = pDocument->GetNextView(pos);
    return pView != nullptr ? pView->GetParentFrame() : nullptr;
}

CDocument* CSingleDocTemplate::CreateDocumentAndFrame(CFrameWnd*& rpFrame) {
    AfxClearFailureReason();
    CDocument* pDocument = CreateNewDocument();
    if (pDocument == nullptr) {
        AfxReportFailure(AFX_IDP_FAILED_TO_CREATE_DOC);
        return nullptr;
    }
    // While the frame is made the document must survive a view that comes and goes.
    BOOL bAutoDelete = pDocument->m_bAutoDelete;
    pDocument->m_bAutoDelete = FALSE;
    rpFrame = CreateNewFrame(pDocument, nullptr);
    pDocument->m_bAutoDelete = bAutoDelete;
    if (rpFrame == nullptr) {
        AfxReportFailure(AFX_IDP_FAILED_TO_CREATE_DOC);
        // Auto-deletion was off while the frame was being made, so the document is deleted
        // explicitly here.
        delete pDocument;
        return nullptr;
    }
    return pDocument;
}

// Null means either that SaveModified refused or that creation failed. rbCreated is not written
// when an existing document is reused or the save is refused, so the caller must initialise it to
// FALSE.
CDocument* CSingleDocTemplate::DocumentToFill(CFrameWnd*& rpFrame, BOOL& rbCreated) {
    CDocument* pDocument = m_pOnlyDoc;
    if (pDocument != nullptr) {
        if (!pDocument->SaveModified()) {
            return nullptr;
        }
        rpFrame = FrameOfDocument(pDocument);
        if (rpFrame != nullptr) {
            return pDocument;
        }
        // A document left without a frame cannot be shown again: start afresh.
        RemoveDocument(pDocument);
        delete pDocument;
    }
    pDocument = CreateDocumentAndFrame(rpFrame);
    rbCreated = pDocument != nullptr;
    return pDocument;
}

BOOL CSingleDocTemplate::StartNewDocument(CDocument* pDocument, CFrameWnd* pCreatedFrame) {
    SetDefaultTitle(pDocument);
    if (pDocument->OnNewDocument()) {
        return TRUE;
    }
    if (pCreatedFrame != nullptr) {
        pCreatedFrame->DestroyWindow(); // takes the document with it
    }
    return FALSE;
}

BOOL CSingleDocTemplate::ReadDocument(CDocument* pDocument, LPCTSTR lpszPathName, CFrameWnd* pCreatedFrame) {
    CWaitCursor wait;
    BOOL bWasModified = pDocument->IsModified();
    // Cleared so that after a failed open the flag tells whether loading touched the document. If
    // it was TRUE before and is still FALSE afterwards, the old contents remain and TRUE is put
    // back.
    pDocument->SetModifiedFlag(FALSE);
    if (pDocument->OnOpenDocument(lpszPathName)) {
        // The path changes only after a successful read.
        pDocument->SetPathName(lpszPathName);
        return TRUE;
    }
    if (pCreatedFrame != nullptr) {
        pCreatedFrame->DestroyWindow();
    } else if (!pDocument->IsModified()) {
        // The file could not even be opened: the document is untouched.
        pDocument->SetModifiedFlag(bWasModified);
    } else {
        // Reading failed half-way and emptied the document: make it a fresh new one.
        SetDefaultTitle(pDocument);
        pDocument->OnNewDocument();
    }
    return FALSE;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
    CFrameWnd* pFrame = nullptr;
    BOOL bCreated = FALSE;
    CDocument* pDocument = DocumentToFill(pFrame, bCreated);
    if (pDocument == nullptr) {
        return nullptr;
    }
    CFrameWnd* pCreatedFrame = bCreated ? pFrame : nullptr;
    BOOL bFilled = lpszPathName == nullptr ? StartNewDocument(pDocument, pCreatedFrame)
                                           : ReadDocument(pDocument, lpszPathName, pCreatedFrame);
    if (!bFilled) {
        // A created document went with its frame, so pDocument must not be used here.
        return nullptr;
    }
    CWinApp* pApp = AfxGetApp();
    // Only a newly made frame can become the main window, and only while the application has none.
    if (bCreated && pApp != nullptr && pApp->m_pMainWnd == nullptr) {
        pApp->m_pMainWnd = pFrame;
    }
    InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
    return pDocument;
}
