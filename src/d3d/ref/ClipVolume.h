// The view volume and the guard band in clip space, and the outcodes that place a vertex against them.
#pragma once

#include "d3d/DeviceLimits.h"
#include "d3d/ref/RefMath.h"
#include "win32/windef.h"

namespace felvaro::ref {

// Window coordinates that the rasterizer takes without clipping (its fixed-point range); also reported as
// the device's guard band. Back buffers are at most MaxTargetSize pixels on a side, so the guard band
// always contains the viewport.
inline constexpr float GuardBandMinPx = -16384.0f;
inline constexpr float GuardBandMaxPx = 16384.0f;

// Vertices closer to the eye plane than this (w <= MinClipW) are clipped away: the divide by w needs w > 0.
inline constexpr float MinClipW = 1e-6f;

// Outcode bits.
// Outside the view volume -w <= x, y <= w, 0 <= z <= w; a triangle whose three vertices share one of
// these bits is invisible.
inline constexpr DWORD OutcodeLeft = 0x001;
inline constexpr DWORD OutcodeRight = 0x002;
inline constexpr DWORD OutcodeBottom = 0x004;
inline constexpr DWORD OutcodeTop = 0x008;
inline constexpr DWORD OutcodeNear = 0x010;
inline constexpr DWORD OutcodeFar = 0x020;
inline constexpr DWORD OutcodeBehindEye = 0x040;
// Beyond the guard band: these (with near, far and behind-eye) need real clipping.
inline constexpr DWORD OutcodeGuardLeft = 0x080;
inline constexpr DWORD OutcodeGuardRight = 0x100;
inline constexpr DWORD OutcodeGuardBottom = 0x200;
inline constexpr DWORD OutcodeGuardTop = 0x400;
// NaN or infinity in the position: the vertex is never drawn.
inline constexpr DWORD OutcodeNotFinite = 0x800;

inline constexpr DWORD OutcodeRejectMask =
    OutcodeLeft | OutcodeRight | OutcodeBottom | OutcodeTop | OutcodeNear | OutcodeFar | OutcodeBehindEye;
inline constexpr DWORD OutcodeClipMask = OutcodeNear | OutcodeFar | OutcodeBehindEye | OutcodeGuardLeft |
                                         OutcodeGuardRight | OutcodeGuardBottom | OutcodeGuardTop;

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

DWORD ComputeOutcode(const Float4& clipPos, const GuardBand& guardBand);

} // namespace felvaro::ref
