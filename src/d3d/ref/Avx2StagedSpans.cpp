// The staged span kernel eight pixels at a time with AVX2 and FMA, for the stages of the common kind
// (VectorStages.h): the same texel addresses, weights and stage operations as the scalar kernel, lane by
// lane, with one mip level for a run of eight where the footprint allows (SpanLevels) and each lane's own
// elsewhere. The pixels after the last run of eight are drawn one at a time.
#include "d3d/ref/Avx2Lanes.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace felvaro::ref {

#if FELVARO_HAVE_AVX2_SPANS

namespace {

using namespace avx2;

// The helpers of the kernel inlined into it whatever the compiler's estimate: each called out of line
// spills the lanes it works on to the stack.
#define FELVARO_AVX2_INLINE __attribute__((target("avx2,fma"), always_inline)) inline

struct Rgb {
    __m256 R, G, B;
};

FELVARO_AVX2_INLINE __m256 Splat(float value) {
    return _mm256_set1_ps(value);
}

FELVARO_AVX2_INLINE Rgb SplatColor(const Color4& color) {
    return {Splat(color.R), Splat(color.G), Splat(color.B)};
}

// A8R8G8B8 texels to channels in [0, 1], as ToColor4 makes them.
FELVARO_AVX2_INLINE Rgb Unpack(__m256i texels) {
    const __m256i mask = _mm256_set1_epi32(0xFF);
    const __m256 scale = Splat(1.0f / 255.0f);
    return {_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(texels, 16), mask)), scale),
            _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(texels, 8), mask)), scale),
            _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(texels, mask)), scale)};
}

// a + (b - a) * weight, without fusing, as the scalar sampler mixes.
FELVARO_AVX2_INLINE __m256 Mix(__m256 a, __m256 b, __m256 weight) {
    return _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), weight));
}

FELVARO_AVX2_INLINE Rgb Mix(const Rgb& a, const Rgb& b, __m256 weight) {
    return {Mix(a.R, b.R, weight), Mix(a.G, b.G, weight), Mix(a.B, b.B, weight)};
}

// Entry level[i] of a table of VectorLevelSlots values, for each lane.
FELVARO_AVX2_INLINE __m256i LookUp(const int* table, __m256i level) {
    const __m256i low =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(table)), level);
    const __m256i high =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(table + 8)), level);
    return _mm256_blendv_epi8(low, high, _mm256_cmpgt_epi32(level, _mm256_set1_epi32(7)));
}

FELVARO_AVX2_INLINE __m256 LookUp(const float* table, __m256i level) {
    return _mm256_castsi256_ps(LookUp(reinterpret_cast<const int*>(table), level));
}

// The level of each lane: the k < LevelCount with z = rho^2 LevelScale > 4^k, k at most. With z = 2^E m,
// 1 <= m < 2, z > 4^k exactly when E + (m > 1) > 2k, so the level is ceil((E + (m > 1)) / 2) - 1, held to
// [0, LevelCount - 1]. A NaN footprint (like the scalar sampler's NaN lambda) samples the base level.
FELVARO_AVX2_INLINE __m256i ChooseLevels(const VectorSampler& sampler, __m256 rhoSquared) {
    const __m256 z = _mm256_mul_ps(rhoSquared, Splat(sampler.LevelScale));
    const __m256i bits = _mm256_castps_si256(z);
    const __m256i exponent = _mm256_sub_epi32(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(127));
    const __m256i mantissa = _mm256_and_si256(bits, _mm256_set1_epi32(0x7FFFFF));
    // cmpeq gives -1 where the mantissa is 0: subtracting 1 more than adding "m > 1".
    const __m256i above = _mm256_add_epi32(exponent, _mm256_set1_epi32(1));
    const __m256i twice = _mm256_add_epi32(above, _mm256_cmpeq_epi32(mantissa, _mm256_setzero_si256()));
    const __m256i level = _mm256_sub_epi32(
        _mm256_srai_epi32(_mm256_add_epi32(twice, _mm256_set1_epi32(1)), 1), _mm256_set1_epi32(1));
    const __m256i held = _mm256_min_epi32(_mm256_max_epi32(level, _mm256_setzero_si256()),
                                          _mm256_set1_epi32(sampler.LevelCount - 1));
    const __m256i ordered = _mm256_castps_si256(_mm256_cmp_ps(z, z, _CMP_ORD_Q));
    return _mm256_and_si256(held, ordered);
}

