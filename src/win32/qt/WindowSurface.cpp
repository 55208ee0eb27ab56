#include "win32/qt/WindowSurface.h"

#include "win32/qt/DevicePixels.h"
#include "win32/qt/OpenGLChildWindow.h"
#include "win32/qt/QtWindowHost.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr QRgb OpaqueBlack = 0xFF000000u;

} // namespace

WindowSurface::WindowSurface(QtWindowHost& host, HWND hWnd, QWidget* parent, SizeReports sizeReports)
    : QWidget(parent), HostedWindow(host, hWnd), m_sizeReports(sizeReports) {
    // The window draws every pixel of what it is asked to paint; Qt must neither erase nor fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

void WindowSurface::Changed(WindowChange change) {
    if (change == WindowChange::Geometry && parentWidget() != nullptr) {
        auto* parentSurface = dynamic_cast<WindowSurface*>(parentWidget());
        if (parentSurface != nullptr && parentSurface->FillChild() == this) {
            // Placed by the frame; the window system's idea of its size is brought back in line.
            Host().CallWindowSystem([self = QPointer<WindowSurface>(this)] {
                if (self != nullptr) {
                    self->ReportSize();
                }
            });
            return;
        }
    }
    HostedWindow::Changed(change);
}

void WindowSurface::SetFillChild(QWidget* child) {
    m_fillChild = child;
    if (child != nullptr) {
        child->setGeometry(rect());
    }
}

void WindowSurface::Invalidated() {
    if (m_painting) {
        return; // what is still invalid once the paint is over gets a paint of its own
    }
    m_windowPaintDue = true;
    m_paintAsked = true;
    RECT invalid{};
    if (IsAlive() && GetUpdateRect(Handle(), &invalid, FALSE)) {
        update(ToLogicalRect(invalid, DevicePixelRatioOf(this)));
    } else {
        update();
    }
    RequestOpenGLPaint();
}

OpenGLChildWindow* WindowSurface::AddOpenGLChild(const QSurfaceFormat& format) {
    auto* window = new OpenGLChildWindow(*this, format);
    QWidget* container = QWidget::createWindowContainer(window, this);
    // Input goes to this widget as without the child: the pointer through it, the keyboard never to it.
    container->setAttribute(Qt::WA_TransparentForMouseEvents);
    container->setFocusPolicy(Qt::NoFocus);
    container->setGeometry(rect());
    window->resize(size());
    window->create();
    container->show();
    m_openGLChildren.push_back(OpenGLChild{window, container});
    return window;
}

void WindowSurface::RemoveOpenGLChild(OpenGLChildWindow* window) {
    auto found = std::find_if(m_openGLChildren.begin(), m_openGLChildren.end(),
                              [window](const OpenGLChild& child) { return child.window == window; });
    if (found == m_openGLChildren.end()) {
        return;
    }
    QPointer<QWidget> container = found->container;
    m_openGLChildren.erase(found);
    if (container != nullptr) {
        // Off the screen now; deleted once no event of its own can be under way.
        container->hide();
        container->deleteLater();
    }
    m_windowPaintDue = true;
    update();
}

void WindowSurface::OpenGLChildExposed() {
    m_windowPaintDue = true;
    m_openGLChildLost = true;
    RequestOpenGLPaint();
}

void WindowSurface::RequestPaint() {
    m_paintAsked = true;
    update();
    RequestOpenGLPaint();
}

void WindowSurface::RequestOpenGLPaint() {
    if (m_openGLChildren.empty() || m_openGLPaintQueued) {
        return;
    }
    // From the event loop: exposes and invalidations that come together make one paint.
    m_openGLPaintQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_openGLPaintQueued = false;
            Host().CallWindowSystem([self = QPointer<WindowSurface>(this)] {
                if (self != nullptr) {
                    self->PaintForOpenGLChild();
                }
            });
        },
        Qt::QueuedConnection);
}

void WindowSurface::PaintForOpenGLChild() {
    bool wholeWindow = std::exchange(m_openGLChildLost, false);
    if (!m_windowPaintDue || !IsAlive() || m_openGLChildren.empty()) {
        return;
    }
    RECT invalid{};
    bool invalidated = GetUpdateRect(Handle(), &invalid, FALSE) != FALSE;
    if (wholeWindow || invalidated) {
        PaintWindow(wholeWindow ? nullptr : &invalid);
    }
}

