// Texture sampling: the texel address modes, point and bilinear filtering, the level of detail from the
// screen-space derivatives and the choice of mip levels.
//
// The rules follow OpenGL's (so that both devices give the same texels); where those leave a choice, the
// choice made is written here, and the OpenGL device makes the same one:
// - Texel centres lie at +0.5: coordinate u of a level n texels wide addresses texel space x = u * n.
//   Point sampling takes texel floor(x); bilinear filtering takes texels floor(x - 0.5) and the next, with
//   the weight of the second frac(x - 0.5). Both axes alike.
// - The address modes act on whole texel indices i of a level n texels wide, as GL's: WRAP (REPEAT)
//   i mod n; MIRROR (MIRRORED_REPEAT) t = i mod 2n, then t or 2n - 1 - t; CLAMP (CLAMP_TO_EDGE)
//   clamp(i, 0, n - 1); BORDER (CLAMP_TO_BORDER) the border colour outside [0, n); MIRRORONCE
//   (MIRROR_CLAMP_TO_EDGE) i, or -1 - i when negative, clamped to n - 1.
// - Coordinates beyond +-2^23 texels (and NaN, read as 0) are first held to that range: there a float
//   has no fraction left to filter with.
// - Bilinear weights are exact floats (no 8-bit quantisation of the fraction): 8-bit weights move a
//   result by less than one level in 255.
// - The level of detail: with A = u/w, B = 1/w (or q/w for projected coordinates) interpolated linearly on
//   screen, u = A / B and du/dx = (dA/dx - u dB/dx) / B exactly at the pixel (the same for y and for v).
//   rho = max(|(du/dx * n, dv/dx * m)|, |(du/dy * n, dv/dy * m)|) with n x m the size of the most detailed
//   level used (the base level), lambda = log2(rho) + MIPMAPLODBIAS. The OpenGL device gets the same
//   derivatives from dFdx/dFdy of the linear A and B.
// - Magnification when lambda <= 0 (also for a NaN lambda): the base level with MAGFILTER. Otherwise
//   MINFILTER, and by MIPFILTER: NONE the base level only; POINT level base + ceil(lambda + 0.5) - 1
//   (the base level up to lambda = 0.5), at most the last level; LINEAR levels base + floor(lambda) and
//   the next, the second weighted by frac(lambda), or the last level alone from lambda >= last - base on.
// - The base level is the larger of MAXMIPLEVEL and a managed texture's LOD, at most the last level.
#pragma once

#include "d3d/device/VectorMath.h"
#include "d3d/d3dtypes.h"

namespace felvaro::ref {

using namespace felvaro::device;

enum class TexelFilter {
    Point,
    Linear,
};

enum class MipMode {
    None,
    Point,
    Linear,
};

enum class AddressMode {
    Wrap,
    Mirror,
    Clamp,
    Border,
    MirrorOnce,
};

// One level of a texture: A8R8G8B8 texels, Pitch texels from one row to the next.
struct SamplerLevel {
    const DWORD* Texels = nullptr;
    int Width = 0;
    int Height = 0;
    int Pitch = 0;
};

// 8192 texels on a side make 14 levels.
inline constexpr int MaxSamplerLevels = 14;

// What one stage samples, and how: the levels of its texture and the states that choose among them.
struct Sampler {
    SamplerLevel Levels[MaxSamplerLevels];
    int LevelCount = 0;
    int BaseLevel = 0; // the most detailed level used, < LevelCount
    TexelFilter MinFilter = TexelFilter::Point;
    TexelFilter MagFilter = TexelFilter::Point;
    MipMode Mip = MipMode::None;
    AddressMode AddressU = AddressMode::Wrap;
    AddressMode AddressV = AddressMode::Wrap;
    D3DCOLOR Border = 0;
    float LodBias = 0.0f;
};

// The screen-space derivatives of a coordinate pair at a pixel.
struct CoordinateDerivatives {
    float DuDx = 0.0f;
    float DvDx = 0.0f;
    float DuDy = 0.0f;
    float DvDy = 0.0f;
};

// lambda: log2 of the larger screen-space footprint in base-level texels, plus the bias.
float LevelOfDetail(const Sampler& sampler, const CoordinateDerivatives& derivatives);

// The filtered texel at (u, v) for level of detail lambda, channels in [0, 1].
Color4 SampleTexture(const Sampler& sampler, float u, float v, float lambda);

// The texel index i of a level size texels wide under the address mode; -1 for a border texel.
int AddressTexel(AddressMode mode, int i, int size);

// One level filtered at (u, v), with no choice of level.
Color4 SampleLevel(const Sampler& sampler, const SamplerLevel& level, TexelFilter filter, float u, float v);

} // namespace felvaro::ref