// The texel coordinate held to +-2^23 texels, as the scalar sampler holds it.
FELVARO_AVX2_INLINE __m256 Held(__m256 x) {
    return _mm256_max_ps(_mm256_min_ps(x, Splat(8388608.0f)), Splat(-8388608.0f));
}

// A level's addressing for each lane.
struct LevelLanes {
    __m256 Width, Height;
    __m256i WidthMask, HeightMask, Pitch, Offset;
};

FELVARO_AVX2_INLINE __m256i TexelIndex(const LevelLanes& level, __m256i column, __m256i row) {
    return _mm256_add_epi32(
        level.Offset,
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(row, level.HeightMask), level.Pitch),
                         _mm256_and_si256(column, level.WidthMask)));
}

FELVARO_AVX2_INLINE Rgb Fetch(const VectorSampler& sampler, const LevelLanes& level, __m256i column,
                              __m256i row) {
    const __m256i index = TexelIndex(level, column, row);
    return Unpack(_mm256_i32gather_epi32(reinterpret_cast<const int*>(sampler.Base), index, 4));
}

// The texels at index and index + 1 for each lane.
struct TexelPairs {
    __m256i Left, Right;
};

FELVARO_AVX2_INLINE TexelPairs FetchPairs(const VectorSampler& sampler, __m256i index) {
    const auto* base = reinterpret_cast<const long long*>(sampler.Base);
    // Lanes 0-3 and 4-7 as four 64-bit pairs each: (left, right) of one lane in each.
    const __m256 low = _mm256_castsi256_ps(_mm256_i32gather_epi64(base, _mm256_castsi256_si128(index), 4));
    const __m256 high =
        _mm256_castsi256_ps(_mm256_i32gather_epi64(base, _mm256_extracti128_si256(index, 1), 4));
    // The even 32-bit halves are the left texels, the odd ones the right, lanes 0 1 4 5 | 2 3 6 7 in order.
    constexpr int Evens = _MM_SHUFFLE(2, 0, 2, 0);
    constexpr int Odds = _MM_SHUFFLE(3, 1, 3, 1);
    constexpr int InLaneOrder = _MM_SHUFFLE(3, 1, 2, 0);
    return {_mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(low, high, Evens)), InLaneOrder),
            _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(low, high, Odds)), InLaneOrder)};
}

FELVARO_AVX2_INLINE Rgb SampleLanes(const VectorSampler& sampler, const LevelLanes& level, __m256 u,
                                    __m256 v) {
    const __m256 x = Held(_mm256_mul_ps(u, level.Width));
    const __m256 y = Held(_mm256_mul_ps(v, level.Height));
    if (!sampler.Bilinear) {
        return Fetch(sampler, level, _mm256_cvttps_epi32(_mm256_floor_ps(x)),
                     _mm256_cvttps_epi32(_mm256_floor_ps(y)));
    }
    const __m256 half = Splat(0.5f);
    const __m256 xc = _mm256_sub_ps(x, half);
    const __m256 yc = _mm256_sub_ps(y, half);
    const __m256 left = _mm256_floor_ps(xc);
    const __m256 top = _mm256_floor_ps(yc);
    const __m256 alpha = _mm256_sub_ps(xc, left);
    const __m256 beta = _mm256_sub_ps(yc, top);
    const __m256i column = _mm256_cvttps_epi32(left);
    const __m256i row = _mm256_cvttps_epi32(top);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i nextColumn = _mm256_add_epi32(column, one);
    const __m256i nextRow = _mm256_add_epi32(row, one);
    // Where no lane's right neighbour wraps round to the row's start, each lane's two texels of a row lie
    // side by side and come in one 64-bit load.
    const __m256i wrapsRound = _mm256_cmpeq_epi32(_mm256_and_si256(column, level.WidthMask), level.WidthMask);
    if (_mm256_testz_si256(wrapsRound, wrapsRound)) {
        TexelPairs upperPair = FetchPairs(sampler, TexelIndex(level, column, row));
        TexelPairs lowerPair = FetchPairs(sampler, TexelIndex(level, column, nextRow));
        const Rgb upper = Mix(Unpack(upperPair.Left), Unpack(upperPair.Right), alpha);
        const Rgb lower = Mix(Unpack(lowerPair.Left), Unpack(lowerPair.Right), alpha);
        return Mix(upper, lower, beta);
    }
    const Rgb upper = Mix(Fetch(sampler, level, column, row), Fetch(sampler, level, nextColumn, row), alpha);
    const Rgb lower =
        Mix(Fetch(sampler, level, column, nextRow), Fetch(sampler, level, nextColumn, nextRow), alpha);
    return Mix(upper, lower, beta);
}

