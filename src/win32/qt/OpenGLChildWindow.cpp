#include "win32/qt/OpenGLChildWindow.h"

#include "win32/qt/WindowSurface.h"

#include <QOpenGLContext>

OpenGLChildWindow::OpenGLChildWindow(WindowSurface& view, const QSurfaceFormat& format) : m_view(&view) {
    setSurfaceType(QSurface::OpenGLSurface);
    setFormat(format);
    setFlags(flags() | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
}

OpenGLChildWindow::~OpenGLChildWindow() {
    // A context must not stay current on a native window that no longer exists.
    if (QOpenGLContext* current = QOpenGLContext::currentContext();
        current != nullptr && current->surface() == this) {
        current->doneCurrent();
    }
}

void OpenGLChildWindow::exposeEvent(QExposeEvent* /*event*/) {
    if (isExposed() && m_view != nullptr) {
        m_view->OpenGLChildExposed();
    }
}
