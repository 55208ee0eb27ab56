// A push button of a dialog. A click goes to the window system as BM_CLICK; Enter and Escape are left to
// the dialog's keyboard handling in the window system, which knows the default button.
#pragma once

#include "win32/qt/HostedWindow.h"

#include <QPushButton>

class ButtonControl : public QPushButton, public HostedWindow {
public:
    ButtonControl(QtWindowHost& host, HWND hWnd, QWidget* parent);

    QWidget* Widget() override { return this; }
    void Changed(WindowChange change) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplyText();
};