// The planes of one stage's s/w, t/w, q/w along the span.
struct CoordLanes {
    PlaneLanes S, T, Q;
};

// d(coord)/dx (or dy) in texels of a level size texels across: (dA - coord dQ) / q with A = coord q.
FELVARO_AVX2_INLINE __m256 ScaledDerivative(float coordSlope, __m256 coord, float qSlope, __m256 invQ,
                                            float size) {
    const __m256 slope = _mm256_sub_ps(Splat(coordSlope), _mm256_mul_ps(coord, Splat(qSlope)));
    return _mm256_mul_ps(_mm256_mul_ps(slope, invQ), Splat(size));
}

// Each lane's mip level from its footprint: the derivatives of u = s / q and v = t / q exact at the pixel.
FELVARO_AVX2_INLINE __m256i FootprintLevels(const VectorSampler& sampler, const AttributePlane (&planes)[3],
                                            __m256 u, __m256 v, __m256 invQ) {
    const __m256 ax = ScaledDerivative(planes[0].Dx, u, planes[2].Dx, invQ, sampler.Widths[0]);
    const __m256 bx = ScaledDerivative(planes[1].Dx, v, planes[2].Dx, invQ, sampler.Heights[0]);
    const __m256 ay = ScaledDerivative(planes[0].Dy, u, planes[2].Dy, invQ, sampler.Widths[0]);
    const __m256 by = ScaledDerivative(planes[1].Dy, v, planes[2].Dy, invQ, sampler.Heights[0]);
    const __m256 alongX = _mm256_add_ps(_mm256_mul_ps(ax, ax), _mm256_mul_ps(bx, bx));
    const __m256 alongY = _mm256_add_ps(_mm256_mul_ps(ay, ay), _mm256_mul_ps(by, by));
    return ChooseLevels(sampler, _mm256_max_ps(alongX, alongY));
}

FELVARO_AVX2_INLINE Rgb SampleAtLevel(const VectorSampler& sampler, int level, __m256 u, __m256 v) {
    const LevelLanes shared{Splat(sampler.Widths[level]),
                            Splat(sampler.Heights[level]),
                            _mm256_set1_epi32(sampler.WidthMasks[level]),
                            _mm256_set1_epi32(sampler.HeightMasks[level]),
                            _mm256_set1_epi32(sampler.Pitches[level]),
                            _mm256_set1_epi32(sampler.Offsets[level])};
    return SampleLanes(sampler, shared, u, v);
}

// A level every lane of a run of eight takes, or NoRunLevel: each lane's is looked up on its own.
constexpr int NoRunLevel = -1;

// Samples eight pixels of a stage: u = s / q and v = t / q, at runLevel or at each lane's level.
FELVARO_AVX2_INLINE Rgb SampleStageLanes(const VectorSampler& sampler, const AttributePlane (&planes)[3],
                                         const CoordLanes& lanes, __m256 invQ, int runLevel) {
    const __m256 u = _mm256_mul_ps(lanes.S.Values, invQ);
    const __m256 v = _mm256_mul_ps(lanes.T.Values, invQ);
    if (runLevel != NoRunLevel) {
        return SampleAtLevel(sampler, runLevel, u, v);
    }
    const __m256i level =
        sampler.LevelCount > 1 ? FootprintLevels(sampler, planes, u, v, invQ) : _mm256_setzero_si256();
    // Mostly all eight lanes share one level.
    const int first = _mm256_cvtsi256_si32(level);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(level, _mm256_set1_epi32(first))) == -1) {
        return SampleAtLevel(sampler, first, u, v);
    }
    const LevelLanes levelLanes{LookUp(sampler.Widths, level),     LookUp(sampler.Heights, level),
                                LookUp(sampler.WidthMasks, level), LookUp(sampler.HeightMasks, level),
                                LookUp(sampler.Pitches, level),    LookUp(sampler.Offsets, level)};
    return SampleLanes(sampler, levelLanes, u, v);
}

// The registers the stages read, eight lanes each.
struct StageInputs {
    Rgb Diffuse, Specular, Factor, Current, Texel;
};

