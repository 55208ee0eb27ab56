// A window that shows its own pixels: a view the graphics layer presents into, or a frame's client
// area. Qt's paint events become WM_PAINT, sent from inside the paint event so that whatever the window
// presents is on screen when the event ends; the widget never erases its background itself. A presented
// frame is drawn at once from the presenter's memory into Qt's backing store (inside that paint event, or
// by a paint of its own), and the window keeps no copy of it: a later paint asks the window to paint again.
// While the window has an OpenGL child window (an OpenGL surface of the window), the child is what is on
// screen: its exposes and the window's invalidations become WM_PAINT instead, from the event loop.
#pragma once

#include "win32/qt/HostedWindow.h"
#include "win32/qt/OpenGLChildWindow.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <vector>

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

    // A native child window for an OpenGL context, kept over the whole widget and created at once. It
    // stays until RemoveOpenGLChild, or goes with the widget.
    OpenGLChildWindow* AddOpenGLChild(const QSurfaceFormat& format);
    // Takes the child away; the widget, uncovered, is painted again.
    void RemoveOpenGLChild(OpenGLChildWindow* window);
    // From the child: it was exposed and shows nothing of what it showed before.
    void OpenGLChildExposed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct OpenGLChild {
        QPointer<OpenGLChildWindow> window;
        QPointer<QWidget> container;
    };

    void MatchPixelsToSize();
    // Copies a presented frame into target, stretched when the sizes differ.
    static void DrawFrame(QImage& target, const QImage& frame);
    // Draws an image of the client area (device pixels) into the widget.
    void DrawShown(QPainter& painter, const QImage& image);
    void ShowPixels(const QRect& deviceArea);
    void ReportSize();
    // Sends WM_PAINT for the exposed client rectangle (NULL: all of it) now.
    void PaintWindow(const RECT* exposed);
    // A paint of the window soon: from the widget's paint event, or with an OpenGL child from the loop.
    void RequestPaint();
    void RequestOpenGLPaint();
    void PaintForOpenGLChild();

    SizeReports m_sizeReports;
    // The window's own picture, in device pixels: what it filled and the frames presented while it
    // painted. Null while the screen shows a frame that was drawn straight from the presenter's memory.
    QImage m_pixels;
    // The frame of the Present under way, drawn by the paint event it sends.
    const QImage* m_presenting = nullptr;
    // While a paint event has the window paint: its painter, and whether a frame presented meanwhile
    // was drawn with it.
    QPainter* m_paintEventPainter = nullptr;
    bool m_paintEventShowsFrame = false;
    QPointer<QWidget> m_fillChild;
    bool m_painting = false;
    // The next paint event asks the window to paint (it was invalidated, shown or resized); otherwise it
    // only shows pixels drawn meanwhile.
    bool m_windowPaintDue = true;
    std::vector<OpenGLChild> m_openGLChildren;
    bool m_openGLPaintQueued = false;
    // The child was exposed and lost its picture: the next paint is of the whole window.
    bool m_openGLChildLost = false;
};
