// A check box of a dialog: shows the check state the window system keeps; a click goes to it as BM_CLICK
// (an automatic check box toggles itself there).
#pragma once

#include "win32/qt/HostedWindow.h"

#include <QCheckBox>

class CheckBoxControl : public QCheckBox, public HostedWindow {
public:
    CheckBoxControl(QtWindowHost& host, HWND hWnd, QWidget* parent);

    QWidget* Widget() override { return this; }
    void Changed(WindowChange change) override;

protected:
    void nextCheckState() override {} // the window system decides

private:
    void ApplyState();
};