FELVARO_AVX2_INLINE const Rgb& Argument(const StageArg& arg, const StageInputs& in) {
    switch (arg.Source) {
    case ArgSource::Diffuse:
        return in.Diffuse;
    case ArgSource::Texture:
        return in.Texel;
    case ArgSource::Factor:
        return in.Factor;
    case ArgSource::Specular:
        return in.Specular;
    default:
        return in.Current;
    }
}

FELVARO_AVX2_INLINE __m256 Saturate(__m256 value) {
    return _mm256_min_ps(_mm256_max_ps(value, _mm256_setzero_ps()), Splat(1.0f));
}

FELVARO_AVX2_INLINE Rgb Multiply(const Rgb& a, const Rgb& b, float scale) {
    const __m256 factor = Splat(scale);
    return {Saturate(_mm256_mul_ps(_mm256_mul_ps(factor, a.R), b.R)),
            Saturate(_mm256_mul_ps(_mm256_mul_ps(factor, a.G), b.G)),
            Saturate(_mm256_mul_ps(_mm256_mul_ps(factor, a.B), b.B))};
}

FELVARO_AVX2_INLINE Rgb Apply(CombineOp op, const Rgb& a1, const Rgb& a2) {
    switch (op) {
    case CombineOp::SelectArg1:
        return a1;
    case CombineOp::SelectArg2:
        return a2;
    case CombineOp::Modulate:
        return {Saturate(_mm256_mul_ps(a1.R, a2.R)), Saturate(_mm256_mul_ps(a1.G, a2.G)),
                Saturate(_mm256_mul_ps(a1.B, a2.B))};
    case CombineOp::Modulate2x:
        return Multiply(a1, a2, 2.0f);
    case CombineOp::Modulate4x:
        return Multiply(a1, a2, 4.0f);
    default: // CombineOp::Add
        return {Saturate(_mm256_add_ps(a1.R, a2.R)), Saturate(_mm256_add_ps(a1.G, a2.G)),
                Saturate(_mm256_add_ps(a1.B, a2.B))};
    }
}

struct StagedLanes {
    PlaneLanes Depth, InvW;
    PlaneLanes Diffuse[3], Specular[3];
    CoordLanes Coords[MaxTextureStages];
};

// A chain of Chain > 0 modulating stages (VectorStages::ModulateChain) reads no specular colour.
template <int Chain>
FELVARO_AVX2_INLINE void StartStagedLanes(const StagedSnapshot& stages, const TriangleSetup& setup,
                                          const SpanStart& start, StagedLanes* lanes) {
    lanes->Depth = StartLanes(setup.Depth, start.Dx, start.Dy);
    lanes->InvW = StartLanes(setup.InvW, start.Dx, start.Dy);
    for (int channel = 0; channel < 3; ++channel) {
        lanes->Diffuse[channel] = StartLanes(setup.Diffuse[channel], start.Dx, start.Dy);
        if constexpr (Chain == 0) {
            lanes->Specular[channel] = StartLanes(setup.Specular[channel], start.Dx, start.Dy);
        }
    }
    for (UINT stage = 0; stage < stages.CoordStages; ++stage) {
        lanes->Coords[stage] = {StartLanes(setup.Coords[stage][0], start.Dx, start.Dy),
                                StartLanes(setup.Coords[stage][1], start.Dx, start.Dy),
                                StartLanes(setup.Coords[stage][2], start.Dx, start.Dy)};
    }
}

template <int Chain>
FELVARO_AVX2_INLINE void AdvanceStagedLanes(const StagedSnapshot& stages, StagedLanes* lanes) {
    Advance(&lanes->Depth);
    Advance(&lanes->InvW);
    for (int channel = 0; channel < 3; ++channel) {
        Advance(&lanes->Diffuse[channel]);
        if constexpr (Chain == 0) {
            Advance(&lanes->Specular[channel]);
        }
    }
    const UINT coordStages = Chain > 0 ? static_cast<UINT>(Chain) : stages.CoordStages;
    for (UINT stage = 0; stage < coordStages; ++stage) {
        Advance(&lanes->Coords[stage].S);
        Advance(&lanes->Coords[stage].T);
        if (stages.Projected[stage]) {
            Advance(&lanes->Coords[stage].Q);
        }
    }
}

