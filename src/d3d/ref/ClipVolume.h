// The outcodes that place a vertex in clip space against the view volume and the guard band.
#pragma once

#include "d3d/device/GuardBand.h"
#include "d3d/device/VectorMath.h"
#include "win32/windef.h"

namespace felvaro::ref {

using namespace felvaro::device;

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

DWORD ComputeOutcode(const Float4& clipPos, const GuardBand& guardBand);

} // namespace felvaro::ref
