// What the system's OpenGL driver offers the hardware device, asked once of a context with no window.
#pragma once

#include "d3d/d3d8.h"

#include <string>

namespace felvaro::gl {

// What the driver offers textures, read from a current context.
struct DriverTextureLimits {
    UINT MaxSize = 0;               // GL_MAX_TEXTURE_SIZE
    UINT Units = 0;                 // GL_MAX_TEXTURE_IMAGE_UNITS of the fragment stage
    bool MirrorClampToEdge = false; // GL_MIRROR_CLAMP_TO_EDGE (4.4, or an extension): D3DTADDRESS_MIRRORONCE
};

DriverTextureLimits ReadTextureLimits();

struct DriverInfo {
    bool Usable = false;   // a 3.3 core context could be made
    bool Software = false; // a rasteriser on the processor behind OpenGL (llvmpipe, softpipe, swrast)
    std::string Renderer;  // GL_RENDERER, or why no context could be made
    bool Depth16 = false;  // 16-bit depth renderbuffers can be attached and drawn to
    DriverTextureLimits Textures;
};

// Makes a context with no window (through the window system's host) and reads what the driver offers.
DriverInfo ProbeDriver();

// FALSE when the machine has no graphics device node (a DRM device under /dev/dri, or NVIDIA's): its
// OpenGL can then only be a software rasteriser, found out without loading a driver (which costs tens
// of megabytes and a context's start-up). A test can answer in the machine's place through the stand-in
// DeviceFaults::GraphicsDeviceNode.
bool MayHaveGraphicsHardware();

// Whether a renderer string names a software rasteriser.
bool IsSoftwareRenderer(const std::string& renderer);

// The capabilities of the hardware device: those of the pipeline it computes, the same on every driver
// that can be had (3.3 core and a 16-bit depth buffer, checked before the device type is offered), but
// for the texture sizes, units and address modes the driver has.
void FillGlDeviceCaps(UINT adapter, const DriverTextureLimits& textures, D3DCAPS8* caps);

} // namespace felvaro::gl
