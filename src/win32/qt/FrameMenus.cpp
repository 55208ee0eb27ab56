#include "win32/qt/FrameMenus.h"

#include "win32/qt/HostedWindow.h"
#include "win32/qt/QtWindowHost.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace {

constexpr const char* SourceMenuProperty = "felvaroMenu";
constexpr const char* PositionProperty = "felvaroPosition";

QString MenuText(const std::string& text) {
    return QString::fromStdString(text);
}

bool IsUnavailable(UINT flags) {
    return (flags & (MF_GRAYED | MF_DISABLED)) != 0;
}

} // namespace

FrameMenus::FrameMenus(QtWindowHost& host, HWND owner, QMenuBar* bar)
    : m_host(host), m_owner(owner), m_bar(bar) {}

bool FrameMenus::AnyPopupOpen() const {
    // Qt keeps the open popups on a stack; the top one is enough: it belongs to this bar or not at all.
    for (QWidget* widget = QApplication::activePopupWidget(); widget != nullptr;
         widget = widget->parentWidget()) {
        if (widget == m_bar) {
            return true;
        }
    }
    return false;
}

void FrameMenus::Rebuild() {
    if (m_bar == nullptr) {
        return;
    }
    if (m_inMenuMode || AnyPopupOpen()) {
        m_rebuildPending = true; // never pull a menu away from under the user
        return;
    }
    m_rebuildPending = false;
    for (QMenu* old : m_bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        old->deleteLater();
    }
    m_bar->clear();
    m_menu = GetMenu(m_owner);
    std::vector<HostMenuItem> items = HostGetMenuItems(m_menu);
    for (UINT position = 0; position < items.size(); ++position) {
        AddItem(m_bar, m_menu, position, items[position]);
    }
    m_bar->setVisible(m_menu != nullptr);
}

QMenu* FrameMenus::NewPopup(QWidget* parent, HMENU popup, HMENU holder, UINT position, const QString& title) {
    auto* menu = new QMenu(title, parent);
    QObject::connect(menu, &QMenu::aboutToShow, menu,
                     [this, menu, popup, holder, position] { PopupOpening(menu, popup, holder, position); });
    QObject::connect(menu, &QMenu::aboutToHide, menu, [this] { PopupClosing(); });
    QObject::connect(menu, &QMenu::hovered, menu, [this](QAction* action) {
        auto source = reinterpret_cast<HMENU>(action->property(SourceMenuProperty).value<quintptr>());
        UINT itemPosition = action->property(PositionProperty).toUInt();
        HWND owner = m_owner;
        m_host.CallWindowSystem(
            [owner, source, itemPosition] { HostHoverMenuItem(owner, source, itemPosition); });
    });
    FillMenu(menu, popup);
    return menu;
}

void FrameMenus::FillMenu(QMenu* menu, HMENU source) {
    for (QMenu* old : menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        old->deleteLater();
    }
    menu->clear();
    std::vector<HostMenuItem> items = HostGetMenuItems(source);
    for (UINT position = 0; position < items.size(); ++position) {
        AddItem(menu, source, position, items[position]);
    }
}

void FrameMenus::AddItem(QWidget* target, HMENU source, UINT position, const HostMenuItem& item) {
    QAction* action = nullptr;
    if ((item.flags & MF_SEPARATOR) != 0) {
        action = new QAction(target);
        action->setSeparator(true);
    } else if ((item.flags & MF_POPUP) != 0) {
        // The text after a tab is the shortcut column; Qt's menus draw it the same way.
        action = NewPopup(target, item.popup, source, position, MenuText(item.text))->menuAction();
    } else {
        action = new QAction(MenuText(item.text), target);
        QObject::connect(action, &QAction::triggered, action,
                         [this, source, position] { Choose(source, position); });
    }
    action->setProperty(SourceMenuProperty, QVariant::fromValue(reinterpret_cast<quintptr>(source)));
    action->setProperty(PositionProperty, position);
    action->setEnabled(!IsUnavailable(item.flags));
    // Only a checked item shows a check mark; an unchecked one shows nothing at all, as on the platform.
    action->setCheckable((item.flags & MF_CHECKED) != 0);
    action->setChecked((item.flags & MF_CHECKED) != 0);
    if ((item.flags & MF_DEFAULT) != 0) {
        QFont font = action->font();
        font.setBold(true);
        action->setFont(font);
    }
    target->addAction(action);
}

void FrameMenus::PopupOpening(QMenu* menu, HMENU popup, HMENU holder, UINT position) {
    if (!m_host.CanCallWindowSystem() || !IsWindow(m_owner)) {
        return;
    }
    m_host.FlushWindowSystemCalls();
    if (!m_inMenuMode) {
        m_inMenuMode = true;
        HostEnterMenu(m_owner);
    }
    HostHoverMenuItem(m_owner, holder, position);
    HostOpenPopup(m_owner, popup, position);
    // The window updated the items (checks, grayed, the recent files); show them as they are now.
    FillMenu(menu, popup);
}

void FrameMenus::PopupClosing() {
    // Moving from one popup to the next closes one before the other opens: decide once both happened.
    if (m_bar != nullptr) {
        QTimer::singleShot(0, m_bar, [this] { EndMenuModeIfClosed(); });
    }
}

void FrameMenus::EndMenuModeIfClosed() {
    if (AnyPopupOpen()) {
        return;
    }
    ReturnKeyboardToFrame();
    if (m_inMenuMode) {
        m_inMenuMode = false;
        HWND owner = m_owner;
        m_host.CallWindowSystem([owner] { HostExitMenu(owner); });
    }
    if (m_rebuildPending) {
        Rebuild();
    }
}

// Escape in a popup leaves Qt's menu bar holding the keyboard focus with its item highlighted, and keys
// would keep going to the bar until a click into the window. On the platform the frame has its keys back
// as soon as the menus close: the focus goes back to the window system's focus window.
void FrameMenus::ReturnKeyboardToFrame() {
    if (m_bar == nullptr || !m_bar->hasFocus()) {
        return;
    }
    HostedWindow* focus = m_host.CanCallWindowSystem() ? m_host.Find(GetFocus()) : nullptr;
    QWidget* target = focus != nullptr && focus->IsAlive() ? focus->Widget() : nullptr;
    if (target != nullptr && target->window() == m_bar->window() && target->isVisible() &&
        target->isEnabled()) {
        target->setFocus(Qt::OtherFocusReason);
    }
    if (m_bar->hasFocus()) {
        // No focus window in this frame: the frame itself takes the keys.
        m_bar->clearFocus();
    }
}

void FrameMenus::Choose(HMENU source, UINT position) {
    // Choosing ends menu mode in the window system too.
    bool wasInMenuMode = m_inMenuMode;
    m_inMenuMode = false;
    HWND owner = m_owner;
    m_host.CallWindowSystem([owner, source, position, wasInMenuMode] {
        if (!wasInMenuMode) {
            HostEnterMenu(owner); // a command on the bar itself, chosen without a popup
        }
        HostChooseMenuItem(owner, source, position);
    });
    if (m_rebuildPending && m_bar != nullptr) {
        QTimer::singleShot(0, m_bar, [this] { EndMenuModeIfClosed(); });
    }
}
