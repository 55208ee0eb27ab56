#include "win32/qt/OpenGLWindowSurface.h"

#include "win32/qt/DevicePixels.h"
#include "win32/qt/OpenGLChildWindow.h"
#include "win32/qt/OpenGLSurfaceContext.h"
#include "win32/qt/WindowSurface.h"

#include <QOpenGLExtraFunctions>

OpenGLWindowSurface* OpenGLWindowSurface::Create(WindowSurface& view) {
    // The context first: without OpenGL no child window is made at all.
    std::unique_ptr<OpenGLSurfaceContext> context = OpenGLSurfaceContext::Create();
    if (context == nullptr) {
        return nullptr;
    }
    OpenGLChildWindow* window = view.AddOpenGLChild(OpenGLSurfaceContext::RequestedFormat());
    // Probe needs a window that exists natively, so the handle is tested first.
    if (window->handle() == nullptr || !context->Probe(*window)) {
        view.RemoveOpenGLChild(window);
        return nullptr;
    }
    return new OpenGLWindowSurface(view, *window, std::move(context));
}

OpenGLWindowSurface::OpenGLWindowSurface(WindowSurface& view, OpenGLChildWindow& window,
                                         std::unique_ptr<OpenGLSurfaceContext> context)
    : m_view(&view), m_window(&window), m_context(std::move(context)) {}

OpenGLWindowSurface::~OpenGLWindowSurface() {
    m_context.reset(); // no longer current anywhere when its window goes
    if (m_view != nullptr && m_window != nullptr) {
        m_view->RemoveOpenGLChild(m_window);
    }
}

bool OpenGLWindowSurface::IsWindowAlive() const {
    return m_view != nullptr && m_view->IsAlive() && m_window != nullptr && m_window->handle() != nullptr;
}

bool OpenGLWindowSurface::ReportsResets() const {
    return m_context->ReportsResets();
}

void OpenGLWindowSurface::MatchWindowToView() {
    // The container keeps the child the size of a shown view; a hidden one hears of no sizes.
    if (m_view != nullptr && m_window != nullptr && m_window->size() != m_view->size()) {
        m_window->resize(m_view->size());
    }
}

bool OpenGLWindowSurface::EnsureCurrent() {
    QOpenGLContext& context = m_context->Context();
    return (QOpenGLContext::currentContext() == &context && context.surface() == m_window) ||
           context.makeCurrent(m_window);
}

BOOL OpenGLWindowSurface::MakeCurrent() {
    if (!IsWindowAlive()) {
        return FALSE;
    }
    MatchWindowToView();
    return EnsureCurrent() ? TRUE : FALSE;
}

// Qt answers for the surface the context is current on, so MakeCurrent comes first.
UINT OpenGLWindowSurface::GetFramebuffer() {
    return m_context->Context().defaultFramebufferObject();
}

SIZE OpenGLWindowSurface::GetFramebufferSize() {
    if (m_window == nullptr) {
        return SIZE{0, 0};
    }
    MatchWindowToView();
    // Qt sizes are logical: 400 by 300 at ratio 2 gives 800 by 600 pixels.
    qreal ratio = m_window->devicePixelRatio();
    return SIZE{ToDevicePixels(m_window->width(), ratio), ToDevicePixels(m_window->height(), ratio)};
}

BOOL OpenGLWindowSurface::Present() {
    if (!IsWindowAlive() || !m_context->Context().isValid()) {
        return FALSE;
    }
    if (!m_window->isExposed()) {
        return TRUE; // nothing of the window is on screen
    }
    if (!EnsureCurrent()) {
        return FALSE;
    }
    m_context->Context().swapBuffers(m_window);
    return TRUE;
}

// The source holds its top row first and the window's framebuffer its bottom row first: the one blit
// turns it over, and stretches it over the window when the sizes differ; Present then says whether it
// could be shown. Nothing here waits for the driver.
BOOL OpenGLWindowSurface::PresentFramebuffer(UINT framebuffer, const RECT& source) {
    if (IsWindowAlive() && m_context->Context().isValid() && m_window->isExposed() && EnsureCurrent()) {
        const SIZE size = GetFramebufferSize();
        QOpenGLExtraFunctions* gl = m_context->Context().extraFunctions();
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GetFramebuffer());
        gl->glBlitFramebuffer(source.left, source.top, source.right, source.bottom, 0, size.cy, size.cx, 0,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    return Present();
}

// A new reset may go unnoticed unless the context is current; once found, the loss stays.
BOOL OpenGLWindowSurface::IsContextLost() {
    return m_context->IsLost() ? TRUE : FALSE;
}
