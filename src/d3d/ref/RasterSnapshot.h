// The software raster stage's snapshot of a draw (the shared one and the span code that draws it), and
// the depth test it applies.
#pragma once

#include "d3d/device/RasterSnapshot.h"
#include "d3d/ref/RenderTarget.h"

namespace felvaro::ref {

using namespace felvaro::device;

// The code that draws the spans of covered pixels. The results agree up to the rounding of the last bit.
enum class SpanKernel {
    Scalar, // portable, one pixel at a time
    Avx2,   // eight pixels at a time; the scalar kernel serves where the processor lacks AVX2 and FMA, and
            // for the combined stage colour, which it has no version of
};

// What the software device's triangle setup and rasterisation read for one draw: the shared snapshot and
// the span code; a band of a shared draw gets a copy with its own scissor rectangle.
struct RasterSnapshot : device::RasterSnapshot {
    SpanKernel Kernel = SpanKernel::Scalar; // the device sets the one FELVARO_SPANS asks for
};

// The shared snapshot of a draw into target, drawn by the scalar spans.
RasterSnapshot MakeRasterSnapshot(const DeviceSettings& state, const RenderTarget& target);

// Whether an incoming 16-bit depth code passes the D3DCMP_* test against the stored one. Every other
// value passes, as D3DCMP_ALWAYS does.
inline bool PassesDepth(DWORD func, WORD incoming, WORD stored) {
    return PassesComparison(func, incoming, stored);
}

} // namespace felvaro::ref