// The colours of eight pixels through every stage.
FELVARO_AVX2_INLINE __m256i CombineEight(const StagedSnapshot& stages, const TriangleSetup& setup,
                                         const StagedLanes& lanes, const int* runLevels) {
    const __m256 w = _mm256_div_ps(Splat(1.0f), lanes.InvW.Values);
    StageInputs in;
    in.Diffuse = {_mm256_mul_ps(lanes.Diffuse[0].Values, w), _mm256_mul_ps(lanes.Diffuse[1].Values, w),
                  _mm256_mul_ps(lanes.Diffuse[2].Values, w)};
    in.Specular = {_mm256_mul_ps(lanes.Specular[0].Values, w), _mm256_mul_ps(lanes.Specular[1].Values, w),
                   _mm256_mul_ps(lanes.Specular[2].Values, w)};
    in.Factor = SplatColor(stages.Combiner.TextureFactor);
    in.Current = in.Diffuse;
    const Rgb white = SplatColor({1.0f, 1.0f, 1.0f, 1.0f});
    for (UINT stage = 0; stage < stages.Combiner.StageCount; ++stage) {
        const CombinerStage& combiner = stages.Combiner.Stages[stage];
        if (stages.Sampled[stage]) {
            const CoordLanes& coords = lanes.Coords[stage];
            const __m256 invQ = stages.Projected[stage] ? _mm256_div_ps(Splat(1.0f), coords.Q.Values) : w;
            in.Texel = SampleStageLanes(stages.Vector.Samplers[stage], setup.Coords[stage], coords, invQ,
                                        runLevels[stage]);
        } else {
            in.Texel = white;
        }
        in.Current =
            Apply(combiner.ColorOp, Argument(combiner.ColorArgs[1], in), Argument(combiner.ColorArgs[2], in));
    }
    if (stages.Combiner.AddSpecular) {
        in.Current = {_mm256_add_ps(in.Current.R, in.Specular.R), _mm256_add_ps(in.Current.G, in.Specular.G),
                      _mm256_add_ps(in.Current.B, in.Specular.B)};
    }
    return PackColors(in.Current.R, in.Current.G, in.Current.B);
}

// The texel of a sampled stage for eight pixels.
FELVARO_AVX2_INLINE Rgb StageTexel(const StagedSnapshot& stages, const TriangleSetup& setup,
                                   const StagedLanes& lanes, UINT stage, __m256 w, int runLevel) {
    const CoordLanes& coords = lanes.Coords[stage];
    const __m256 invQ = stages.Projected[stage] ? _mm256_div_ps(Splat(1.0f), coords.Q.Values) : w;
    return SampleStageLanes(stages.Vector.Samplers[stage], setup.Coords[stage], coords, invQ, runLevel);
}

// The colours of eight pixels through Chain stages that each modulate the colour so far by their texture.
template <int Chain>
FELVARO_AVX2_INLINE __m256i CombineChain(const StagedSnapshot& stages, const TriangleSetup& setup,
                                         const StagedLanes& lanes, const int* runLevels) {
    const __m256 w = _mm256_div_ps(Splat(1.0f), lanes.InvW.Values);
    Rgb current = {_mm256_mul_ps(lanes.Diffuse[0].Values, w), _mm256_mul_ps(lanes.Diffuse[1].Values, w),
                   _mm256_mul_ps(lanes.Diffuse[2].Values, w)};
    for (UINT stage = 0; stage < static_cast<UINT>(Chain); ++stage) {
        current =
            Apply(CombineOp::Modulate, StageTexel(stages, setup, lanes, stage, w, runLevels[stage]), current);
    }
    return PackColors(current.R, current.G, current.B);
}

template <int Chain>
FELVARO_AVX2_INLINE __m256i CombineLanes(const StagedSnapshot& stages, const TriangleSetup& setup,
                                         const StagedLanes& lanes, const int* runLevels) {
    if constexpr (Chain > 0) {
        return CombineChain<Chain>(stages, setup, lanes, runLevels);
    } else {
        return CombineEight(stages, setup, lanes, runLevels);
    }
}

// The mip levels of a span's mipmapped stages at every eighth pixel from its first, the marks, worked out
// eight marks at a time. The footprint changes smoothly along a span: a run of eight pixels whose marks at
// either end (its first pixel and the one after its last) choose one level takes that level in every lane,
// as a GPU takes one level for a quad of pixels; a run whose ends differ looks each lane's level up.
struct SpanLevels {
    bool Marked[MaxTextureStages] = {};
    CoordLanes Coords[MaxTextureStages]; // at the next eight marks
    PlaneLanes InvW;
    alignas(32) int Levels[MaxTextureStages][9]; // marks 0 to 8 of the current eight runs
};

