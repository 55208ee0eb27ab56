#include "win32/qt/OpenGLSurfaceContext.h"

#include <QOpenGLFunctions>

#include <string>
#include <string_view>
#include <vector>

#include <dlfcn.h>
#include <link.h>

namespace {

constexpr std::pair<int, int> RequiredVersion{3, 3};

// glGetGraphicsResetStatus is core from OpenGL 4.5; older drivers have it from an extension.
constexpr const char* ResetStatusNames[] = {"glGetGraphicsResetStatus", "glGetGraphicsResetStatusARB",
                                            "glGetGraphicsResetStatusKHR", "glGetGraphicsResetStatusEXT"};

// Puts back the context (and surface) that was current when it was made.
class CurrentContextKeeper {
public:
    CurrentContextKeeper()
        : m_context(QOpenGLContext::currentContext()),
          m_surface(m_context != nullptr ? m_context->surface() : nullptr) {}
    ~CurrentContextKeeper() {
        if (m_context != nullptr && m_surface != nullptr) {
            m_context->makeCurrent(m_surface);
        } else if (QOpenGLContext* current = QOpenGLContext::currentContext()) {
            current->doneCurrent();
        }
    }
    CurrentContextKeeper(const CurrentContextKeeper&) = delete;
    CurrentContextKeeper& operator=(const CurrentContextKeeper&) = delete;

private:
    QOpenGLContext* m_context;
    QSurface* m_surface;
};

// Mesa loads its driver (a *_dri.so) with the first context and unloads it when Qt closes the display
// at exit, taking along the code that allocated what the driver keeps for the life of the process: a
// leak checker run at exit then reports those blocks as lost, from an unknown module. Kept loaded until
// the process ends, they stay reachable, and a later display connection does not load the driver again.
void KeepOpenGLDriversLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t /*size*/, void* found) {
            std::string_view name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (name.ends_with("_dri.so")) {
                static_cast<std::vector<std::string>*>(found)->emplace_back(name);
            }
            return 0;
        },
        &drivers);
    for (const std::string& driver : drivers) {
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

} // namespace

QSurfaceFormat OpenGLSurfaceContext::RequestedFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(RequiredVersion.first, RequiredVersion.second);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    // Present must not wait for the screen's refresh: the program's timer loop draws every 100 ms.
    format.setSwapInterval(0);
    format.setOption(QSurfaceFormat::ResetNotification);
    return format;
}

std::unique_ptr<OpenGLSurfaceContext> OpenGLSurfaceContext::Create() {
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(RequestedFormat());
    if (!context->create()) {
        // Without reset notification, for drivers that refuse a context with it.
        QSurfaceFormat format = RequestedFormat();
        format.setOption(QSurfaceFormat::ResetNotification, false);
        context = std::make_unique<QOpenGLContext>();
        context->setFormat(format);
        if (!context->create()) {
            return nullptr; // no OpenGL on this platform, or none for this format
        }
    }
    // Qt gives what the driver has when it lacks the version asked for: an older or compatibility one.
    QSurfaceFormat actual = context->format();
    if (context->isOpenGLES() || actual.version() < RequiredVersion ||
        actual.profile() != QSurfaceFormat::CoreProfile) {
        return nullptr;
    }
    KeepOpenGLDriversLoaded();
    return std::unique_ptr<OpenGLSurfaceContext>(new OpenGLSurfaceContext(std::move(context)));
}

OpenGLSurfaceContext::OpenGLSurfaceContext(std::unique_ptr<QOpenGLContext> context)
    : m_context(std::move(context)) {}

bool OpenGLSurfaceContext::Probe(QSurface& surface) {
    CurrentContextKeeper keeper;
    if (!m_context->makeCurrent(&surface)) {
        return false;
    }
    // Whether the context really notifies resets: the driver may have ignored the request.
    GLint strategy = 0;
    m_context->functions()->glGetIntegerv(GL_RESET_NOTIFICATION_STRATEGY, &strategy);
    m_reportsResets = strategy == GL_LOSE_CONTEXT_ON_RESET;
    for (const char* name : ResetStatusNames) {
        if (m_resetStatus == nullptr) {
            m_resetStatus = reinterpret_cast<ResetStatusFunction>(m_context->getProcAddress(name));
        }
    }
    return true;
}

bool OpenGLSurfaceContext::IsLost() {
    if (m_lost || !m_reportsResets) {
        return m_lost;
    }
    if (!m_context->isValid()) {
        m_lost = true; // Qt found the reset when it made the context current
    } else if (QOpenGLContext::currentContext() == m_context.get() && m_resetStatus != nullptr) {
        m_lost = m_resetStatus() != GL_NO_ERROR;
    }
    return m_lost;
}
