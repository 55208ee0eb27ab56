/*
 * Gives the document run-time creation and leaves its commands to CDocument.
 */
#include "OctahedronDoc.h"

IMPLEMENT_DYNCREATE(COctahedronDoc, CDocument)

BEGIN_MESSAGE_MAP(COctahedronDoc, CDocument)
END_MESSAGE_MAP()
