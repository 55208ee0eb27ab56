// A document template: binds a document class, a frame class and a view class to one resource id,
// and creates and reopens documents with their frames and views.
#pragma once

#include "afx/CCmdTarget.h"
#include "afx/CDocument.h"
#include "afx/CString.h"

class CFrameWnd;

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)

public:
    enum DocStringIndex {
        windowTitle,     // the application title in the frame's caption
        docName,         // root of the default document name ("Untitled" when empty)
        fileNewName,     // the document type's name in a choice of New
        filterName,      // the Open/Save As filter's description
        filterExt,       // the default extension, with its dot
        regFileTypeId,   // file-type id for the shell
        regFileTypeName, // file-type name for the shell
    };
    enum Confidence {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen
    };

    // Field index of the resource string m_nIDResource ('\n'-separated); FALSE when it is empty.
    virtual BOOL GetDocString(CString& rString, enum DocStringIndex index) const;

    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);
    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;

    virtual CDocument* CreateNewDocument();
    // A new frame of the frame class, loaded from m_nIDResource, with a view of the view class on
    // pDoc. Null when it cannot be created (it has deleted itself then).
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    // Sends WM_INITIALUPDATE to the frame's views and shows the frame.
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);
    // lpszPathName null: a new document. Returns the document, null when it failed (the user has
    // been told why).
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual void SetDefaultTitle(CDocument* pDocument) = 0;
    virtual Confidence MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch);
    virtual void LoadTemplate();

    UINT m_nIDResource;
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;

protected:
    CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                 const CRuntimeClass* pViewClass);

    CString m_strDocStrings;
};
