// The software raster stage's snapshot of a draw (the shared one and the span code that draws it), and
// the depth test it applies.
#pragma once

#include "d3d/device/RasterSnapshot.h"
#include "d3d/ref/RenderTarget.h"
#include "d3d/ref/StageCombiner.h"
#include "d3d/ref/TextureSampler.h"
#include "d3d/ref/VectorStages.h"

namespace felvaro::ref {

using namespace felvaro::device;

// The code that draws the spans of covered pixels. The results agree up to the rounding of the last bit.
enum class SpanKernel {
    Scalar, // portable, one pixel at a time
    Avx2,   // eight pixels at a time; the scalar kernel serves where the processor lacks AVX2 and FMA, and
            // for the combined stage colour, which it has no version of
};

// The stages of a staged draw: the combiners, and for each stage with texture coordinates the sampler of
// its texture.
struct StagedSnapshot {
    CombinerSnapshot Combiner;
    // The first CoordStages stages carry texture coordinates; the others sample nothing.
    UINT CoordStages = 0;
    // Per stage with coordinates: bit 0 wraps s, bit 1 wraps t the shorter way round (D3DRS_WRAPn).
    DWORD CoordWraps[MaxTextureStages] = {};
    // Per stage with coordinates: q varies (D3DTTFF_PROJECTED). Otherwise q is 1, so q/w is 1/w and the
    // kernels divide s/w and t/w by it with the pixel's w.
    bool Projected[MaxTextureStages] = {};
    // Per stage: the texture it samples (Sampled), else its texel reads opaque white.
    bool Sampled[MaxTextureStages] = {};
    Sampler Samplers[MaxTextureStages];
    VectorStages Vector; // made from the above by PrepareVectorStages
};

// What the software device's triangle setup and rasterisation read for one draw: the shared snapshot and
// the span code; a band of a shared draw gets a copy with its own scissor rectangle.
struct RasterSnapshot : device::RasterSnapshot {
    SpanKernel Kernel = SpanKernel::Scalar; // the device sets the one FELVARO_SPANS asks for
    // Non-null: the pixel colour comes from the stage combiners, with textures, instead of the recipe. Held
    // by whoever made the snapshot, for as long as it draws with it.
    const StagedSnapshot* Stages = nullptr;
};

// The shared snapshot of a draw into target, drawn by the scalar spans.
RasterSnapshot MakeRasterSnapshot(const DeviceSettings& state, const RenderTarget& target);

// Whether an incoming 16-bit depth code passes the D3DCMP_* test against the stored one. Every other
// value passes, as D3DCMP_ALWAYS does. Inlined with a constant func, the switch folds away.
inline bool PassesDepth(DWORD func, WORD incoming, WORD stored) {
    switch (func) {
    case D3DCMP_NEVER:
        return false;
    case D3DCMP_LESS:
        return incoming < stored;
    case D3DCMP_EQUAL:
        return incoming == stored;
    case D3DCMP_LESSEQUAL:
        return incoming <= stored;
    case D3DCMP_GREATER:
        return incoming > stored;
    case D3DCMP_NOTEQUAL:
        return incoming != stored;
    case D3DCMP_GREATEREQUAL:
        return incoming >= stored;
    default:
        return true;
    }
}

} // namespace felvaro::ref
