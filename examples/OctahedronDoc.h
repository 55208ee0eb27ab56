// The octahedron program's document: it holds nothing, so New and Open only start over.
#pragma once

#include "afx/afxwin.h"

class COctahedronDoc : public CDocument {
    DECLARE_DYNCREATE(COctahedronDoc)

protected:
    COctahedronDoc() = default; // created by the framework from the run-time class
    DECLARE_MESSAGE_MAP()
};
