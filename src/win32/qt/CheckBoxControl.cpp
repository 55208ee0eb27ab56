/*
 * Mirrors a dialog's check box in Qt. A click changes nothing in the widget itself: it is passed
 * to HostButtonClick, and the tick is read back with BM_GETCHECK when a change is announced.
 */
#include "win32/qt/CheckBoxControl.h"

#include "win32/qt/QtWindowHost.h"

CheckBoxControl::CheckBoxControl(QtWindowHost& host, HWND hWnd, QWidget* parent)
    : QCheckBox(parent), HostedWindow(host, hWnd) {
    setFocusPolicy((Style() & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
    // Uses clicked rather than toggled: setChecked in ApplyState emits toggled but not clicked, so
    // showing a new state is not mistaken for another click.
    connect(this, &QCheckBox::clicked, this, [this] {
        if (IsAlive()) {
            HWND button = Handle();
            Host().CallWindowSystem([button] { HostButtonClick(button); });
        }
    });
    hide();
    ApplyChildGeometry();
}

void CheckBoxControl::Changed(WindowChange change) {
    switch (change) {
    case WindowChange::Text:
    case WindowChange::Style:
        ApplyState();
        break;
    case WindowChange::Visibility:
        // Text and tick are brought up to date before the visibility change is handled, since the
        // constructor sets neither.
        ApplyState();
        HostedWindow::Changed(change);
        break;
    default:
        HostedWindow::Changed(change);
        break;
    }
}

void CheckBoxControl::ApplyState() {
    setText(QString::fromStdString(Text()));
    setChecked(SendMessage(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED);
}
