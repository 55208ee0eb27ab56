/*
 * Turns the guard band's pixel limits into multiples of w for one viewport, then tests clip-space
 * positions against them and the view volume, one bit for each bound crossed.
 */
#include "d3d/ref/ClipVolume.h"

#include <cmath>

namespace felvaro::ref {

GuardBand MakeGuardBand(float viewportX, float viewportY, float viewportWidth, float viewportHeight) {
    // Window x = viewportX + (x/w + 1) * width/2 and window y = viewportY + (1 - y/w) * height/2, solved for
    // the guard band's edges.
    const float halfWidth = viewportWidth * 0.5f;
    const float halfHeight = viewportHeight * 0.5f;
    GuardBand band;
    // With viewportX 0 and a width of 640, halfWidth is 320, so Left is -51.2 - 1 = -52.2 and
    // Right is 51.2 - 1 = 50.2.
    band.Left = (GuardBandMinPx - viewportX) / halfWidth - 1.0f;
    band.Right = (GuardBandMaxPx - viewportX) / halfWidth - 1.0f;
    band.Top = 1.0f - (GuardBandMinPx - viewportY) / halfHeight;
    band.Bottom = 1.0f - (GuardBandMaxPx - viewportY) / halfHeight;
    return band;
}

DWORD ComputeOutcode(const Float4& p, const GuardBand& band) {
    // Must come first: comparisons with NaN are false, so a NaN position would otherwise get code
    // 0, as if inside.
    if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z) || !std::isfinite(p.W)) {
        return OutcodeNotFinite;
    }
    DWORD code = 0;
    code |= p.X < -p.W ? OutcodeLeft : 0;
    code |= p.X > p.W ? OutcodeRight : 0;
    code |= p.Y < -p.W ? OutcodeBottom : 0;
    code |= p.Y > p.W ? OutcodeTop : 0;
    code |= p.Z < 0.0f ? OutcodeNear : 0;
    code |= p.Z > p.W ? OutcodeFar : 0;
    code |= p.W <= MinClipW ? OutcodeBehindEye : 0;
    code |= p.X < band.Left * p.W ? OutcodeGuardLeft : 0;
    code |= p.X > band.Right * p.W ? OutcodeGuardRight : 0;
    code |= p.Y < band.Bottom * p.W ? OutcodeGuardBottom : 0;
    code |= p.Y > band.Top * p.W ? OutcodeGuardTop : 0;
    return code;
}

} // namespace felvaro::ref
