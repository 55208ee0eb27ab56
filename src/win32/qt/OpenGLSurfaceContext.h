// The OpenGL context of one surface of the Qt host: OpenGL 3.3 core or later, no depth or stencil in the
// surface's own framebuffer (the graphics layer renders into a framebuffer object of its own and copies
// it there), buffer swaps that never wait for the screen's refresh, and reset notification where the
// driver has it.
#pragma once

#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <memory>

class OpenGLSurfaceContext {
public:
    // The format of the context and of the surfaces it is made current on.
    static QSurfaceFormat RequestedFormat();
    // Null when Qt has no OpenGL or the driver gives no desktop OpenGL 3.3 core context.
    static std::unique_ptr<OpenGLSurfaceContext> Create();

    OpenGLSurfaceContext(const OpenGLSurfaceContext&) = delete;
    OpenGLSurfaceContext& operator=(const OpenGLSurfaceContext&) = delete;

    QOpenGLContext& Context() { return *m_context; }
    // Makes the context current on the surface once, leaving current what was current before, to learn
    // how the driver made it. FALSE when it cannot be current there: the context is of no use for it.
    bool Probe(QSurface& surface);
    // TRUE when the driver made the context with reset notification (its reset notification strategy is
    // to lose the context on a reset).
    bool ReportsResets() const { return m_reportsResets; }
    // TRUE once the context was reset. The driver is asked while the context is current; otherwise what
    // is known answers (Qt finds a reset when it fails to make the context current).
    bool IsLost();

private:
    using ResetStatusFunction = GLenum(QOPENGLF_APIENTRYP)();

    explicit OpenGLSurfaceContext(std::unique_ptr<QOpenGLContext> context);

    std::unique_ptr<QOpenGLContext> m_context;
    bool m_reportsResets = false;
    ResetStatusFunction m_resetStatus = nullptr;
    bool m_lost = false;
};