void WindowSurface::MatchPixelsToSize() {
    QSize size = DeviceSizeOf(this);
    if (m_pixels.size() == size) {
        return;
    }
    // What was shown stays where it was; new parts are black until the window paints them.
    QImage resized(size, QImage::Format_RGB32);
    resized.fill(OpaqueBlack);
    if (!m_pixels.isNull()) {
        QPainter painter(&resized);
        painter.drawImage(0, 0, m_pixels);
    }
    m_pixels = std::move(resized);
}

void WindowSurface::Fill(const RECT& rect, COLORREF color) {
    if (m_fillChild != nullptr && m_fillChild->isVisible() && m_fillChild->geometry() == this->rect()) {
        // Nothing of the window shows under the child that fills it (a frame's client area under its
        // view): no picture is kept. Should the child go, the window is asked to paint again.
        return;
    }
    MatchPixelsToSize();
    QRect area(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    QPainter painter(&m_pixels);
    painter.fillRect(area, QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    painter.end();
    ShowPixels(area);
}

bool WindowSurface::Present(const DWORD* pixels, UINT widthPx, UINT heightPx, UINT pitchBytes) {
    // The presenter's memory as an image, without a copy. X8R8G8B8 leaves the X byte undefined; Qt draws
    // RGB32 as opaque whatever that byte holds, and the screen's pixels have no alpha.
    const QImage frame(reinterpret_cast<const uchar*>(pixels), static_cast<int>(widthPx),
                       static_cast<int>(heightPx), static_cast<qsizetype>(pitchBytes), QImage::Format_RGB32);
    if (m_paintEventPainter != nullptr && pixels == m_lent.Pixels && widthPx == m_lent.WidthPx &&
        heightPx == m_lent.HeightPx && pitchBytes == m_lent.PitchBytes) {
        // Drawn where the window is shown: on the screen as it is once the paint event ends.
        m_paintEventShowsFrame = true;
        m_pixels = QImage();
        return true;
    }
    if (m_paintEventPainter != nullptr) {
        // Inside the paint event that sent WM_PAINT: drawn at once into the window's backing store, the
        // one copy the frame takes on its way to the screen. It covers the whole client area, so the
        // window's own picture is out of date.
        DrawShown(*m_paintEventPainter, frame);
        m_paintEventShowsFrame = true;
        m_pixels = QImage();
        return true;
    }
    if (m_painting) {
        // A paint from the event loop (for an OpenGL child): the window keeps the frame as its picture.
        MatchPixelsToSize();
        DrawFrame(m_pixels, frame);
        return true;
    }
    // Drawn at once, straight from the presenter's memory into the backing store. The window keeps no
    // copy, so a later paint of any other cause asks the window to paint again, as an uncovered window
    // would.
    m_presenting = &frame;
    repaint();
    m_presenting = nullptr;
    m_pixels = QImage();
    return true;
}

void WindowSurface::DrawFrame(QImage& target, const QImage& frame) {
    if (frame.size() == target.size()) {
        const size_t rowBytes = static_cast<size_t>(frame.width()) * sizeof(QRgb);
        for (int y = 0; y < frame.height(); ++y) {
            std::memcpy(target.scanLine(y), frame.constScanLine(y), rowBytes);
        }
        return;
    }
    // A frame of another size is stretched over the client area, as the platform's presentation does.
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target.rect(), frame);
}

void WindowSurface::DrawShown(QPainter& painter, const QImage& image) {
    ForgetLentPixels();
    qreal ratio = DevicePixelRatioOf(this);
    if (image.size() == DeviceSizeOf(this)) {
        // Device pixel for device pixel: an unscaled copy.
        painter.drawImage(QRectF(0, 0, image.width() / ratio, image.height() / ratio), image,
                          QRectF(image.rect()));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRectF(rect()), image, QRectF(image.rect()));
}

void WindowSurface::ShowPixels(const QRect& deviceArea) {
    if (m_painting) {
        return; // the paint event under way puts them on screen
    }
    qreal ratio = DevicePixelRatioOf(this);
    update(QRect(deviceArea.topLeft() / ratio, deviceArea.size() / ratio).adjusted(-1, -1, 1, 1));
}

void WindowSurface::PaintWindow(const RECT* exposed) {
    m_windowPaintDue = false;
    Host().FlushWindowSystemCalls(); // a pending WM_SIZE goes before the paint
    m_painting = true;
    HostPaintWindow(Handle(), exposed);
    m_painting = false;
    RECT invalid{};
    if (IsAlive() && GetUpdateRect(Handle(), &invalid, FALSE)) {
        // Invalidated again while it painted: one more paint, after this one.
        m_windowPaintDue = true;
        QMetaObject::invokeMethod(
            this, [this] { RequestPaint(); }, Qt::QueuedConnection);
    }
}

void WindowSurface::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (m_presenting != nullptr) {
        DrawShown(painter, *m_presenting);
        return;
    }
    // Under an OpenGL child the widget's pixels are not what is on screen: the child's paints do it.
    bool paintDue = m_windowPaintDue || m_pixels.isNull();
    bool canPaint = m_openGLChildren.empty() && IsAlive();
    m_paintEventShowsFrame = false;
    if (!std::exchange(m_paintAsked, false)) {
        // A paint of Qt's own (shown, uncovered, a widget around it changed): whatever drew where the
        // window is shown, it may not have been the presenter.
        ForgetLentPixels();
    }
    if (paintDue && canPaint && Host().CanCallWindowSystem()) {
        RECT exposed = ToDeviceRect(event->rect(), DevicePixelRatioOf(this));
        if (FindLendablePixels(*event, painter, &m_lent)) {
            if (qAlpha(m_lent.Pixels[0]) != 0xFF) {
                // A presenter leaves every pixel opaque: the store is new, or was cleared for this paint.
                ForgetLentPixels();
            }
            m_lent.Version = m_lentVersion;
        } else {
            ForgetLentPixels();
        }
        m_paintEventPainter = &painter;
        PaintWindow(&exposed);
        m_paintEventPainter = nullptr;
        m_lent = WINDOWPIXELS{};
    } else if (paintDue && canPaint) {
        // Inside a window-system call: the window paints once that is over.
        m_windowPaintDue = true;
        QMetaObject::invokeMethod(
            this, [this] { RequestPaint(); }, Qt::QueuedConnection);
    }
    if (m_paintEventShowsFrame) {
        return; // presented while the window painted, and drawn then
    }
    if (m_pixels.isNull()) {
        ForgetLentPixels();
        painter.fillRect(event->rect(), QColor(Qt::black));
        return;
    }
    MatchPixelsToSize();
    DrawShown(painter, m_pixels);
}

