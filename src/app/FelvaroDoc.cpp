#include "app/FelvaroDoc.h"

IMPLEMENT_DYNCREATE(CFelvaroDoc, CDocument)

BEGIN_MESSAGE_MAP(CFelvaroDoc, CDocument)
END_MESSAGE_MAP()

BOOL CFelvaroDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) {
        return FALSE;
    }
    return TRUE;
}

void CFelvaroDoc::Serialize(CArchive& /*ar*/) {}
