#include "win32/qt/InputRouter.h"

#include "win32/qt/FrameWindow.h"
#include "win32/qt/HostedWindow.h"
#include "win32/qt/KeyMap.h"
#include "win32/qt/QtWindowHost.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <QWindow>

namespace {

bool IsModifierKey(UINT virtualKey) {
    return virtualKey == VK_SHIFT || virtualKey == VK_CONTROL || virtualKey == VK_MENU;
}

bool IsInputEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        return true;
    default:
        return false;
    }
}

// While Qt's menus have the keyboard (a popup is open, or Alt put the menu bar in keyboard mode), keys
// belong to them, as they belong to the platform's menu loop.
bool MenusHaveKeyboard() {
    if (qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr) {
        return true;
    }
    return qobject_cast<QMenuBar*>(QApplication::focusWidget()) != nullptr;
}

} // namespace

InputRouter::InputRouter(QtWindowHost& host) : m_host(host) {
    qApp->installEventFilter(this);
}

InputRouter::~InputRouter() {
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
}

// Only windows that are the program's own count: a Qt prompt (message box, file dialog) is a window of
// its own even though the program's frame is its parent.
HostedWindow* InputRouter::HostedTopLevel(QWidget* topLevel) const {
    auto* hosted = dynamic_cast<HostedWindow*>(topLevel);
    return hosted != nullptr && hosted->IsAlive() ? m_host.Find(hosted->Handle()) : nullptr;
}

HostedWindow* InputRouter::WindowOfQWindow(const QWindow* window) const {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window) {
            return HostedTopLevel(widget);
        }
    }
    return nullptr;
}

bool InputRouter::IsBlocked(const HostedWindow* window) const {
    HWND hWnd = window->Handle();
    while (IsWindow(hWnd) && (GetWindowLongPtr(hWnd, GWL_STYLE) & WS_CHILD) != 0) {
        hWnd = GetParent(hWnd);
    }
    return IsWindow(hWnd) && !IsWindowEnabled(hWnd);
}

bool InputRouter::eventFilter(QObject* watched, QEvent* event) {
    QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride) {
        // A disabled window's menu bar must not open on its mnemonic: claiming the key stops the shortcut.
        auto* widget = qobject_cast<QWidget*>(watched);
        HostedWindow* window = widget != nullptr ? HostedTopLevel(widget->window()) : nullptr;
        if (window != nullptr && IsBlocked(window)) {
            event->accept();
            return true;
        }
        return false;
    }
    auto* qwindow = qobject_cast<QWindow*>(watched);
    if (qwindow == nullptr) {
        return false;
    }
    if (type == QEvent::FocusOut) {
        ReleaseAll(); // keys let go of while elsewhere would otherwise stay down
        return false;
    }
    if (!IsInputEvent(type)) {
        return false;
    }
    HostedWindow* window = WindowOfQWindow(qwindow);
    if (window == nullptr) {
        return false;
    }
    if (IsBlocked(window)) {
        return true;
    }
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && !MenusHaveKeyboard()) {
        auto* key = static_cast<QKeyEvent*>(event);
        ForwardKey(*key, type == QEvent::KeyPress);
        // F10 let go of alone enters the menu bar, as Alt does.
        auto* frame = dynamic_cast<FrameWindow*>(window);
        if (frame != nullptr && type == QEvent::KeyRelease && key->key() == Qt::Key_F10 &&
            !key->isAutoRepeat() && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            frame->EnterMenuKeyboardMode();
        }
    }
    return false;
}

void InputRouter::ForwardKey(const QKeyEvent& event, bool down) {
    UINT virtualKey = VirtualKeyOfQtKey(event.key());
    // X11 repeats a held key as release and press pairs; the platform repeats the press only.
    if (virtualKey == 0 || (event.isAutoRepeat() && !down)) {
        return;
    }
    SyncModifiers(event.modifiers(), virtualKey);
    Report(virtualKey, down);
}

void InputRouter::Report(UINT virtualKey, bool down) {
    m_reportedDown[virtualKey] = down;
    m_host.CallWindowSystem([virtualKey, down] { HostKeyEvent(virtualKey, down ? TRUE : FALSE); });
}

// The window system sees a modifier go down or up even when that happened while another window had the
// keyboard.
void InputRouter::SyncModifiers(Qt::KeyboardModifiers modifiers, UINT exceptKey) {
    const std::pair<Qt::KeyboardModifier, UINT> pairs[] = {
        {Qt::ShiftModifier, VK_SHIFT}, {Qt::ControlModifier, VK_CONTROL}, {Qt::AltModifier, VK_MENU}};
    for (const auto& [modifier, virtualKey] : pairs) {
        bool held = (modifiers & modifier) != 0;
        if (virtualKey != exceptKey && held != m_reportedDown[virtualKey] && IsModifierKey(virtualKey)) {
            Report(virtualKey, held);
        }
    }
}

void InputRouter::ReleaseAll() {
    for (UINT virtualKey = 0; virtualKey < m_reportedDown.size(); ++virtualKey) {
        if (m_reportedDown[virtualKey]) {
            Report(virtualKey, false);
        }
    }
}
