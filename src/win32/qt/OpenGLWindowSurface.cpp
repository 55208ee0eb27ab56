/*
 * Gives a view an OpenGL surface by pairing a context with a native child window. Create makes and
 * probes both before the object exists, so the methods use m_context without a null check. The
 * view and the child are held as QPointers because either may go first. A frame runs from
 * MakeCurrent through drawing into GetFramebuffer, sized by GetFramebufferSize, to Present.
 */
#include "win32/qt/OpenGLWindowSurface.h"

#include "win32/qt/DevicePixels.h"
#include "win32/qt/OpenGLChildWindow.h"
#include "win32/qt/OpenGLSurfaceContext.h"
#include "win32/qt/WindowSurface.h"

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

BOOL OpenGLWindowSurface::MakeCurrent() {
    if (!IsWindowAlive()) {
        return FALSE;
    }
    MatchWindowToView();
    return m_context->Context().makeCurrent(m_window) ? TRUE : FALSE;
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
    // FALSE means the frame could not be shown; an unexposed window still counts as success.
    if (!IsWindowAlive() || !m_context->Context().isValid()) {
        return FALSE;
    }
    if (!m_window->isExposed()) {
        return TRUE; // nothing of the window is on screen
    }
    QOpenGLContext& context = m_context->Context();
    // Being current is not enough: the context may be current on another surface.
    if ((QOpenGLContext::currentContext() != &context || context.surface() != m_window) &&
        !context.makeCurrent(m_window)) {
        return FALSE;
    }
    context.swapBuffers(m_window);
    return TRUE;
}

// A new reset may go unnoticed unless the context is current; once found, the loss stays.
BOOL OpenGLWindowSurface::IsContextLost() {
    return m_context->IsLost() ? TRUE : FALSE;
}