// Spans of fewer runs of eight look each lane's level up: the marks would cost more than they save.
constexpr int MarkedSpanRuns = 3;

// Lane i at mark firstMark + i, marks 8 pixels apart.
FELVARO_AVX2_INLINE PlaneLanes MarkLanes(const AttributePlane& plane, const SpanStart& start, int firstMark) {
    const __m256 marks = _mm256_add_ps(_mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f),
                                       Splat(static_cast<float>(firstMark)));
    return {_mm256_fmadd_ps(marks, Splat(plane.Dx * 8.0f), Splat(PlaneAt(plane, start.Dx, start.Dy))),
            Splat(plane.Dx * 64.0f)};
}

FELVARO_AVX2_INLINE CoordLanes MarkCoords(const AttributePlane (&planes)[3], const SpanStart& start,
                                          int firstMark) {
    return {MarkLanes(planes[0], start, firstMark), MarkLanes(planes[1], start, firstMark),
            MarkLanes(planes[2], start, firstMark)};
}

FELVARO_AVX2_INLINE __m256i MarkLevels(const StagedSnapshot& stages, const TriangleSetup& setup, UINT stage,
                                       const CoordLanes& coords, const PlaneLanes& invW) {
    const __m256 invQ = _mm256_div_ps(Splat(1.0f), stages.Projected[stage] ? coords.Q.Values : invW.Values);
    return FootprintLevels(stages.Vector.Samplers[stage], setup.Coords[stage],
                           _mm256_mul_ps(coords.S.Values, invQ), _mm256_mul_ps(coords.T.Values, invQ), invQ);
}

// Marks the sampled, mipmapped stages of the first stageCount and works out their level at mark 0; false
// when no stage is marked.
FELVARO_AVX2_INLINE bool StartSpanLevels(const StagedSnapshot& stages, const TriangleSetup& setup,
                                         const SpanStart& start, UINT stageCount, SpanLevels* levels) {
    bool any = false;
    levels->InvW = MarkLanes(setup.InvW, start, 0);
    for (UINT stage = 0; stage < stageCount; ++stage) {
        levels->Marked[stage] = stages.Sampled[stage] && stages.Vector.Samplers[stage].LevelCount > 1;
        if (levels->Marked[stage]) {
            levels->Coords[stage] = MarkCoords(setup.Coords[stage], start, 0);
            levels->Levels[stage][0] =
                _mm256_cvtsi256_si32(MarkLevels(stages, setup, stage, levels->Coords[stage], levels->InvW));
            levels->Coords[stage] = MarkCoords(setup.Coords[stage], start, 1);
            any = true;
        }
    }
    levels->InvW = MarkLanes(setup.InvW, start, 1);
    return any;
}

// The levels at the next eight marks, mark 8 of the runs before becoming mark 0.
FELVARO_AVX2_INLINE void NextSpanLevels(const StagedSnapshot& stages, const TriangleSetup& setup,
                                        UINT stageCount, SpanLevels* levels) {
    for (UINT stage = 0; stage < stageCount; ++stage) {
        if (levels->Marked[stage]) {
            CoordLanes& coords = levels->Coords[stage];
            int* marks = levels->Levels[stage];
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(marks + 1),
                                MarkLevels(stages, setup, stage, coords, levels->InvW));
            Advance(&coords.S);
            Advance(&coords.T);
            Advance(&coords.Q);
        }
    }
    Advance(&levels->InvW);
}

// The level each stage takes in run (0 to 7) of the current eight.
FELVARO_AVX2_INLINE void RunLevels(const SpanLevels& levels, UINT stageCount, int run, int* runLevels) {
    for (UINT stage = 0; stage < stageCount; ++stage) {
        const int* marks = levels.Levels[stage];
        runLevels[stage] = levels.Marked[stage] && marks[run] == marks[run + 1] ? marks[run] : NoRunLevel;
    }
}

