// The document: an empty placeholder that holds, reads and writes nothing; the view holds all state.
#pragma once

#include "afx/afxwin.h"

class CFelvaroDoc : public CDocument {
    DECLARE_DYNCREATE(CFelvaroDoc)

public:
    // Every New, the one at start-up included. FALSE when the framework could not begin a new document.
    BOOL OnNewDocument() override;
    // Stores and loads nothing: a saved file holds nothing of the program's own.
    void Serialize(CArchive& ar) override;

protected:
    CFelvaroDoc() = default; // created by the framework from the run-time class

    DECLARE_MESSAGE_MAP()
};
