// A frame's menu bar built from the window's menu: popups refreshed through WM_INITMENUPOPUP just before
// they open, highlighting (of disabled items too, as on the platform) and choosing reported to the window
// system, and the end of menu mode once every popup has closed. Keyboard access (Alt or F10, then the
// arrows, Escape; Alt and a mnemonic) is Qt's menu bar's own, with the highlighted title shown.
#pragma once

#include "win32/HostEvents.h"

#include <QPointer>

#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QStyle;
class QWidget;
class QtWindowHost;

class FrameMenus {
public:
    FrameMenus(QtWindowHost& host, HWND owner, QMenuBar* bar);
    ~FrameMenus();
    FrameMenus(const FrameMenus&) = delete;
    FrameMenus& operator=(const FrameMenus&) = delete;

    // Builds the bar again from GetMenu(owner); while a popup is open, once the menus have closed.
    void Rebuild();
    // F10: the bar highlights its first title and takes the keys, as Alt pressed alone does.
    void EnterKeyboardMode();

private:
    QMenu* NewPopup(QWidget* parent, HMENU popup, HMENU holder, UINT position, const QString& title);
    void FillMenu(QMenu* menu, HMENU source);
    void AddItem(QWidget* target, HMENU source, UINT position, const HostMenuItem& item);
    void PopupOpening(QMenu* menu, HMENU popup, HMENU holder, UINT position);
    void PopupClosing();
    // What the popup highlights now, told to the window system when it changed: an item, or nothing
    // (the popup's own title in the menu holding it).
    void ReportHighlight(QMenu* menu, HMENU holder, UINT position);
    void EndMenuModeIfClosed();
    void ReturnKeyboardToFrame();
    void Choose(HMENU source, UINT position);
    bool AnyPopupOpen() const;

    QtWindowHost& m_host;
    HWND m_owner;
    QPointer<QMenuBar> m_bar;
    std::unique_ptr<QStyle> m_style; // the menus' own; it outlives them (the frame deletes them first)
    HMENU m_menu = nullptr;
    bool m_inMenuMode = false;
    bool m_rebuildPending = false;
};
