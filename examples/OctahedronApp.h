// The octahedron program's application: one document template binding its document, frame and view.
#pragma once

#include "afx/afxwin.h"

class COctahedronApp : public CWinApp {
public:
    // The view's class may be one derived from COctahedronView (a test driver's, opening its fields).
    explicit COctahedronApp(const CRuntimeClass* pViewClass = nullptr);

    // The template, the command line (a new document), then the main window shown. The program keeps
    // no settings.
    BOOL InitInstance() override;

private:
    const CRuntimeClass* m_pViewClass;
    DECLARE_MESSAGE_MAP()
};
