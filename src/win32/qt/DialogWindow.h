// A dialog box: a top-level window over its owner, sized and placed by the window system (its template
// in dialog units, converted with its font's metrics), with its controls as child widgets. Keys go to the
// window system, whose dialog loop turns Enter into the default button and Escape into IDCANCEL; the
// close box sends WM_CLOSE. While its modal loop runs the dialog is modal in Qt's sense too, so the owner
// takes no input.
#pragma once

#include "win32/qt/HostedWindow.h"

#include <QWidget>

class DialogWindow : public QWidget, public HostedWindow {
public:
    DialogWindow(QtWindowHost& host, HWND hWnd, QWidget* owner, const QFont& font);

    QWidget* Widget() override { return this; }
    void Changed(WindowChange change) override;
    void Destroying() override;

    void ModalLoopStarted();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void ApplyGeometry();
    void ApplyShowState();
    // Hides the dialog; one that had the keyboard gives it back to its owner.
    void Withdraw();

    QPoint m_reportedPosition{-1, -1};
};
