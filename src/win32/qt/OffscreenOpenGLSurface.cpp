/*
 * Pairs an OpenGL context with a QOffscreenSurface so that GL calls can be made without a window.
 * Create either hands out a probed, working pair or nothing; the other methods forward to the
 * context.
 */
#include "win32/qt/OffscreenOpenGLSurface.h"

#include "win32/qt/OpenGLSurfaceContext.h"

#include <QOffscreenSurface>

OffscreenOpenGLSurface* OffscreenOpenGLSurface::Create() {
    std::unique_ptr<OpenGLSurfaceContext> context = OpenGLSurfaceContext::Create();
    if (context == nullptr) {
        return nullptr;
    }
    auto surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(OpenGLSurfaceContext::RequestedFormat());
    // Qt requires create() to be called on the GUI thread, because some platforms back the surface
    // with a hidden window.
    surface->create();
    if (!surface->isValid() || !context->Probe(*surface)) {
        return nullptr;
    }
    // Ownership passes to the caller as a raw pointer.
    return new OffscreenOpenGLSurface(std::move(surface), std::move(context));
}

OffscreenOpenGLSurface::OffscreenOpenGLSurface(std::unique_ptr<QOffscreenSurface> surface,
                                               std::unique_ptr<OpenGLSurfaceContext> context)
    : m_surface(std::move(surface)), m_context(std::move(context)) {}

OffscreenOpenGLSurface::~OffscreenOpenGLSurface() = default;

BOOL OffscreenOpenGLSurface::MakeCurrent() {
    return m_context->Context().makeCurrent(m_surface.get()) ? TRUE : FALSE;
}

UINT OffscreenOpenGLSurface::GetFramebuffer() {
    return m_context->Context().defaultFramebufferObject();
}

BOOL OffscreenOpenGLSurface::IsContextLost() {
    return m_context->IsLost() ? TRUE : FALSE;
}
