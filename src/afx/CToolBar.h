// A row of command buttons loaded from a toolbar resource and its bitmap; button states follow the
// commands' update handlers.
#pragma once

#include "afx/CControlBar.h"
#include "afx/CRect.h"

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)

public:
    CToolBar() = default;

    // dwCtrlStyle: TBSTYLE_xxx of the control; dwStyle: window and CBRS_xxx styles. The bar starts
    // docked at the edge of its CBRS_ALIGN_xxx style and cannot be moved until docking is enabled.
    virtual BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                          DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                          CRect rcBorders = CRect(0, 0, 0, 0), UINT nID = AFX_IDW_TOOLBAR);
    // The buttons of toolbar resource nIDResource (version 1, button width, height, count, command ids,
    // 0 a separator) with the images of bitmap nIDResource. FALSE when either is missing or malformed.
    BOOL LoadToolBar(UINT nIDResource);
    BOOL LoadBitmap(UINT nIDResource);
    // One button per id (ID_SEPARATOR a separator), images taken in order by the buttons.
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    void SetSizes(SIZE sizeButton, SIZE sizeImage);

    int GetCount() const;
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    // TBSTATE_xxx of the button with that command id, 0 if there is none.
    UINT GetButtonState(UINT nID) const;

    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

private:
    CSize m_sizeImage = CSize(16, 15);
    int m_nImages = 0;
};
