// Staged pixels one at a time: the interpolated colours and texture coordinates (perspective-correct), each
// stage's texel at its level of detail, and the stage combiners. The scalar staged kernel draws whole spans
// with it; the eight-wide one the pixels after its last run of eight.
#pragma once

#include "d3d/ref/SpanKernels.h"

namespace felvaro::ref {

// The value of a plane along a span: at the span's first pixel, and its step from pixel to pixel.
struct PlaneRun {
    float First;
    float Step;

    float At(float step) const { return First + Step * step; }
};

inline PlaneRun StartRun(const AttributePlane& plane, const SpanStart& start) {
    return {PlaneAt(plane, start.Dx, start.Dy), plane.Dx};
}

// The texel of one stage at a pixel, from the stage's s/w, t/w, q/w there and their planes' slopes.
inline Color4 SampleStage(const Sampler& sampler, const AttributePlane (&planes)[3], float s, float t,
                          float invQ) {
    const float u = s * invQ;
    const float v = t * invQ;
    // u = s / q, so du/dx = (ds/dx - u dq/dx) / q, exact at the pixel.
    CoordinateDerivatives derivatives;
    derivatives.DuDx = (planes[0].Dx - u * planes[2].Dx) * invQ;
    derivatives.DvDx = (planes[1].Dx - v * planes[2].Dx) * invQ;
    derivatives.DuDy = (planes[0].Dy - u * planes[2].Dy) * invQ;
    derivatives.DvDy = (planes[1].Dy - v * planes[2].Dy) * invQ;
    return SampleTexture(sampler, u, v, LevelOfDetail(sampler, derivatives));
}

// Draws pixels fromX to span.LastX of a span that starts at start, one at a time: the scalar kernel's whole
// span, and what the eight-wide kernel leaves at the end of one.
template <DWORD Func, bool Write>
inline void DrawStagedPixels(const RasterSnapshot& snapshot, const TriangleSetup& setup,
                             const SpanStart& start, const Span& span, int fromX) {
    const StagedSnapshot& stages = *snapshot.Stages;
    const PlaneRun depth = StartRun(setup.Depth, start);
    const PlaneRun invW = StartRun(setup.InvW, start);
    const PlaneRun diffuse[4] = {StartRun(setup.Diffuse[0], start), StartRun(setup.Diffuse[1], start),
                                 StartRun(setup.Diffuse[2], start), StartRun(setup.DiffuseAlpha, start)};
    const PlaneRun specular[3] = {StartRun(setup.Specular[0], start), StartRun(setup.Specular[1], start),
                                  StartRun(setup.Specular[2], start)};
    PlaneRun coords[MaxTextureStages][3];
    for (UINT stage = 0; stage < stages.CoordStages; ++stage) {
        for (int element = 0; element < 3; ++element) {
            coords[stage][element] = StartRun(setup.Coords[stage][element], start);
        }
    }
    Color4 texels[MaxTextureStages];
    for (Color4& texel : texels) {
        texel = {1.0f, 1.0f, 1.0f, 1.0f};
    }
    for (int x = fromX; x <= span.LastX; ++x) {
        const float step = static_cast<float>(x - span.FirstX);
        if constexpr (Func != DepthNone) {
            const WORD code = QuantizeDepth(depth.At(step));
            if (!PassesDepth(Func, code, start.DepthRow[x])) {
                continue;
            }
            if constexpr (Write) {
                start.DepthRow[x] = code;
            }
        }
        const float w = 1.0f / invW.At(step);
        const Color4 pixelDiffuse = {diffuse[0].At(step) * w, diffuse[1].At(step) * w,
                                     diffuse[2].At(step) * w, diffuse[3].At(step) * w};
        // The vertices' specular alpha (their fog factor) takes no part in the stages: it reads as 1.
        const Color4 pixelSpecular = {specular[0].At(step) * w, specular[1].At(step) * w,
                                      specular[2].At(step) * w, 1.0f};
        for (UINT stage = 0; stage < stages.CoordStages; ++stage) {
            if (stages.Sampled[stage]) {
                const float invQ = stages.Projected[stage] ? 1.0f / coords[stage][2].At(step) : w;
                texels[stage] = SampleStage(stages.Samplers[stage], setup.Coords[stage],
                                            coords[stage][0].At(step), coords[stage][1].At(step), invQ);
            }
        }
        start.ColorRow[x] = PackColor(CombineStages(stages.Combiner, texels, pixelDiffuse, pixelSpecular));
    }
}

} // namespace felvaro::ref
