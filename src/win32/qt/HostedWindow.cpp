#include "win32/qt/HostedWindow.h"

#include "win32/qt/DevicePixels.h"
#include "win32/qt/QtWindowHost.h"

#include <QWidget>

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
    default:
        break;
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

void HostedWindow::ApplyFocus() {
    QWidget* widget = Widget();
    if (GetFocus() != m_hWnd) {
        return;
    }
    if (widget->window()->isVisible() && !widget->window()->isActiveWindow()) {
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
        Host().CallWindowSystem([hWnd] {
            if (IsWindow(hWnd) && GetActiveWindow() != hWnd) {
                HostActivateWindow(hWnd);
            }
        });
    }
}
