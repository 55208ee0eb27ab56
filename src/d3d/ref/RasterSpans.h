// The inner loop of rasterisation: one span of covered pixels on one row, depth-tested and coloured.
// Two implementations with the same results up to rounding: portable scalar code, and AVX2 code taken
// when the processor has it.
#pragma once

#include "d3d/ref/RasterSnapshot.h"
#include "d3d/ref/RenderTarget.h"
#include "d3d/ref/TriangleSetup.h"

namespace felvaro::ref {

struct Span {
    int Y = 0;
    int FirstX = 0;
    int LastX = -1; // inclusive
};

using SpanFunction = void (*)(const RasterSnapshot& snapshot, const RenderTarget& target,
                              const TriangleSetup& setup, const Span& span);

// The span function for the snapshot's depth test and colour mode.
SpanFunction ChooseScalarSpanFunction(const RasterSnapshot& snapshot);

// The AVX2 span function for the snapshot, or null when the processor lacks AVX2 and FMA or the colour
// mode has no vector version (the combined stage colour).
SpanFunction ChooseAvx2SpanFunction(const RasterSnapshot& snapshot);

// Depth tests by D3DCMP_* function; DepthNone (not a D3DCMP_* value) is "no test, no write".
inline constexpr DWORD DepthNone = 0;

// The attribute plane's value at (x, y) given as offsets from the setup's origin.
inline float PlaneAt(const AttributePlane& plane, float dx, float dy) {
    return plane.Origin + plane.Dx * dx + plane.Dy * dy;
}

} // namespace felvaro::ref
