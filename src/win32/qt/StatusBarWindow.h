// The status-bar control: a QStatusBar whose panes sit at the right edges the window system gives them
// (-1: to the right border). The owner sets the edges again when the bar's width changes, so the message
// pane stretches and the indicator panes keep their widths.
#pragma once

#include "win32/qt/HostedWindow.h"

#include <QStatusBar>

#include <vector>

class QLabel;

class StatusBarWindow : public QStatusBar, public HostedWindow {
public:
    StatusBarWindow(QtWindowHost& host, HWND hWnd, HostedWindow* parent);

    QWidget* Widget() override { return this; }
    void Changed(WindowChange change) override;

    // What pane index shows now (for tests and accessibility).
    QString PaneText(int index) const;
    QLabel* Pane(int index) const;
    int PaneCount() const { return static_cast<int>(m_panes.size()); }
    // The bar as the window system sees it: the pane area's width (edges count from there), the bar's
    // height.
    QSize DeviceClientSize() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refresh();
    void PlacePanes();
    void ReportSize();

    bool m_inFrame = false;
    QWidget* m_paneArea;
    std::vector<QLabel*> m_panes;
    std::vector<int> m_rightEdges;
};
