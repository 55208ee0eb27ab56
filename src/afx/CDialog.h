// A modal dialog box from a dialog template: OK and Cancel end it, with data exchange between the
// controls and the dialog's members.
#pragma once

#include "afx/CWnd.h"

// Which way data moves in DoDataExchange: from the controls into the members (m_bSaveAndValidate) or
// back.
class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    // Marks the exchange as failed: the dialog stays open.
    void Fail() { m_bFailed = TRUE; }

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    BOOL m_bFailed = FALSE;
};

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)

public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    // Shows the dialog over its parent (or the main window) until it ends; returns IDOK, IDCANCEL or
    // EndDialog's value, -1 when the dialog cannot be created.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);
    // Called when the dialog's controls exist; fills them through DoDataExchange. TRUE lets the
    // system focus the first control.
    virtual BOOL OnInitDialog();
    // Runs DoDataExchange; FALSE when it failed.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

protected:
    // OK (also Enter): takes the controls' data and ends with IDOK unless the exchange failed.
    virtual void OnOK();
    // Cancel (also Escape and the close box): ends with IDCANCEL.
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);

    LPCTSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;

    friend INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};

// The dialog procedure of framework dialogs: binds the CDialog at WM_INITDIALOG and lets the message
// map handle everything after.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
