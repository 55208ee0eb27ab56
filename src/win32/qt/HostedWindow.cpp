#include "win32/qt/HostedWindow.h"

#include "win32/qt/DevicePixels.h"
#include "win32/qt/ImageConversion.h"
#include "win32/qt/QtWindowHost.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <QWindow>

QPoint HostedWindow::ClientOriginInContainer() const {
    return QPoint(0, 0);
}

std::string HostedWindow::Text() const {
    int length = GetWindowTextLength(m_hWnd);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    int copied = GetWindowText(m_hWnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(copied));
    return text;
}

DWORD HostedWindow::Style() const {
    return static_cast<DWORD>(GetWindowLongPtr(m_hWnd, GWL_STYLE));
}

void HostedWindow::Changed(WindowChange change) {
    switch (change) {
    case WindowChange::Visibility:
        ApplyVisibility();
        break;
    case WindowChange::Enabled:
        ApplyEnabled();
        break;
    case WindowChange::Geometry:
        ApplyChildGeometry();
        break;
    case WindowChange::Focus:
        ApplyFocus();
        break;
    case WindowChange::Style:
    case WindowChange::Text:
    case WindowChange::Menu:
    case WindowChange::Icon:
    case WindowChange::Toolbar:
    case WindowChange::StatusBar:
    case WindowChange::Docking:
    case WindowChange::Layout:
        break; // what only some kinds of window show; they handle it before calling here
    }
}

void HostedWindow::ApplyVisibility() {
    Widget()->setVisible((Style() & WS_VISIBLE) != 0);
}

void HostedWindow::ApplyEnabled() {
    Widget()->setEnabled((Style() & WS_DISABLED) == 0);
}

void HostedWindow::ApplyChildGeometry() {
    QWidget* widget = Widget();
    RECT rect{};
    HWND parent = GetParent(m_hWnd);
    if (!GetClientRect(m_hWnd, &rect) || parent == nullptr) {
        return;
    }
    // The window's position in its parent's client area.
    POINT origin{0, 0};
    ClientToScreen(m_hWnd, &origin);
    ScreenToClient(parent, &origin);
    QPoint offset;
    if (HostedWindow* parentWindow = m_host.Find(parent)) {
        offset = parentWindow->ClientOriginInContainer();
    }
    OffsetRect(&rect, origin.x + offset.x(), origin.y + offset.y());
    widget->setGeometry(ToLogicalRect(rect, DevicePixelRatioOf(widget)));
}

namespace {

// A shown top-level window that accepts the keyboard focus (a disabled one does not).
bool TakesKeyboard(QWidget* window) {
    QWindow* handle = window->windowHandle();
    return window->isVisible() &&
           (handle == nullptr || !handle->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

bool AnyWindowHasKeyboard() {
    QWidget* active = QApplication::activeWindow();
    return active != nullptr && active->isVisible();
}

} // namespace

void HostedWindow::ApplyFocus() {
    QWidget* widget = Widget();
    if (GetFocus() != m_hWnd) {
        return;
    }
    if (!widget->window()->isActiveWindow() && TakesKeyboard(widget->window())) {
        widget->window()->activateWindow();
    }
    widget->setFocus(Qt::OtherFocusReason);
}

void HostedWindow::RequestClose() {
    if (IsAlive()) {
        HWND hWnd = Handle();
        Host().CallWindowSystem([hWnd] { HostCloseWindow(hWnd); });
    }
}

void HostedWindow::ReportActivated() {
    if (IsAlive()) {
        HWND hWnd = Handle();
        QtWindowHost* host = &Host();
        host->CallWindowSystem([host, hWnd] {
            if (!IsWindow(hWnd) || GetActiveWindow() == hWnd) {
                return;
            }
            HostActivateWindow(hWnd);
            if (GetActiveWindow() != hWnd) {
                // Refused (a modal dialog is up): the keyboard goes back to the window that is active.
                if (QWidget* active = host->WidgetOf(GetActiveWindow());
                    active != nullptr && active->isVisible()) {
                    active->activateWindow();
                }
            }
        });
    }
}

void HostedWindow::ApplyTopLevelEnabled() {
    // A window manager gives no focus to a window that accepts none, and neither does Qt on a click or an
    // activation of ours.
    QWidget* window = Widget();
    bool enabled = (Style() & WS_DISABLED) == 0;
    if (QWindow* handle = window->windowHandle()) {
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, !enabled);
    }
    // Enabled again once a modal prompt over it has gone, with nothing else holding the keyboard.
    if (enabled && !AnyWindowHasKeyboard() && TakesKeyboard(window)) {
        window->activateWindow();
    }
}

void ReturnKeyboardToOwner(QWidget* owner) {
    // An owner still disabled takes the keyboard once it is enabled again.
    if (owner != nullptr && TakesKeyboard(owner)) {
        owner->activateWindow();
    }
}

void HostedWindow::ScheduleIconUpdate() {
    QTimer::singleShot(0, Widget(), [this] { UpdateIcon(); });
}

void HostedWindow::UpdateIcon() {
    if (!IsAlive()) {
        return;
    }
    if (!Host().CanCallWindowSystem()) {
        ScheduleIconUpdate();
        return;
    }
    QIcon icon = WindowIcon();
    if (!icon.isNull()) {
        Widget()->setWindowIcon(icon);
    }
}

QIcon HostedWindow::WindowIcon() {
    HWND hWnd = Handle();
    auto big = reinterpret_cast<HICON>(SendMessage(hWnd, WM_GETICON, ICON_BIG, 0));
    auto small = reinterpret_cast<HICON>(SendMessage(hWnd, WM_GETICON, ICON_SMALL, 0));
    if (big == nullptr && small == nullptr && IsWindow(hWnd)) {
        big = reinterpret_cast<HICON>(GetClassLongPtr(hWnd, GCLP_HICON));
    }
    QIcon icon;
    for (HICON each : {big, small}) {
        HostImage image;
        if (each != nullptr && HostGetIcon(each, &image)) {
            icon.addPixmap(QPixmap::fromImage(ImageFromHost(image)));
        }
    }
    return icon;
}
