#include "d3d/gl/GlDriver.h"

#include "d3d/device/DeviceCaps.h"
#include "d3d/device/DeviceFaults.h"
#include "d3d/device/DeviceLimits.h"
#include "win32/windows.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string_view>

namespace felvaro::gl {

namespace {

std::string GlString(GLenum name) {
    // glGetString returns null on an error, and building a std::string from null is undefined, so
    // null becomes an empty string.
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? text : "";
}

// A framebuffer of a colour and a 16-bit depth renderbuffer, complete or not.
bool CanDrawWithDepth16() {
    GLuint framebuffer = 0;
    GLuint buffers[2] = {};
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(2, buffers);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    // Completeness is judged from the attachments and their formats, so 4 by 4 pixels are enough
    // for the test.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 4, 4);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(2, buffers);
    glDeleteFramebuffers(1, &framebuffer);
    return complete;
}

bool HasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint index = 0; index < count; ++index) {
        const auto* extension =
            reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(index)));
        if (extension != nullptr && std::string_view(extension) == name) {
            return true;
        }
    }
    return false;
}

GLint Integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

} // namespace

DriverTextureLimits ReadTextureLimits() {
    DriverTextureLimits limits;
    limits.MaxSize = static_cast<UINT>(std::max(Integer(GL_MAX_TEXTURE_SIZE), 0));
    limits.Units = static_cast<UINT>(std::max(Integer(GL_MAX_TEXTURE_IMAGE_UNITS), 0));
    const GLint version = Integer(GL_MAJOR_VERSION) * 10 + Integer(GL_MINOR_VERSION);
    limits.MirrorClampToEdge = version >= 44 || HasExtension("GL_ARB_texture_mirror_clamp_to_edge") ||
                               HasExtension("GL_EXT_texture_mirror_clamp");
    return limits;
}

bool MayHaveGraphicsHardware() {
    if (const GRAPHICSDEVICENODEPROC standIn = FaultReplacement(DeviceFaults::GraphicsDeviceNode)) {
        return standIn();
    }
    static const bool present = [] {
        std::error_code error;
        for (const char* node : {"/dev/dri", "/dev/nvidiactl", "/dev/nvidia0"}) {
            if (std::filesystem::exists(node, error)) {
                return true;
            }
        }
        return false;
    }();
    return present;
}

bool IsSoftwareRenderer(const std::string& renderer) {
    std::string lower = renderer;
    // The names searched for are in lower case, so the copy is lowered first: "llvmpipe (LLVM, 256
    // bits)" matches "llvmpipe".
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (lower.find(name) != std::string::npos) {
            return true;
        }
    }
    return false;
}

DriverInfo ProbeDriver() {
    DriverInfo info;
    std::unique_ptr<OpenGLSurface> surface(CreateOpenGLSurface(nullptr));
    if (surface == nullptr) {
        info.Renderer = "no OpenGL 3.3 core context";
        return info;
    }
    if (!surface->MakeCurrent()) {
        info.Renderer = "the OpenGL context cannot be made current";
        return info;
    }
    info.Renderer = GlString(GL_RENDERER);
    GLint major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    GLint minor = 0;
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    info.Depth16 = CanDrawWithDepth16();
    info.Textures = ReadTextureLimits();
    info.Software = IsSoftwareRenderer(info.Renderer);
    info.Usable = major * 10 + minor >= 33;
    return info;
}

// The pipeline every device computes, here in shaders, drawn by the driver's rasteriser (which clips, so
// it promises no guard band).
//
// Textures: any size up to the driver's (and the layer's) limit, power of two or not; the texels of every
// format decoded to A8R8G8B8; point and linear filters within and across levels; every address mode but
// MIRRORONCE on a driver without GL_MIRROR_CLAMP_TO_EDGE; eight stages with every operation but the
// bump-mapping ones and PREMODULATE, the temporary register, coordinate generation and projection. The
// program takes one sampler a stage, so the stages that sample at once are as many as the driver's units.
void FillGlDeviceCaps(UINT adapter, const DriverTextureLimits& textures, D3DCAPS8* caps) {
    device::FillCommonDeviceCaps(adapter, caps);
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->DevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
    device::FillCommonTextureCaps(caps, device::MaxTextureStages);
    if (!textures.MirrorClampToEdge) {
        caps->TextureAddressCaps &= ~D3DPTADDRESSCAPS_MIRRORONCE;
    }
    caps->MaxTextureWidth = caps->MaxTextureHeight =
        std::min<DWORD>(device::MaxTextureSize, textures.MaxSize);
    caps->MaxSimultaneousTextures = std::min<DWORD>(device::MaxTextureStages, textures.Units);
}

} // namespace felvaro::gl
