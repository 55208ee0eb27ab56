// The limits every device type of this graphics layer checks its calls against and reports in its
// capabilities, so that a program sees the same rules on each.
#pragma once

#include "d3d/d3d8.h"
#include "win32/windef.h"

namespace felvaro::device {

inline constexpr UINT MaxPrimitiveCount = 0x00FFFFFF; // primitives in one draw
inline constexpr UINT MaxVertexIndex = 0x00FFFFFF;
inline constexpr UINT MaxStreamStride = 255; // bytes between vertices of a stream
inline constexpr UINT MaxActiveLights = 8;   // lights enabled at once
inline constexpr UINT MaxTargetSize = 8192;  // pixels on either side of a back buffer
inline constexpr UINT MaxTextureStages = 8;  // texture stages and samplers a program may address
inline constexpr UINT MaxTextureSize = 4096; // texels on either side of a texture, unless a device says less

inline bool IsKnownPool(D3DPOOL pool) {
    switch (pool) {
    case D3DPOOL_DEFAULT:
    case D3DPOOL_MANAGED:
    case D3DPOOL_SYSTEMMEM:
        return true;
    default:
        return false;
    }
}

// The desktop formats a device opens windowed on, and so the back-buffer formats a windowed device takes.
// Whatever the format, the devices draw at 32 bits a pixel and present X8R8G8B8 frames; the window system
// converts them to the screen's depth, as a desktop compositor would.
inline bool IsDisplayFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
        return true;
    default:
        return false;
    }
}

} // namespace felvaro::device
