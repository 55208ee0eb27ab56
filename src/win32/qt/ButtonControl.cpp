/*
 * Shows a dialog's push button as a Qt button while the window system keeps its text, style and
 * behaviour. Changes there arrive through Changed and are copied to the widget; a Qt click travels
 * the other way, through CallWindowSystem to HostButtonClick.
 */
#include "win32/qt/ButtonControl.h"

#include "win32/qt/QtWindowHost.h"

#include <QKeyEvent>

ButtonControl::ButtonControl(QtWindowHost& host, HWND hWnd, QWidget* parent)
    : QPushButton(parent), HostedWindow(host, hWnd) {
    setAutoDefault(false);
    // The button type is a number within BS_TYPEMASK, not a flag, so the masked value is compared
    // whole; testing the bit alone would also match BS_AUTOCHECKBOX, which is 3.
    setDefault((Style() & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    setFocusPolicy((Style() & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
    connect(this, &QPushButton::clicked, this, [this] {
        if (IsAlive()) {
            // The callback holds the handle by value, so it does not need this widget to exist
            // while it runs.
            HWND button = Handle();
            Host().CallWindowSystem([button] { HostButtonClick(button); });
        }
    });
    hide();
    ApplyChildGeometry();
}

void ButtonControl::Changed(WindowChange change) {
    switch (change) {
    case WindowChange::Text:
        ApplyText();
        break;
    case WindowChange::Style:
        setDefault((Style() & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        break;
    case WindowChange::Visibility:
        // The constructor sets no text, so the current one is fetched before the visibility change
        // is handled.
        ApplyText();
        HostedWindow::Changed(change);
        break;
    default:
        HostedWindow::Changed(change);
        break;
    }
}

void ButtonControl::ApplyText() {
    setText(QString::fromStdString(Text()));
}

void ButtonControl::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // An ignored key event goes on to the parent widget. Other keys, such as Space, keep Qt's
        // button behaviour.
        event->ignore();
        return;
    default:
        QPushButton::keyPressEvent(event);
    }
}
