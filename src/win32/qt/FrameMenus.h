// A frame's menu bar built from the window's menu: popups refreshed through WM_INITMENUPOPUP just before
// they open, hovering and choosing reported to the window system, and the end of menu mode once every
// popup has closed. Keyboard access (Alt and the mnemonic, arrows, Escape) is Qt's menu bar's own.
#pragma once

#include "win32/HostEvents.h"

#include <QPointer>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class QtWindowHost;

class FrameMenus {
public:
    FrameMenus(QtWindowHost& host, HWND owner, QMenuBar* bar);

    // Builds the bar again from GetMenu(owner); while a popup is open, once the menus have closed.
    void Rebuild();

private:
    QMenu* NewPopup(QWidget* parent, HMENU popup, HMENU holder, UINT position, const QString& title);
    void FillMenu(QMenu* menu, HMENU source);
    void AddItem(QWidget* target, HMENU source, UINT position, const HostMenuItem& item);
    void PopupOpening(QMenu* menu, HMENU popup, HMENU holder, UINT position);
    void PopupClosing();
    void EndMenuModeIfClosed();
    void ReturnKeyboardToFrame();
    void Choose(HMENU source, UINT position);
    bool AnyPopupOpen() const;

    QtWindowHost& m_host;
    HWND m_owner;
    QPointer<QMenuBar> m_bar;
    HMENU m_menu = nullptr;
    bool m_inMenuMode = false;
    bool m_rebuildPending = false;
};
