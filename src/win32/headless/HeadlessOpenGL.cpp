#include "win32/headless/HeadlessOpenGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <algorithm>
#include <vector>

namespace {

// The process's one EGL display of the surfaceless platform (no window system, no screen); kept for
// the life of the process, as contexts of several hosts may share it. EGL_NO_DISPLAY when Mesa's
// surfaceless platform is not there.
EGLDisplay SurfacelessDisplay() {
    // The static's initializer runs once, so a failure is remembered too: after EGL_NO_DISPLAY,
    // later calls do not try again.
    static const EGLDisplay display = [] {
        EGLDisplay opened =
            eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        // eglBindAPI is needed because EGL creates OpenGL ES contexts by default, while the core
        // profile attributes below belong to desktop OpenGL.
        if (opened == EGL_NO_DISPLAY || !eglInitialize(opened, nullptr, nullptr) ||
            !eglBindAPI(EGL_OPENGL_API)) {
            return EGL_NO_DISPLAY;
        }
        return opened;
    }();
    return display;
}

// The context made current last on this thread. Every eglMakeCurrent of the program is in this file, so
// this stands for eglGetCurrentContext, which (through the dispatch library) asks the kernel for the
// process id at every call: too dear for a question asked before every draw.
thread_local EGLContext t_currentContext = EGL_NO_CONTEXT;

// Makes the context current on this thread (EGL_NO_CONTEXT: none); on failure what was current stays so.
bool MakeContextCurrent(EGLDisplay display, EGLContext context) {
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        return false;
    }
    t_currentContext = context;
    return true;
}

// A 3.3 core context, with reset notification where the driver offers it.
EGLContext CreateContext(EGLDisplay display, bool* robust) {
    // With EGL_LOSE_CONTEXT_ON_RESET the driver reports a reset through glGetGraphicsResetStatus,
    // which IsContextLost polls only if this first attempt succeeded.
    const EGLint robustAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                       3,
                                       EGL_CONTEXT_MINOR_VERSION,
                                       3,
                                       EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                       EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                       EGL_CONTEXT_OPENGL_ROBUST_ACCESS,
                                       EGL_TRUE,
                                       EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY,
                                       EGL_LOSE_CONTEXT_ON_RESET,
                                       EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, robustAttributes);
    *robust = context != EGL_NO_CONTEXT;
    // A driver may refuse the whole request because of the robustness attributes alone, so a plain
    // 3.3 core context is tried before giving up. *robust stays false then, even if this second
    // attempt succeeds.
    if (context == EGL_NO_CONTEXT) {
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     3,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
        context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    }
    return context;
}

} // namespace

class HeadlessOpenGLSurface final : public OpenGLSurface {
public:
    HeadlessOpenGLSurface(HeadlessOpenGL* owner, HWND hWnd, EGLDisplay display, EGLContext context,
                          bool robust)
        : m_owner(owner), m_hWnd(hWnd), m_display(display), m_context(context), m_robust(robust) {}

    ~HeadlessOpenGLSurface() override {
        if (m_owner != nullptr) {
            m_owner->Forget(this);
        }
        if (MakeContextCurrent(m_display, m_context)) {
            glDeleteFramebuffers(1, &m_framebuffer);
            glDeleteRenderbuffers(1, &m_colorBuffer);
        }
        MakeContextCurrent(m_display, EGL_NO_CONTEXT);
        eglDestroyContext(m_display, m_context);
    }

    void Orphan() { m_owner = nullptr; }
    void Lose() { m_lost = true; }

    // Cheap when the context is current already: the graphics layer asks before every call it makes.
    BOOL MakeCurrent() override {
        if (m_hWnd != nullptr && !IsWindow(m_hWnd)) {
            return FALSE;
        }
        if (t_currentContext == m_context) {
            return TRUE;
        }
        return MakeContextCurrent(m_display, m_context) ? TRUE : FALSE;
    }

    UINT GetFramebuffer() override {
        // May create or reallocate the framebuffer and leaves it bound when it does, so ask before
        // drawing the frame, not halfway through.
        MatchClientSize();
        return m_framebuffer;
    }

    SIZE GetFramebufferSize() override {
        MatchClientSize();
        return m_size;
    }

