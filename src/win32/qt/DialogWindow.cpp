#include "win32/qt/DialogWindow.h"

#include "win32/qt/DevicePixels.h"
#include "win32/qt/QtWindowHost.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace {

// CustomizeWindowHint turns off Qt's default decorations, leaving those named here. WS_CAPTION
// consists of two bits, so both must be present; WS_BORDER alone does not earn a title bar.
Qt::WindowFlags FlagsOfStyle(DWORD style) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if ((style & WS_CAPTION) == WS_CAPTION) {
        flags |= Qt::WindowTitleHint;
    }
    if ((style & WS_SYSMENU) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if ((style & WS_CAPTION) != WS_CAPTION && (style & WS_POPUP) != 0) {
        flags |= Qt::FramelessWindowHint;
    }
    return flags;
}

// A screen reader sees a dialog box as a dialog, named by its title (Qt's accessible widget names a window
// by its title), not as the plain widget it is made of.
QAccessibleInterface* AccessibleDialog(const QString& /*className*/, QObject* object) {
    auto* dialog = dynamic_cast<DialogWindow*>(object);
    return dialog != nullptr ? new QAccessibleWidget(dialog, QAccessible::Dialog) : nullptr;
}

} // namespace

DialogWindow::DialogWindow(QtWindowHost& host, HWND hWnd, QWidget* owner, const QFont& font)
    : QWidget(owner, FlagsOfStyle(static_cast<DWORD>(GetWindowLongPtr(hWnd, GWL_STYLE)))),
      HostedWindow(host, hWnd) {
    static const bool s_accessibleDialogs = (QAccessible::installFactory(&AccessibleDialog), true);
    (void)s_accessibleDialogs;
    setFont(font);
    setAttribute(Qt::WA_DeleteOnClose, false);
    ApplyGeometry();
}

void DialogWindow::Changed(WindowChange change) {
    switch (change) {
    case WindowChange::Visibility:
        ApplyShowState();
        break;
    case WindowChange::Geometry:
        ApplyGeometry();
        break;
    case WindowChange::Text:
        setWindowTitle(QString::fromStdString(Text()));
        break;
    case WindowChange::Style:
        if (FlagsOfStyle(Style()) != windowFlags()) {
            // setWindowFlags hides the window, so its visibility is noted first and restored
            // afterwards.
            bool visible = isVisible();
            setWindowFlags(FlagsOfStyle(Style()));
            setVisible(visible);
        }
        break;
    case WindowChange::Focus:
        ApplyFocus();
        break;
    case WindowChange::Enabled:
        ApplyTopLevelEnabled();
        break;
    case WindowChange::Icon:
        ScheduleIconUpdate();
        break;
    case WindowChange::Menu:
    case WindowChange::Toolbar:
    case WindowChange::StatusBar:
    case WindowChange::Docking:
    case WindowChange::Layout:
        break; // a dialog has no menu, bars or client window
    }
}

void DialogWindow::ApplyGeometry() {
    RECT client{};
    POINT origin{0, 0};
    if (!GetClientRect(Handle(), &client) || !ClientToScreen(Handle(), &origin)) {
        return;
    }
    qreal ratio = DevicePixelRatioOf(this);
    QSize size(ToLogicalPixels(client.right, ratio), ToLogicalPixels(client.bottom, ratio));
    QPoint position(ToLogicalPixels(origin.x, ratio), ToLogicalPixels(origin.y, ratio));
    if ((Style() & WS_THICKFRAME) == 0) {
        setFixedSize(size); // a modal frame does not resize
    } else {
        resize(size);
    }
    // Both sides are in device pixels. After the user drags the dialog to (300, 200), moveEvent
    // has stored that point, so a geometry change with the same origin sets only the size and does
    // not push the window about during the drag.
    if (QPoint(origin.x, origin.y) != m_reportedPosition) {
        // The window system's client area is Qt's geometry; the desktop puts the caption around it.
        setGeometry(QRect(position, size));
    }
}

void DialogWindow::ApplyShowState() {
    bool visible = (Style() & WS_VISIBLE) != 0;
    if (!visible) {
        Withdraw();
        return;
    }
    // A dialog already on screen is left alone, so a repeated visibility change does not raise it
    // or take the keyboard again.
    if (!isVisible()) {
        setWindowTitle(QString::fromStdString(Text()));
        // Modal before it is shown: Qt takes modality into account only when a window appears.
        if (HostIsModalDialog(Handle())) {
            setWindowModality(Qt::ApplicationModal);
        }
        show();
        ApplyTopLevelEnabled();
        ScheduleIconUpdate();
        raise();
        activateWindow();
    }
}

// Covers a dialog that was shown before its modal loop began: it is hidden and shown again so that
// the new modality takes effect. It calls hide() directly, as Withdraw would hand the keyboard to
// the owner in between.
void DialogWindow::ModalLoopStarted() {
    if (windowModality() == Qt::ApplicationModal) {
        return;
    }
    bool visible = isVisible();
    if (visible) {
        hide();
    }
    setWindowModality(Qt::ApplicationModal);
    if (visible) {
        show();
        raise();
        activateWindow();
    }
}

void DialogWindow::Destroying() {
    Withdraw();
}

void DialogWindow::Withdraw() {
    // Makes a second call harmless: a dialog hidden first and destroyed later returns the keyboard
    // once.
    if (isHidden()) {
        return;
    }
    // A modal dialog had the keyboard (Qt may already have moved its activation elsewhere by now); a
    // modeless one had it if it was active.
    bool hadKeyboard = windowModality() == Qt::ApplicationModal || isActiveWindow();
    // hadKeyboard has to be worked out before this, because a hidden window is no longer active.
    hide();
    if (hadKeyboard && parentWidget() != nullptr) {
        ReturnKeyboardToOwner(parentWidget()->window());
    }
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps Qt from hiding the window; whether the dialog closes is left to the
    // window system.
    event->ignore();
    RequestClose();
}

void DialogWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Qt sends ActivationChange on losing activation too; only gaining it is reported.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        ReportActivated();
    }
}

void DialogWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Moves while hidden come from placing the widget, not from the user, and are not reported.
    if (!IsAlive() || !isVisible()) {
        return;
    }
    // geometry() leaves out the desktop's frame, so its corner corresponds to the client origin
    // that ApplyGeometry uses.
    qreal ratio = DevicePixelRatioOf(this);
    QPoint position(ToDevicePixels(geometry().x(), ratio), ToDevicePixels(geometry().y(), ratio));
    if (position == m_reportedPosition) {
        return;
    }
    // Stored before the call, so that a geometry change arriving during it already finds the new
    // position in ApplyGeometry.
    m_reportedPosition = position;
    HWND hWnd = Handle();
    Host().CallWindowSystem([hWnd, position] { HostSetWindowPosition(hWnd, position.x(), position.y()); });
}
