// A window that shows its own pixels: a view the graphics layer presents into, or a frame's client
// area. Qt's paint events become WM_PAINT, sent from inside the paint event so that whatever the window
// presents is on screen when the event ends; the widget never erases its background itself. A presented
// frame is drawn at once from the presenter's memory into Qt's backing store (inside that paint event, or
// by a paint of its own), and the window keeps no copy of it: a later paint asks the window to paint again.
// While a paint event covers the whole window, the window lends the presenter its part of the backing
// store itself: a frame drawn there reaches the screen with no copy at all.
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
    bool LendPixels(WINDOWPIXELS* pixels) override;
    bool ReadLent(UINT_PTR version, DWORD* pixels, UINT widthPx, UINT heightPx, UINT pitchBytes) override;
    bool ReadShown(DWORD* pixels, UINT widthPx, UINT heightPx, UINT pitchBytes) override;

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
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct OpenGLChild {
        QPointer<OpenGLChildWindow> window;
        QPointer<QWidget> container;
    };

    // The window's part of the backing store, when the paint event under way may lend it: the event
    // paints all of the window, nothing covers it, and the store is an image of X8R8G8B8 pixels placed
    // on whole device pixels, and the painter paints there (not into a grab of the window).
    bool FindLendablePixels(const QPaintEvent& event, QPainter& painter, WINDOWPIXELS* pixels) const;
    // What the window shows, in device pixels: with an OpenGL child, the child's pixels on the screen;
    // otherwise the window's part of the backing store (which holds a frame presented inside a paint
    // event before that event puts it on the screen), or of the screen when the store is no image.
    QImage ShownImage() const;
    // Something other than the presenter drew where the window is shown, or the memory moved: what a
    // presenter left there is gone.
    void ForgetLentPixels() { ++m_lentVersion; }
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
    // What the paint event under way lends (Pixels null: nothing), and the version it is lent with.
    WINDOWPIXELS m_lent{};
    UINT_PTR m_lentVersion = 1;
    // The last paint event was asked for by the window system (an invalidation), not by Qt.
    bool m_paintAsked = false;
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
