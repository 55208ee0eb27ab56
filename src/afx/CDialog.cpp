#include "afx/CDialog.h"

#include "afx/CWinApp.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) {
        // Everything else reached the dialog's message map first; what it left gets the default.
        return FALSE;
    }
    auto* pDialog = reinterpret_cast<CDialog*>(lParam);
    if (pDialog == nullptr || CWnd::FromHandlePermanent(hWnd) != nullptr) {
        return TRUE;
    }
    // From now on the dialog's messages go through AfxWndProc; the dialog manager's own procedure is
    // the default procedure.
    pDialog->SubclassWindow(hWnd);
    RECT placed{};
    ::GetWindowRect(hWnd, &placed);
    const BOOL bResult = pDialog->OnInitDialog();
    // As the framework does: a dialog that OnInitDialog did not move, and whose template does not ask for
    // absolute placement, is centred over its owner.
    RECT now{};
    ::GetWindowRect(hWnd, &now);
    const bool bMoved = now.left != placed.left || now.top != placed.top;
    if (!bMoved && (::GetWindowLongPtr(hWnd, GWL_STYLE) & DS_ABSALIGN) == 0) {
        pDialog->CenterWindow();
    }
    return bResult;
}

INT_PTR CDialog::DoModal() {
    HWND hWndParent = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
    if (hWndParent == nullptr) {
        CWinApp* pApp = AfxGetApp();
        if (pApp != nullptr && pApp->m_pMainWnd != nullptr) {
            hWndParent = pApp->m_pMainWnd->m_hWnd;
        }
    }
    INT_PTR nResult = ::DialogBoxParam(AfxGetInstanceHandle(), m_lpszTemplateName, hWndParent, AfxDlgProc,
                                       reinterpret_cast<LPARAM>(this));
    // The window is gone; make sure nothing still points at it.
    if (m_hWnd != nullptr) {
        Detach();
    }
    return nResult;
}

void CDialog::EndDialog(int nResult) {
    ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange exchange(this, bSaveAndValidate);
    DoDataExchange(&exchange);
    return exchange.m_bFailed ? FALSE : TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND hWndDialog = pDX->m_pDlgWnd->m_hWnd;
    if (pDX->m_bSaveAndValidate) {
        HWND hWndControl = ::GetDlgItem(hWndDialog, nIDC);
        int length = ::GetWindowTextLength(hWndControl);
        ::GetDlgItemText(hWndDialog, nIDC, value.GetBuffer(length), length + 1);
        value.ReleaseBuffer();
    } else {
        ::SetDlgItemText(hWndDialog, nIDC, value);
    }
}
