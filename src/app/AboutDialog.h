// The About box (dialog IDD_ABOUT): the icon, the program's name and version, its copyright and OK.
#pragma once

#include "afx/afxwin.h"

class CAboutDialog : public CDialog {
public:
    CAboutDialog();

protected:
    // No control carries data.
    void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()
};
