/*
 * Filters a texture's colour at (u, v) in two steps: lambda picks the levels and the filter, then
 * each chosen level is sampled on its own. LevelOfDetail computes the lambda that SampleTexture
 * takes. SampleTexture calls SampleLevel once, or twice when it blends two mip levels, and
 * SampleLevel fetches one texel or four. Addressing is applied to each texel separately, so a
 * bilinear footprint may straddle an edge. The functions keep no state between calls.
 */
#include "d3d/ref/TextureSampler.h"

#include <algorithm>
#include <cmath>

namespace felvaro::ref {

namespace {

// 2^23 texels: beyond, a float coordinate has no fraction.
constexpr float MaxTexelCoordinate = 8388608.0f;

float HeldTexelCoordinate(float x) {
    // std::clamp would pass a NaN through, and converting that to int is undefined. The held range
    // also leaves room for the column + 1 and row + 1 of bilinear filtering.
    if (std::isnan(x)) {
        return 0.0f;
    }
    return std::clamp(x, -MaxTexelCoordinate, MaxTexelCoordinate);
}

Color4 Texel(const Sampler& sampler, const SamplerLevel& level, int x, int y) {
    const int column = AddressTexel(sampler.AddressU, x, level.Width);
    const int row = AddressTexel(sampler.AddressV, y, level.Height);
    if (column < 0 || row < 0) {
        return ToColor4(sampler.Border);
    }
    return ToColor4(level.Texels[static_cast<size_t>(row) * static_cast<size_t>(level.Pitch) +
                                 static_cast<size_t>(column)]);
}

Color4 Mix(const Color4& a, const Color4& b, float weight) {
    return {a.R + (b.R - a.R) * weight, a.G + (b.G - a.G) * weight, a.B + (b.B - a.B) * weight,
            a.A + (b.A - a.A) * weight};
}

} // namespace

int AddressTexel(AddressMode mode, int i, int size) {
    switch (mode) {
    case AddressMode::Wrap: {
        // The remainder takes the sign of i: for size 4, -1 gives -1 and then 3.
        const int wrapped = i % size;
        return wrapped < 0 ? wrapped + size : wrapped;
    }
    case AddressMode::Mirror: {
        // For size 4 the period is 8: index 5 gives 8 - 1 - 5 = 2, and -1 becomes 7 and then 0, so
        // edge texels repeat once.
        int period = i % (2 * size);
        period = period < 0 ? period + 2 * size : period;
        return period < size ? period : 2 * size - 1 - period;
    }
    case AddressMode::Clamp:
        return std::clamp(i, 0, size - 1);
    case AddressMode::Border:
        return i >= 0 && i < size ? i : -1;
    case AddressMode::MirrorOnce:
        return std::min(i >= 0 ? i : -1 - i, size - 1);
    }
    return 0;
}

Color4 SampleLevel(const Sampler& sampler, const SamplerLevel& level, TexelFilter filter, float u, float v) {
    const float x = HeldTexelCoordinate(u * static_cast<float>(level.Width));
    const float y = HeldTexelCoordinate(v * static_cast<float>(level.Height));
    if (filter == TexelFilter::Point) {
        return Texel(sampler, level, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
    }
    // For x = 2.25, left is 1 and alpha 0.75: a quarter of texel 1 and three quarters of texel 2.
    const float left = std::floor(x - 0.5f);
    const float top = std::floor(y - 0.5f);
    const float alpha = (x - 0.5f) - left;
    const float beta = (y - 0.5f) - top;
    const int column = static_cast<int>(left);
    const int row = static_cast<int>(top);
    const Color4 upper =
        Mix(Texel(sampler, level, column, row), Texel(sampler, level, column + 1, row), alpha);
    const Color4 lower =
        Mix(Texel(sampler, level, column, row + 1), Texel(sampler, level, column + 1, row + 1), alpha);
    return Mix(upper, lower, beta);
}

float LevelOfDetail(const Sampler& sampler, const CoordinateDerivatives& derivatives) {
    const SamplerLevel& base = sampler.Levels[sampler.BaseLevel];
    const float width = static_cast<float>(base.Width);
    const float height = static_cast<float>(base.Height);
    const float alongX = std::hypot(derivatives.DuDx * width, derivatives.DvDx * height);
    const float alongY = std::hypot(derivatives.DuDy * width, derivatives.DvDy * height);
    // Zero derivatives give log2(0), minus infinity, which SampleTexture treats as magnification.
    return std::log2(std::max(alongX, alongY)) + sampler.LodBias;
}

Color4 SampleTexture(const Sampler& sampler, float u, float v, float lambda) {
    const int base = sampler.BaseLevel;
    // Written as a negation so that a NaN lambda also lands here, before anything converts it to
    // int.
    if (!(lambda > 0.0f)) {
        return SampleLevel(sampler, sampler.Levels[base], sampler.MagFilter, u, v);
    }
    const int last = sampler.LevelCount - 1;
    switch (sampler.Mip) {
    case MipMode::None:
        return SampleLevel(sampler, sampler.Levels[base], sampler.MinFilter, u, v);
    case MipMode::Point: {
        // Lambda 1.5 gives ceil(2.0) - 1 = 1, and 1.6 gives ceil(2.1) - 1 = 2. The limit is
        // compared as floats, so a huge or infinite lambda is never converted to int.
        const float offset = lambda <= 0.5f ? 0.0f : std::ceil(lambda + 0.5f) - 1.0f;
        const int level = offset >= static_cast<float>(last - base) ? last : base + static_cast<int>(offset);
        return SampleLevel(sampler, sampler.Levels[level], sampler.MinFilter, u, v);
    }
    case MipMode::Linear:
        break;
    }
    // Past this test lambda is below last - base, so level + 1 below is at most last.
    if (lambda >= static_cast<float>(last - base)) {
        return SampleLevel(sampler, sampler.Levels[last], sampler.MinFilter, u, v);
    }
    const float whole = std::floor(lambda);
    const int level = base + static_cast<int>(whole);
    const Color4 finer = SampleLevel(sampler, sampler.Levels[level], sampler.MinFilter, u, v);
    const Color4 coarser = SampleLevel(sampler, sampler.Levels[level + 1], sampler.MinFilter, u, v);
    return Mix(finer, coarser, lambda - whole);
}

} // namespace felvaro::ref
