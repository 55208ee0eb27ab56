// An OpenGL context of no window on the Qt host, for asking the driver what it can do (its renderer,
// its limits): current on a small offscreen surface, with a 1x1 framebuffer that nothing shows.
#pragma once

#include "win32/surface.h"

#include <memory>

class OpenGLSurfaceContext;
class QOffscreenSurface;

class OffscreenOpenGLSurface : public OpenGLSurface {
public:
    // Null when Qt has no OpenGL or the driver gives no context.
    static OffscreenOpenGLSurface* Create();
    ~OffscreenOpenGLSurface() override;

    BOOL MakeCurrent() override;
    UINT GetFramebuffer() override;
    SIZE GetFramebufferSize() override { return SIZE{1, 1}; }
    BOOL Present() override { return TRUE; }
    BOOL PresentFramebuffer(UINT /*framebuffer*/, const RECT& /*source*/) override { return TRUE; }
    BOOL IsContextLost() override;

private:
    OffscreenOpenGLSurface(std::unique_ptr<QOffscreenSurface> surface,
                           std::unique_ptr<OpenGLSurfaceContext> context);

    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<OpenGLSurfaceContext> m_context; // goes before its surface
};
