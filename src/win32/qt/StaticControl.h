// A static control of a dialog: text (with '&' marking a mnemonic unless SS_NOPREFIX) or an icon.
#pragma once

#include "win32/qt/HostedWindow.h"

#include <QLabel>

class StaticControl : public QLabel, public HostedWindow {
public:
    StaticControl(QtWindowHost& host, HWND hWnd, QWidget* parent);

    QWidget* Widget() override { return this; }
    void Changed(WindowChange change) override;

private:
    void ApplyContent();
};
