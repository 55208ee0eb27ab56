#include "win32/qt/FrameMenus.h"

#include "win32/qt/HostedWindow.h"
#include "win32/qt/QtWindowHost.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>

#include <functional>

namespace {

constexpr const char* SourceMenuProperty = "felvaroMenu";
constexpr const char* PositionProperty = "felvaroPosition";
constexpr const char* HighlightProperty = "felvaroHighlight"; // the action last reported, 0: none

QString MenuText(const std::string& text) {
    return QString::fromStdString(text);
}

// Eats the shortcut events of the items: the keys shown beside an item are the frame's accelerators,
// which the window system handles; the item only shows them.
class ShownShortcutOnly : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        return event->type() == QEvent::Shortcut;
    }
};

QObject* SharedShortcutFilter() {
    static QPointer<QObject> filter;
    if (filter == nullptr) {
        filter = new ShownShortcutOnly(qApp);
    }
    return filter;
}

// "&New\tCtrl+N": the text before the tab is the item's name; the keys after it become the action's
// shortcut, which Qt's menus draw in their shortcut column and tell a screen reader as the item's
// shortcut. Keys Qt cannot read stay in the text, drawn the same way.
void SetItemText(QAction* action, const std::string& text) {
    QString whole = MenuText(text);
    qsizetype tab = whole.indexOf(QLatin1Char('\t'));
    QKeySequence keys = tab < 0 ? QKeySequence() : QKeySequence::fromString(whole.mid(tab + 1));
    if (keys.isEmpty() || keys[0].key() == Qt::Key_unknown) {
        action->setText(whole);
        return;
    }
    action->setText(whole.left(tab));
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetShortcut);
    action->installEventFilter(SharedShortcutFilter());
}

bool IsUnavailable(UINT flags) {
    return (flags & (MF_GRAYED | MF_DISABLED)) != 0;
}

// The desktop's style with two things the platform's menus do: a disabled item can be highlighted (the
// pointer and the arrow keys stop on it, it looks highlighted and its prompt shows; it still cannot be
// chosen), and the title that the keyboard highlights in the menu bar looks highlighted (the style shows
// a title so only while its popup is open).
class MenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_Menu_AllowActiveAndDisabled) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuBarItem && item != nullptr && widget != nullptr && widget->hasFocus() &&
            (item->state & State_Selected) != 0) {
            QStyleOptionMenuItem shown(*item);
            shown.state |= State_Sunken;
            QProxyStyle::drawControl(element, &shown, painter, widget);
            return;
        }
        if (element == CE_MenuItem && item != nullptr && (item->state & State_Selected) != 0 &&
            (item->state & State_Enabled) == 0) {
            // The style shows no highlight on a disabled item: its grayed text on the highlight.
            painter->fillRect(item->rect, item->palette.brush(QPalette::Active, QPalette::Highlight));
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// Calls back once the popup has handled an event that may move its highlight, including off every item
// (for which Qt's menus say nothing).
class HighlightWatcher : public QObject {
public:
    HighlightWatcher(QMenu* menu, std::function<void()> changed)
        : QObject(menu), m_changed(std::move(changed)) {
        menu->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::Leave:
        case QEvent::KeyPress:
            QTimer::singleShot(0, this, m_changed);
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> m_changed;
};

} // namespace

FrameMenus::FrameMenus(QtWindowHost& host, HWND owner, QMenuBar* bar)
    : m_host(host), m_owner(owner), m_bar(bar), m_style(std::make_unique<MenuStyle>()) {
    bar->setStyle(m_style.get());
}

FrameMenus::~FrameMenus() = default;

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
    QObject::connect(menu, &QMenu::hovered, menu,
                     [this, menu, holder, position](QAction*) { ReportHighlight(menu, holder, position); });
    new HighlightWatcher(menu, [this, menu, holder, position] { ReportHighlight(menu, holder, position); });
    menu->setStyle(m_style.get());
    FillMenu(menu, popup);
    return menu;
}

void FrameMenus::ReportHighlight(QMenu* menu, HMENU holder, UINT position) {
    if (!menu->isVisible()) {
        return; // closed: the end of menu mode says the rest
    }
    QAction* action = menu->activeAction();
    bool onItem = action != nullptr && !action->isSeparator();
    auto shown = onItem ? reinterpret_cast<quintptr>(action) : quintptr{0};
    if (menu->property(HighlightProperty).value<quintptr>() == shown) {
        return;
    }
    menu->setProperty(HighlightProperty, QVariant::fromValue(shown));
    HMENU source = holder;
    UINT itemPosition = position;
    if (onItem) {
        source = reinterpret_cast<HMENU>(action->property(SourceMenuProperty).value<quintptr>());
        itemPosition = action->property(PositionProperty).toUInt();
    }
    HWND owner = m_owner;
    m_host.CallWindowSystem(
        [owner, source, itemPosition] { HostHoverMenuItem(owner, source, itemPosition); });
}

void FrameMenus::EnterKeyboardMode() {
    if (m_bar == nullptr || !m_bar->isVisible() || m_bar->actions().isEmpty() || AnyPopupOpen() ||
        m_bar->hasFocus()) {
        return;
    }
    // Qt's menu bar enters its keyboard mode (first title highlighted, the arrows, Enter and Escape its
    // own) when Alt is pressed and let go alone: the same key events, given to the frame.
    QWidget* frame = m_bar->window();
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(frame, &override);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(frame, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &release);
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
        action = new QAction(target);
        SetItemText(action, item.text);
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
    menu->setProperty(HighlightProperty, QVariant::fromValue(quintptr{0}));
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
