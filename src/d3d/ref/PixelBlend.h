// The pixel operations of the software device after the texture stage: the alpha test, fog, blending with
// the pixel already in the target and the channel write mask; and the span kernel that draws with them.
#pragma once

#include "d3d/device/PixelOperations.h"
#include "d3d/ref/SpanKernels.h"

namespace felvaro::ref {

// Whether the stage colour's alpha, rounded to 8 bits, passes the alpha test (always when it is off).
inline bool PassesAlphaTest(const PixelOperations& operations, float alpha) {
    return !operations.AlphaTest ||
           PassesComparison(operations.AlphaFunc, PackChannel(alpha), operations.AlphaRef);
}

// One pixel of a line or point from its interpolated colours after the stage: the alpha test, the
// snapshot's depth test against *storedDepth (null: none) and its depth write, then fog, blending and the
// masked write into *pixel. The specular alpha is the fog factor.
void DrawOperatedPixel(const RasterSnapshot& snapshot, const Color4& diffuse, const Color4& specular,
                       float depth, float w, WORD* storedDepth, DWORD* pixel);

// The span function that applies the snapshot's pixel operations, for its depth test.
SpanFunction ChoosePixelOperationSpanFunction(const RasterSnapshot& snapshot);

} // namespace felvaro::ref
