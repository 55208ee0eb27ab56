/*
 * Gives a document template its shared behaviour: it splits one resource string into fields and
 * builds documents and frames from runtime classes. CreateNewDocument makes the document and links
 * it back to the template. CreateNewFrame then packs that document, the view class and the
 * template into a creation context, from which the frame builds its view, and InitialUpdateFrame
 * finishes the frame afterwards. Saving, closing and matching walk the document list through
 * GetFirstDocPosition and GetNextDoc, which derived templates supply.
 */
#include "afx/CDocTemplate.h"

#include "afx/AfxDiagnostics.h"
#include "afx/CCreateContext.h"
#include "afx/CFrameWnd.h"
#include "afx/afxres.h"

#include <vector>

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                           const CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass),
      m_pViewClass(pViewClass) {
    LoadTemplate();
}

void CDocTemplate::LoadTemplate() {
    // A string already loaded is kept, so calling this again after the constructor does no harm.
    if (m_strDocStrings.IsEmpty()) {
        m_strDocStrings.LoadString(m_nIDResource);
    }
}

// Steps over one newline per index, then takes the text up to the next newline. With
// "Main\nNote\n\n", index 1 starts at 5, ends at 9 and yields "Note"; index 2 starts and ends at
// 10, so it yields an empty string and FALSE.
BOOL CDocTemplate::GetDocString(CString& rString, enum DocStringIndex index) const {
    int start = 0;
    for (int field = 0; field < index; ++field) {
        int newline = m_strDocStrings.Find('\n', start);
        if (newline < 0) {
            rString.Empty();
            return FALSE;
        }
        start = newline + 1;
    }
    int end = m_strDocStrings.Find('\n', start);
    // The last field may lack a closing newline and then runs to the end of the string.
    rString = m_strDocStrings.Mid(start, (end < 0 ? m_strDocStrings.GetLength() : end) - start);
    return rString.IsEmpty() ? FALSE : TRUE;
}

void CDocTemplate::AddDocument(CDocument* pDoc) {
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc) {
    pDoc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument() {
    if (m_pDocClass == nullptr) {
        return nullptr;
    }
    CObject* pObject = m_pDocClass->CreateObject();
    CDocument* pDocument = DYNAMIC_DOWNCAST(CDocument, pObject);
    if (pDocument == nullptr) {
        // The object may exist but be of another class, so it is freed through pObject; pDocument
        // is null here.
        delete pObject;
        AfxRecordFailureReason("the document class %s cannot be created", m_pDocClass->m_lpszClassName);
        return nullptr;
    }
    AddDocument(pDocument);
    return pDocument;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
    if (m_pFrameClass == nullptr) {
        return nullptr;
    }
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* pObject = m_pFrameClass->CreateObject();
    CFrameWnd* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, pObject);
    if (pFrame == nullptr) {
        delete pObject;
        AfxRecordFailureReason("the frame class %s cannot be created as a frame window",
                               m_pFrameClass->m_lpszClassName);
        return nullptr;
    }
    // A frame that fails to load has deleted itself in PostNcDestroy.
    if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
        return nullptr;
    }
    return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

BOOL CDocTemplate::SaveAllModified() {
    // The loop has no step of its own: GetNextDoc moves pos on. The first document that refuses
    // ends the walk, leaving later ones unasked.
    for (POSITION pos = GetFirstDocPosition(); pos != nullptr;) {
        if (!GetNextDoc(pos)->SaveModified()) {
            return FALSE;
        }
    }
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
    // Closing a document takes it out of the list: work from a copy.
    std::vector<CDocument*> documents;
    for (POSITION pos = GetFirstDocPosition(); pos != nullptr;) {
        documents.push_back(GetNextDoc(pos));
    }
    for (CDocument* pDoc : documents) {
        pDoc->OnCloseDocument();
    }
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch) {
    rpDocMatch = nullptr;
    // Document paths are stored absolute, so the argument must be made absolute before the two can
    // be compared.
    CString fullPath = AfxFullPath(lpszPathName);
    for (POSITION pos = GetFirstDocPosition(); pos != nullptr;) {
        CDocument* pDoc = GetNextDoc(pos);
        if (pDoc->GetPathName() == fullPath) {
            rpDocMatch = pDoc;
            return yesAlreadyOpen;
        }
    }
    CString extension;
    if (GetDocString(extension, filterExt)) {
        CString path(lpszPathName);
        int length = extension.GetLength();
        // The path must be longer than the extension: with ".txt", "A.TXT" matches but a file
        // named just ".txt" does not.
        if (path.GetLength() > length && path.Right(length).CompareNoCase(extension) == 0) {
            return yesAttemptNative;
        }
    }
    return yesAttemptForeign;
}
