// The template of a single-document program: one document, one frame, one view, reused by every New
// and Open.
#pragma once

#include "afx/CDocTemplate.h"

class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)

public:
    CSingleDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                       const CRuntimeClass* pViewClass);
    ~CSingleDocTemplate() override;

    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;
    POSITION GetFirstDocPosition() const override;
    CDocument* GetNextDoc(POSITION& rPos) const override;
    // The first call creates the document, the frame and its view; later calls empty or reload that
    // same document. Each ends with the frame's initial update.
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    void SetDefaultTitle(CDocument* pDocument) override;

protected:
    CDocument* m_pOnlyDoc = nullptr;

private:
    CFrameWnd* FrameOfDocument(CDocument* pDocument) const;
    CDocument* CreateDocumentAndFrame(CFrameWnd*& rpFrame);
    // The one document with its frame, ready to be filled: the open one once the user let it go, else a
    // new one in a new frame (rbCreated TRUE). Null when the user kept the old one or creation failed.
    CDocument* DocumentToFill(CFrameWnd*& rpFrame, BOOL& rbCreated);
    // Empty the document for New, or read the file into it. On failure a frame made for this call goes
    // with its document; a reused document is left as it was, or made new when reading emptied it.
    BOOL StartNewDocument(CDocument* pDocument, CFrameWnd* pCreatedFrame);
    BOOL ReadDocument(CDocument* pDocument, LPCTSTR lpszPathName, CFrameWnd* pCreatedFrame);
};
