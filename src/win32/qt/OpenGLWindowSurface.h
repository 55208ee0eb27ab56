// The OpenGL surface of a view on the Qt host: a native child window kept over the view's widget, with
// a context of its own; Present swaps the child's buffers. Deleting the surface takes the child away, and
// the view's widget shows presented frames again.
#pragma once

#include "win32/qt/OpenGLChildWindow.h"
#include "win32/surface.h"

#include <QPointer>

#include <memory>

class OpenGLSurfaceContext;
class WindowSurface;

class OpenGLWindowSurface : public OpenGLSurface {
public:
    // Null when no OpenGL context can be had for the view (the view is left as it was).
    static OpenGLWindowSurface* Create(WindowSurface& view);
    ~OpenGLWindowSurface() override;

    BOOL MakeCurrent() override;
    UINT GetFramebuffer() override;
    SIZE GetFramebufferSize() override;
    BOOL Present() override;
    BOOL PresentFramebuffer(UINT framebuffer, const RECT& source) override;
    BOOL IsContextLost() override;

    bool ReportsResets() const;
    // The child window; null once it went with its view.
    OpenGLChildWindow* Window() const { return m_window; }

private:
    OpenGLWindowSurface(WindowSurface& view, OpenGLChildWindow& window,
                        std::unique_ptr<OpenGLSurfaceContext> context);
    // The view's window still exists in the window system and the child window with it.
    bool IsWindowAlive() const;
    void MatchWindowToView();
    // The context current on the child window, made so only when it is not; FALSE when it cannot be.
    bool EnsureCurrent();

    QPointer<WindowSurface> m_view;
    QPointer<OpenGLChildWindow> m_window;
    std::unique_ptr<OpenGLSurfaceContext> m_context;
};
