// What the eight-wide staged span kernel reads besides the snapshot: for each stage, its texture's levels as
// tables a lane can look its own level up in, and whether the draw's stages are of the kind that kernel
// draws (the common ones: modulating and selecting, wrapped power-of-two textures sampled within one level).
#pragma once

#include "d3d/device/DeviceLimits.h"
#include "d3d/d3dtypes.h"

namespace felvaro::ref {

struct StagedSnapshot;

// Sixteen entries, so that two eight-lane lookups cover every level of the largest texture.
inline constexpr int VectorLevelSlots = 16;

// One stage's texture from its base level on: entry k for level base + k.
struct VectorSampler {
    const DWORD* Base = nullptr; // the base level's texels; every level's Offsets are counted from here
    int Offsets[VectorLevelSlots] = {};
    int WidthMasks[VectorLevelSlots] = {}; // width - 1 (widths are powers of two)
    int HeightMasks[VectorLevelSlots] = {};
    int Pitches[VectorLevelSlots] = {};
    float Widths[VectorLevelSlots] = {};
    float Heights[VectorLevelSlots] = {};
    // Level k >= 1 is taken where lambda = log2(rho) + bias > k - 0.5, that is where z = rho^2 LevelScale
    // exceeds 4^k, with LevelScale = 2^(1 + 2 bias): a comparison with a power of two, which the exponent
    // and the mantissa of z answer exactly.
    float LevelScale = 2.0f;
    int LevelCount = 1; // from the base on
    bool Bilinear = false;
};

struct VectorStages {
    bool Usable = false;
    // 1 or 2 when the stages are that many that each modulate the colour so far (the diffuse colour at the
    // first) by their texture, with no specular added: the kernel has a version for each. 0 otherwise.
    int ModulateChain = 0;
    VectorSampler Samplers[device::MaxTextureStages];
};

// Fills stages->Vector for the stages and their samplers; Usable only when the eight-wide kernel draws them
// as the scalar one does. Called whenever the stages or the samplers change.
void PrepareVectorStages(StagedSnapshot* stages);

} // namespace felvaro::ref