    // The framebuffer holds its bottom row first: each row is read to its place in the frame, top row
    // first. Only plain OpenGL callers present this way; the graphics layer uses PresentFramebuffer.
    BOOL Present() override {
        if (m_hWnd == nullptr) {
            return TRUE;
        }
        if (!IsWindow(m_hWnd) || m_lost || m_framebuffer == 0) {
            return FALSE;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
        PrepareFrame();
        for (LONG row = 0; row < m_size.cy; ++row) {
            ReadRows(0, m_size.cy - 1 - row, 1,
                     &m_frame[static_cast<size_t>(row) * static_cast<size_t>(m_size.cx)]);
        }
        return ShowFrame();
    }

    // A source of the window's size is read straight into the frame; another size is first stretched
    // over the window's framebuffer (nearest pixel), which then holds the frame top row first as well.
    BOOL PresentFramebuffer(UINT framebuffer, const RECT& source) override {
        if (m_hWnd == nullptr) {
            return TRUE;
        }
        if (!IsWindow(m_hWnd) || m_lost) {
            return FALSE;
        }
        MatchClientSize();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        LONG left = source.left;
        LONG top = source.top;
        if (source.right - source.left != m_size.cx || source.bottom - source.top != m_size.cy) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
            glBlitFramebuffer(source.left, source.top, source.right, source.bottom, 0, 0, m_size.cx,
                              m_size.cy, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
            left = top = 0;
        }
        PrepareFrame();
        ReadRows(left, top, m_size.cy, m_frame.data());
        return ShowFrame();
    }

    BOOL IsContextLost() override {
        // A simulated loss is permanent and is answered without asking the driver. Without reset
        // notification, it is the only loss that can be reported.
        if (m_lost) {
            return TRUE;
        }
        return m_robust && glGetGraphicsResetStatus() != GL_NO_ERROR ? TRUE : FALSE;
    }

private:
    void PrepareFrame() {
        m_frame.resize(static_cast<size_t>(m_size.cx) * static_cast<size_t>(m_size.cy));
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
    }

    // Rows [y, y + count) of the bound read framebuffer, from x on, the window's width each, as X8R8G8B8.
    void ReadRows(LONG x, LONG y, LONG count, DWORD* out) {
        glReadPixels(x, y, m_size.cx, count, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out);
    }

    BOOL ShowFrame() {
        return PresentToWindow(m_hWnd, m_frame.data(), static_cast<UINT>(m_size.cx),
                               static_cast<UINT>(m_size.cy),
                               static_cast<UINT>(m_size.cx) * static_cast<UINT>(sizeof(DWORD)));
    }

    // The framebuffer object follows the client size (at least one pixel); its old contents go.
    void MatchClientSize() {
        // Without a window, or with an empty client area, the size stays 1 by 1, so the
        // renderbuffer always has storage to attach.
        SIZE wanted{1, 1};
        RECT client{};
        if (m_hWnd != nullptr && GetClientRect(m_hWnd, &client)) {
            wanted = {std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1)};
        }
        // An unchanged size must return early: allocating storage again would throw away what has
        // been drawn.
        if (m_framebuffer != 0 && wanted.cx == m_size.cx && wanted.cy == m_size.cy) {
            return;
        }
        if (m_framebuffer == 0) {
            glGenFramebuffers(1, &m_framebuffer);
            glGenRenderbuffers(1, &m_colorBuffer);
        }
        // The same two names are kept across resizes; only the storage behind the renderbuffer is
        // replaced, so a framebuffer name handed out earlier stays valid.
        glBindRenderbuffer(GL_RENDERBUFFER, m_colorBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, wanted.cx, wanted.cy);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colorBuffer);
        m_size = wanted;
    }

    HeadlessOpenGL* m_owner;
    HWND m_hWnd;
    EGLDisplay m_display;
    EGLContext m_context;
    bool m_robust;
    bool m_lost = false;
    GLuint m_framebuffer = 0;
    GLuint m_colorBuffer = 0;
    SIZE m_size{0, 0};
    std::vector<DWORD> m_frame;
};

// Surfaces may outlive this object. Clearing their back pointer keeps their destructors from
// calling Forget on an owner that is gone.
HeadlessOpenGL::~HeadlessOpenGL() {
    for (HeadlessOpenGLSurface* surface : m_surfaces) {
        surface->Orphan();
    }
}

OpenGLSurface* HeadlessOpenGL::CreateSurface(HWND hWnd) {
    const EGLDisplay display = m_available ? SurfacelessDisplay() : EGL_NO_DISPLAY;
    if (display == EGL_NO_DISPLAY) {
        return nullptr;
    }
    bool robust = false;
    const EGLContext context = CreateContext(display, &robust);
    if (context == EGL_NO_CONTEXT) {
        return nullptr;
    }
    auto* surface = new HeadlessOpenGLSurface(this, hWnd, display, context, robust);
    // The list holds plain pointers; the surface's destructor removes its own entry through
    // Forget.
    m_surfaces.push_back(surface);
    return surface;
}

// Marks only the surfaces alive now. One created afterwards starts unlost, so recovery by making a
// new context can be tested.
void HeadlessOpenGL::LoseContexts() {
    for (HeadlessOpenGLSurface* surface : m_surfaces) {
        surface->Lose();
    }
}

void HeadlessOpenGL::Forget(HeadlessOpenGLSurface* surface) {
    m_surfaces.erase(std::remove(m_surfaces.begin(), m_surfaces.end(), surface), m_surfaces.end());
}
