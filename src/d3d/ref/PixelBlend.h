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

// The fog factor of a pixel from its interpolated specular alpha, its depth z and its w.
float PixelFogFactor(const PixelOperations& operations, float specularAlpha, float depth, float w);

// The pixel stored over stored for a stage colour (channels clamped to [0, 1] here) that passed the alpha
// and depth tests, with its fog factor: fogged, rounded to 8 bits, blended and masked.
DWORD ShadePixel(const PixelOperations& operations, const Color4& color, float fogFactor, DWORD stored);

// One pixel from its interpolated colours after the stage: the alpha test, then depthTest() (which tests
// and writes the depth, and answers whether the pixel passed), then fog, blending and the masked write into
// *pixel. The specular alpha is the fog factor: in the stage the specular colour is opaque.
template <typename DepthTest>
inline void DrawOperatedPixel(const RasterSnapshot& snapshot, const Color4& diffuse, const Color4& specular,
                              float depth, float w, DepthTest&& depthTest, DWORD* pixel) {
    const PixelOperations& operations = snapshot.Pixel;
    const Color4 color = snapshot.ColorMode == PixelColorMode::Interpolated && !snapshot.Flat
                             ? diffuse
                             : CombinePixelColor(snapshot.Recipe, snapshot.AddSpecular, diffuse,
                                                 {specular.R, specular.G, specular.B, 1.0f});
    if (!PassesAlphaTest(operations, color.A) || !depthTest()) {
        return;
    }
    *pixel = ShadePixel(operations, color, PixelFogFactor(operations, specular.A, depth, w), *pixel);
}

// The span function that applies the snapshot's pixel operations, for its depth test.
SpanFunction ChoosePixelOperationSpanFunction(const RasterSnapshot& snapshot);

} // namespace felvaro::ref