bool WindowSurface::LendPixels(WINDOWPIXELS* pixels) {
    if (m_lent.Pixels == nullptr) {
        return false;
    }
    *pixels = m_lent;
    return true;
}

// The lent memory is the window's part of the backing store: it holds the presenter's frame until
// something else is drawn there, which changes the version (a null picture: nothing of the window's own),
// or a widget comes over the window and paints its part of the store without a paint of the window's.
bool WindowSurface::ReadLent(UINT_PTR version, DWORD* pixels, UINT widthPx, UINT heightPx, UINT pitchBytes) {
    if (m_lent.Pixels != nullptr || version != m_lentVersion || !m_pixels.isNull() ||
        !(QRegion(rect()) - visibleRegion()).isEmpty()) {
        return false;
    }
    const QImage shown = ShownImage();
    if (shown.width() != static_cast<int>(widthPx) || shown.height() != static_cast<int>(heightPx) ||
        (shown.format() != QImage::Format_RGB32 && shown.format() != QImage::Format_ARGB32_Premultiplied)) {
        return false;
    }
    auto* row = reinterpret_cast<uchar*>(pixels);
    for (int y = 0; y < shown.height(); ++y, row += pitchBytes) {
        std::memcpy(row, shown.constScanLine(y), static_cast<size_t>(widthPx) * sizeof(QRgb));
    }
    return true;
}

