// The guard band of a draw: the window area a rasteriser takes without clipping, in clip-space units.
#pragma once

#include "d3d/device/DeviceLimits.h"

namespace felvaro::device {

// Window coordinates that the rasterizer takes without clipping (its fixed-point range); also reported as
// the device's guard band. Back buffers are at most MaxTargetSize pixels on a side, so the guard band
// always contains the viewport.
inline constexpr float GuardBandMinPx = -16384.0f;
inline constexpr float GuardBandMaxPx = 16384.0f;

// The guard band as multiples of w: a vertex is inside when Left*w <= x <= Right*w and
// Bottom*w <= y <= Top*w.
struct GuardBand {
    float Left = -1.0f;
    float Right = 1.0f;
    float Bottom = -1.0f;
    float Top = 1.0f;
};

// The guard band of a viewport (x, y, width, height in pixels).
GuardBand MakeGuardBand(float viewportX, float viewportY, float viewportWidth, float viewportHeight);

} // namespace felvaro::device
