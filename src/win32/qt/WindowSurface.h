// A window that shows its own pixels: a view the graphics layer presents into, or a frame's client
// area. Qt's paint events become WM_PAINT, sent from inside the paint event so that whatever the window
// presents is on screen when the event ends; the widget never erases its background itself.
#pragma once

#include "win32/qt/HostedWindow.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class WindowSurface : public QWidget, public HostedWindow {
public:
    enum class SizeReports { Report, Silent };

    // Silent: another widget reports the window's size (a frame reports its own client size).
    WindowSurface(QtWindowHost& host, HWND hWnd, QWidget* parent, SizeReports sizeReports);

    QWidget* Widget() override { return this; }
    void Changed(WindowChange change) override;
    bool PaintsItself() const override { return true; }
    void Invalidated() override;
    void Fill(const RECT& rect, COLORREF color) override;
    bool Present(const DWORD* pixels, UINT widthPx, UINT heightPx, UINT pitchBytes) override;

    // A child widget kept filling this one (a frame's client window).
    void SetFillChild(QWidget* child);
    QWidget* FillChild() const { return m_fillChild; }
    // What the window shows now, in device pixels.
    const QImage& Pixels() const { return m_pixels; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void MatchPixelsToSize();
    void ShowPixels(const QRect& deviceArea);
    void ReportSize();

    SizeReports m_sizeReports;
    QImage m_pixels;
    QPointer<QWidget> m_fillChild;
    bool m_painting = false;
    // The next paint event asks the window to paint (it was invalidated, shown or resized); otherwise it
    // only shows pixels drawn meanwhile.
    bool m_windowPaintDue = true;
};