bool WindowSurface::ReadShown(DWORD* pixels, UINT widthPx, UINT heightPx, UINT pitchBytes) {
    QImage shown = ShownImage();
    if (shown.isNull()) {
        return false;
    }
    const QSize size(static_cast<int>(widthPx), static_cast<int>(heightPx));
    // RGB32 holds 0xFFRRGGBB, the window system's own pixels.
    shown = shown.convertToFormat(QImage::Format_RGB32);
    if (shown.size() != size) {
        shown = shown.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    auto* row = reinterpret_cast<uchar*>(pixels);
    for (int y = 0; y < size.height(); ++y, row += pitchBytes) {
        std::memcpy(row, shown.constScanLine(y), static_cast<size_t>(widthPx) * sizeof(QRgb));
    }
    return true;
}

QImage WindowSurface::ShownImage() const {
    for (const OpenGLChild& child : m_openGLChildren) {
        if (child.window != nullptr && child.window->screen() != nullptr) {
            return child.window->screen()->grabWindow(child.window->winId()).toImage();
        }
    }
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    QBackingStore* store = backingStore();
    QPaintDevice* device = store != nullptr ? store->paintDevice() : nullptr;
    if (device != nullptr && device->devType() == QInternal::Image) {
        const auto* image = static_cast<const QImage*>(device);
        const qreal ratio = image->devicePixelRatio();
        const QRect area(ToDevicePixels(origin.x(), ratio), ToDevicePixels(origin.y(), ratio),
                         ToDevicePixels(width(), ratio), ToDevicePixels(height(), ratio));
        if (image->rect().contains(area)) {
            return image->copy(area);
        }
    }
    QScreen* shownOn = screen();
    return shownOn != nullptr
               ? shownOn->grabWindow(window()->winId(), origin.x(), origin.y(), width(), height()).toImage()
               : QImage();
}

bool WindowSurface::FindLendablePixels(const QPaintEvent& event, QPainter& painter,
                                       WINDOWPIXELS* pixels) const {
    const QRegion whole(rect());
    if (!m_openGLChildren.empty() || !(whole - event.region()).isEmpty() ||
        !(whole - visibleRegion()).isEmpty()) {
        return false;
    }
    QBackingStore* store = backingStore();
    QPaintDevice* device = store != nullptr ? store->paintDevice() : nullptr;
    if (device == nullptr || device->devType() != QInternal::Image || painter.paintEngine() == nullptr ||
        painter.paintEngine()->paintDevice() != device) {
        return false;
    }
    auto* image = static_cast<QImage*>(device);
    const qreal ratio = DevicePixelRatioOf(this);
    // Opaque pixels of 0xFFRRGGBB are the same in both formats.
    const bool opaqueFormat =
        image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied;
    if (!opaqueFormat || image->devicePixelRatio() != ratio || ratio != std::floor(ratio)) {
        return false;
    }
    const QPoint origin = mapTo(window(), QPoint(0, 0)) * static_cast<int>(ratio);
    const QSize size = DeviceSizeOf(this);
    if (size.isEmpty() || !image->rect().contains(QRect(origin, size))) {
        return false;
    }
    // The store's own memory, without the detach that bits() could make: the presenter's pixels must land
    // in the image that is put on the screen.
    auto* first = const_cast<uchar*>(image->constBits()) +
                  static_cast<qsizetype>(origin.y()) * image->bytesPerLine() +
                  static_cast<qsizetype>(origin.x()) * static_cast<qsizetype>(sizeof(QRgb));
    pixels->Pixels = reinterpret_cast<DWORD*>(first);
    pixels->WidthPx = static_cast<UINT>(size.width());
    pixels->HeightPx = static_cast<UINT>(size.height());
    pixels->PitchBytes = static_cast<UINT>(image->bytesPerLine());
    return true;
}

void WindowSurface::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    ForgetLentPixels();
}

void WindowSurface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ForgetLentPixels();
    if (m_fillChild != nullptr) {
        m_fillChild->setGeometry(rect());
    }
    for (const OpenGLChild& child : m_openGLChildren) {
        if (child.container != nullptr) {
            child.container->setGeometry(rect());
        }
    }
    // A native child that changes size is exposed all over (the X server forgets its picture): it
    // asks for the paint then.
    m_windowPaintDue = true;
    ReportSize();
}

void WindowSurface::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ForgetLentPixels();
    m_windowPaintDue = true;
}

void WindowSurface::ReportSize() {
    if (m_sizeReports == SizeReports::Silent || !IsAlive()) {
        return;
    }
    QSize size = DeviceSizeOf(this);
    HWND hWnd = Handle();
    Host().CallWindowSystem([hWnd, size] { HostSetClientSize(hWnd, size.width(), size.height()); });
}