// The kernel for any stages of the common kind (Chain 0), or for a chain of Chain modulating stages.
template <DWORD Func, bool Write, int Chain> struct Avx2StagedSpanOf {
    FELVARO_AVX2 static void Draw(const RasterSnapshot& snapshot, const RenderTarget& target,
                                  const TriangleSetup& setup, const Span& span) {
        const SpanStart start = StartSpan(target, setup, span, Func != DepthNone);
        const StagedSnapshot& stages = *snapshot.Stages;
        StagedLanes lanes;
        StartStagedLanes<Chain>(stages, setup, start, &lanes);
        int x = span.FirstX;
        const int end = span.LastX + 1;
        const UINT stageCount = Chain > 0 ? static_cast<UINT>(Chain) : stages.Combiner.StageCount;
        int runLevels[MaxTextureStages];
        std::fill(std::begin(runLevels), std::end(runLevels), NoRunLevel);
        SpanLevels levels;
        const bool marked =
            (end - x) / 8 >= MarkedSpanRuns && StartSpanLevels(stages, setup, start, stageCount, &levels);
        for (int run = 0; x + 8 <= end; x += 8, run = (run + 1) % 8) {
            if (marked && run == 0) {
                NextSpanLevels(stages, setup, stageCount, &levels);
            }
            const __m256i pass = TestEightDepths<Func, Write>(start, x, lanes.Depth);
            const int passBits = _mm256_movemask_ps(_mm256_castsi256_ps(pass));
            if (passBits != 0) {
                if (marked) {
                    RunLevels(levels, stageCount, run, runLevels);
                }
                const __m256i color = CombineLanes<Chain>(stages, setup, lanes, runLevels);
                DWORD* out = start.ColorRow + x;
                if (passBits == AllLanesPass) {
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), color);
                } else {
                    _mm256_maskstore_epi32(reinterpret_cast<int*>(out), pass, color);
                }
            }
            AdvanceStagedLanes<Chain>(stages, &lanes);
        }
        if (x < end) {
            std::fill(std::begin(runLevels), std::end(runLevels), NoRunLevel);
            DrawLastLanes(stages, setup, start, x, end - x, lanes, runLevels);
        }
    }

    // The last count < 8 pixels from x on, as eight lanes of which only the first count are drawn: their
    // depths are tested in a copy, so that nothing past the span is read or written.
    FELVARO_AVX2 static void DrawLastLanes(const StagedSnapshot& stages, const TriangleSetup& setup,
                                           const SpanStart& start, int x, int count, const StagedLanes& lanes,
                                           const int* runLevels) {
        const __m256i inSpan =
            _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        WORD depths[8] = {};
        if constexpr (Func != DepthNone) {
            std::memcpy(depths, start.DepthRow + x, static_cast<size_t>(count) * sizeof(WORD));
        }
        const __m256i pass = TestDepthsAt<Func, Write>(depths, lanes.Depth, inSpan);
        if constexpr (Func != DepthNone && Write) {
            std::memcpy(start.DepthRow + x, depths, static_cast<size_t>(count) * sizeof(WORD));
        }
        if (_mm256_movemask_ps(_mm256_castsi256_ps(pass)) != 0) {
            _mm256_maskstore_epi32(reinterpret_cast<int*>(start.ColorRow + x), pass,
                                   CombineLanes<Chain>(stages, setup, lanes, runLevels));
        }
    }
};

template <DWORD Func, bool Write, PixelColorMode> struct Avx2StagedSpan : Avx2StagedSpanOf<Func, Write, 0> {};
template <DWORD Func, bool Write, PixelColorMode> struct Avx2ChainOfOne : Avx2StagedSpanOf<Func, Write, 1> {};
template <DWORD Func, bool Write, PixelColorMode> struct Avx2ChainOfTwo : Avx2StagedSpanOf<Func, Write, 2> {};

} // namespace

SpanFunction ChooseAvx2StagedSpanFunction(const RasterSnapshot& snapshot) {
    if (!ProcessorRunsAvx2Spans() || !snapshot.Stages->Vector.Usable) {
        return nullptr;
    }
    const DWORD func = SpanDepthFunc(snapshot);
    switch (snapshot.Stages->Vector.ModulateChain) {
    case 1:
        return ChooseDepthVariant<Avx2ChainOfOne, PixelColorMode::Combined>(func, snapshot.DepthWrite);
    case 2:
        return ChooseDepthVariant<Avx2ChainOfTwo, PixelColorMode::Combined>(func, snapshot.DepthWrite);
    default:
        return ChooseDepthVariant<Avx2StagedSpan, PixelColorMode::Combined>(func, snapshot.DepthWrite);
    }
}

#else

SpanFunction ChooseAvx2StagedSpanFunction(const RasterSnapshot& /*snapshot*/) {
    return nullptr;
}

#endif

} // namespace felvaro::ref
