/*
 * Sorts a clip-space vertex into outcode bits by comparing against multiples of w, so nothing is
 * divided and w may be zero or negative.
 */
#include "d3d/ref/ClipVolume.h"

#include <cmath>

namespace felvaro::ref {

DWORD ComputeOutcode(const Float4& p, const GuardBand& band) {
    // NaN fails every comparison below, so it would otherwise pass as inside.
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
    // With band.Right = 4 and w = 2, x = 5 sets OutcodeRight but not OutcodeGuardRight, whose
    // limit is 8.
    code |= p.X < band.Left * p.W ? OutcodeGuardLeft : 0;
    code |= p.X > band.Right * p.W ? OutcodeGuardRight : 0;
    code |= p.Y < band.Bottom * p.W ? OutcodeGuardBottom : 0;
    code |= p.Y > band.Top * p.W ? OutcodeGuardTop : 0;
    return code;
}

} // namespace felvaro::ref
