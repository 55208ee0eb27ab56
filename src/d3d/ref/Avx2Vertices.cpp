// Vertex processing eight vertices at a time with AVX2: the same operations in the same order as the
// one-by-one path, lane by lane, so the results are the same to the bit. The file is compiled without
// contraction into fused multiply-adds (as is the one-by-one path), and its functions for AVX2 alone, so
// the library still runs (one vertex at a time) where AVX2 is missing. The powers of specular highlights
// and spot cones are taken lane by lane with the same functions as one by one.
#include "d3d/ref/VertexProcessing.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The macro is set just where the target attribute and __builtin_cpu_supports exist. Elsewhere it
// stays undefined, counts as 0 in the #if below, and the stub at the end takes over.
#define FELVARO_HAVE_AVX2_VERTICES 1
#include <immintrin.h>
#endif

namespace felvaro::ref {

#if FELVARO_HAVE_AVX2_VERTICES

// FMA is left out of the target on purpose: a fused multiply-add rounds once instead of twice, and
// the results would then differ in their last bits from those of separate operations.
#define FELVARO_AVX2 __attribute__((target("avx2")))

namespace {

// Also the size of the arrays that registers are spilled to; it has to match the eight floats of
// an __m256.
constexpr int Lanes = 8;

// One register per component, not per vertex: lane i of X, Y and Z together is the vector of
// vertex i.
struct Float3x8 {
    __m256 X, Y, Z;
};

struct Color4x8 {
    __m256 R, G, B, A;
};

FELVARO_AVX2 inline __m256 Splat(float value) {
    return _mm256_set1_ps(value);
}

FELVARO_AVX2 inline __m256 Add(__m256 a, __m256 b) {
    return _mm256_add_ps(a, b);
}
FELVARO_AVX2 inline __m256 Subtract(__m256 a, __m256 b) {
    return _mm256_sub_ps(a, b);
}
FELVARO_AVX2 inline __m256 Multiply(__m256 a, __m256 b) {
    return _mm256_mul_ps(a, b);
}
// Lanes of whenTrue where mask is set, of whenFalse elsewhere.
FELVARO_AVX2 inline __m256 Select(__m256 mask, __m256 whenTrue, __m256 whenFalse) {
    // The blend looks at the sign bit of each mask lane and takes its second operand where it is
    // set, hence the swapped order. Both inputs are computed beforehand for all lanes, so an
    // unwanted infinity or NaN may arise in one and be dropped here.
    return _mm256_blendv_ps(whenFalse, whenTrue, mask);
}

FELVARO_AVX2 inline __m256 Dot(const Float3x8& a, const Float3x8& b) {
    // The sum is (x + y) + z. Float addition is not associative, so another grouping could change
    // the last bit.
    return Add(Add(Multiply(a.X, b.X), Multiply(a.Y, b.Y)), Multiply(a.Z, b.Z));
}

// As Normalize: a / |a|, or zero where the length is zero or not finite.
FELVARO_AVX2 inline Float3x8 Normalize(const Float3x8& a) {
    const __m256 length = _mm256_sqrt_ps(Dot(a, a));
    // Both comparisons are ordered, so a NaN length fails them too. Squares that overflow give an
    // infinite length and hence a zero vector.
    const __m256 usable = _mm256_and_ps(_mm256_cmp_ps(length, _mm256_setzero_ps(), _CMP_GT_OQ),
                                        _mm256_cmp_ps(length, Splat(INFINITY), _CMP_LT_OQ));
    // A zero length makes this infinite and the products NaN; the Select calls below replace those
    // lanes with zero.
    const __m256 scale = _mm256_div_ps(Splat(1.0f), length);
    const __m256 zero = _mm256_setzero_ps();
    return {Select(usable, Multiply(a.X, scale), zero), Select(usable, Multiply(a.Y, scale), zero),
            Select(usable, Multiply(a.Z, scale), zero)};
}

// As std::clamp(value, 0, 1): a NaN stays a NaN.
FELVARO_AVX2 inline __m256 Saturate(__m256 value) {
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = Splat(1.0f);
    // Compare and select instead of min and max instructions, which return their second operand
    // for a NaN. Here a NaN fails both comparisons and passes through, while 1.5 passes the first
    // and becomes 1 in the second.
    const __m256 low = Select(_mm256_cmp_ps(value, zero, _CMP_LT_OQ), zero, value);
    return Select(_mm256_cmp_ps(one, low, _CMP_LT_OQ), one, low);
}

// sum += light * material * scale where mask is set (as Accumulate, channels R, G, B).
FELVARO_AVX2 inline void Accumulate(Color4x8* sum, const Color4& light, const Color4x8& material,
                                    __m256 scale, __m256 mask) {
    // Lanes outside the mask keep their old sum instead of adding a zero product, because scale
    // may be infinite or NaN there. The alpha of sum is left alone.
    sum->R = Select(mask, Add(sum->R, Multiply(Multiply(Splat(light.R), material.R), scale)), sum->R);
    sum->G = Select(mask, Add(sum->G, Multiply(Multiply(Splat(light.G), material.G), scale)), sum->G);
    sum->B = Select(mask, Add(sum->B, Multiply(Multiply(Splat(light.B), material.B), scale)), sum->B);
}

FELVARO_AVX2 inline Color4x8 SplatColor(const Color4& color) {
    return {Splat(color.R), Splat(color.G), Splat(color.B), Splat(color.A)};
}

FELVARO_AVX2 inline Color4x8 Pick(MaterialSource source, const Color4& material,
                                  const Color4x8& vertexDiffuse, const Color4x8& vertexSpecular) {
    // The source is the same for the whole draw, so one choice serves all eight lanes; the
    // material's single colour is spread over them to give the candidates one type.
    return PickMaterialColor(source, SplatColor(material), vertexDiffuse, vertexSpecular);
}

// The floats at byte offset offset of eight vertices stride bytes apart.
FELVARO_AVX2 inline __m256 Gather(const BYTE* first, __m256i byteOffsets, int offset) {
    // The scale of 1 makes the offsets count bytes, so the stride need not be a multiple of the
    // float size.
    return _mm256_i32gather_ps(reinterpret_cast<const float*>(first + offset), byteOffsets, 1);
}

FELVARO_AVX2 inline Float3x8 GatherFloat3(const BYTE* first, __m256i byteOffsets, int offset) {
    return {Gather(first, byteOffsets, offset), Gather(first, byteOffsets, offset + 4),
            Gather(first, byteOffsets, offset + 8)};
}

FELVARO_AVX2 inline __m256 ToChannel(__m256i color, int shift) {
    // The shift is logical, so the top channel brings no sign bits along, and the mask drops the
    // channels above. For 0x80FF4000 and shift 16 the shift gives 0x80FF and the mask 0xFF, which
    // scales to 1.0.
    const __m256i byte =
        _mm256_and_si256(_mm256_srl_epi32(color, _mm_cvtsi32_si128(shift)), _mm256_set1_epi32(0xff));
    return Multiply(_mm256_cvtepi32_ps(byte), Splat(1.0f / 255.0f));
}

// As ToColor4(D3DCOLOR): each 8-bit channel times 1/255.
FELVARO_AVX2 inline Color4x8 GatherColor(const BYTE* first, __m256i byteOffsets, int offset) {
    const __m256i color =
        _mm256_i32gather_epi32(reinterpret_cast<const int*>(first + offset), byteOffsets, 1);
    // A D3DCOLOR holds alpha in its top byte, then red, green and blue downwards.
    return {ToChannel(color, 16), ToChannel(color, 8), ToChannel(color, 0), ToChannel(color, 24)};
}

// As TransformPoint, TransformAffinePoint and TransformDirection (row vectors times m).
FELVARO_AVX2 inline __m256 Row(const Float3x8& p, float m1, float m2, float m3) {
    // With row vectors, m1 to m3 are the entries of one matrix column, and the result is one
    // component of the product.
    return Add(Add(Multiply(p.X, Splat(m1)), Multiply(p.Y, Splat(m2))), Multiply(p.Z, Splat(m3)));
}

struct Float4x8 {
    __m256 X, Y, Z, W;
};

FELVARO_AVX2 inline Float4x8 TransformPoint(const Float3x8& p, const D3DMATRIX& m) {
    // Each component takes its own column, and the translation from the fourth row is added last.
    return {Add(Row(p, m._11, m._21, m._31), Splat(m._41)), Add(Row(p, m._12, m._22, m._32), Splat(m._42)),
            Add(Row(p, m._13, m._23, m._33), Splat(m._43)), Add(Row(p, m._14, m._24, m._34), Splat(m._44))};
}

// The fourth column is not evaluated, so this suits only matrices that leave w at 1.
FELVARO_AVX2 inline Float3x8 TransformAffinePoint(const Float3x8& p, const D3DMATRIX& m) {
    return {Add(Row(p, m._11, m._21, m._31), Splat(m._41)), Add(Row(p, m._12, m._22, m._32), Splat(m._42)),
            Add(Row(p, m._13, m._23, m._33), Splat(m._43))};
}

FELVARO_AVX2 inline Float3x8 TransformDirection(const Float3x8& d, const Matrix3& m) {
    // There is no translation to add: a direction does not depend on where the vertex is.
    return {Row(d, m.M[0][0], m.M[1][0], m.M[2][0]), Row(d, m.M[0][1], m.M[1][1], m.M[2][1]),
            Row(d, m.M[0][2], m.M[1][2], m.M[2][2])};
}

// Bits of outcode where mask is set.
FELVARO_AVX2 inline __m256i Bits(__m256 mask, DWORD outcode) {
    // A set lane is all ones, so the AND yields the whole outcode there and zero elsewhere.
    return _mm256_and_si256(_mm256_castps_si256(mask), _mm256_set1_epi32(static_cast<int>(outcode)));
}

FELVARO_AVX2 inline __m256 IsFinite(__m256 value) {
    // Clearing the sign bit gives the absolute value. Infinity is not less than infinity and a NaN
    // fails the ordered comparison, so both count as not finite.
    return _mm256_cmp_ps(_mm256_andnot_ps(Splat(-0.0f), value), Splat(INFINITY), _CMP_LT_OQ);
}

FELVARO_AVX2 inline __m256 IsLess(__m256 a, __m256 b) {
    return _mm256_cmp_ps(a, b, _CMP_LT_OQ);
}

// As ComputeOutcode.
FELVARO_AVX2 __m256i ComputeOutcodes(const Float4x8& p, const GuardBand& band) {
    const __m256 allFinite = _mm256_and_ps(_mm256_and_ps(IsFinite(p.X), IsFinite(p.Y)),
                                           _mm256_and_ps(IsFinite(p.Z), IsFinite(p.W)));
    // Flipping the sign bit negates w without any rounding.
    const __m256 minusW = _mm256_xor_ps(p.W, Splat(-0.0f));
    // The comparisons are strict, so a point exactly on a plane is inside. With w = 2, x = -3 sets
    // OutcodeLeft and x = -2 does not.
    __m256i code =
        _mm256_or_si256(Bits(IsLess(p.X, minusW), OutcodeLeft), Bits(IsLess(p.W, p.X), OutcodeRight));
    code = _mm256_or_si256(code, Bits(IsLess(p.Y, minusW), OutcodeBottom));
    code = _mm256_or_si256(code, Bits(IsLess(p.W, p.Y), OutcodeTop));
    code = _mm256_or_si256(code, Bits(IsLess(p.Z, _mm256_setzero_ps()), OutcodeNear));
    code = _mm256_or_si256(code, Bits(IsLess(p.W, p.Z), OutcodeFar));
    // Unlike the plane tests this one includes equality: w equal to MinClipW already counts as
    // behind the eye.
    code = _mm256_or_si256(code, Bits(_mm256_cmp_ps(p.W, Splat(MinClipW), _CMP_LE_OQ), OutcodeBehindEye));
    // The guard limits are scaled by w as well. With a band.Left of -4 and w = 2 the limit is -8:
    // x = -5 is merely left of the view, x = -9 is outside the guard band too.
    code = _mm256_or_si256(code, Bits(IsLess(p.X, Multiply(Splat(band.Left), p.W)), OutcodeGuardLeft));
    code = _mm256_or_si256(code, Bits(IsLess(Multiply(Splat(band.Right), p.W), p.X), OutcodeGuardRight));
    code = _mm256_or_si256(code, Bits(IsLess(p.Y, Multiply(Splat(band.Bottom), p.W)), OutcodeGuardBottom));
    code = _mm256_or_si256(code, Bits(IsLess(Multiply(Splat(band.Top), p.W), p.Y), OutcodeGuardTop));
    // A lane with an infinite or NaN coordinate gets OutcodeNotFinite alone; the bits gathered
    // above mean nothing there and are thrown away.
    return _mm256_blendv_epi8(_mm256_set1_epi32(static_cast<int>(OutcodeNotFinite)), code,
                              _mm256_castps_si256(allFinite));
}

// As Attenuation.
FELVARO_AVX2 inline __m256 Attenuation(const CameraLight& light, __m256 distance) {
    // Three zero factors mean no attenuation. Without this case the denominator would be zero and
    // the strength FLT_MAX.
    if (light.Attenuation0 == 0.0f && light.Attenuation1 == 0.0f && light.Attenuation2 == 0.0f) {
        return Splat(1.0f);
    }
    const __m256 denominator =
        Add(Add(Splat(light.Attenuation0), Multiply(Splat(light.Attenuation1), distance)),
            Multiply(Multiply(Splat(light.Attenuation2), distance), distance));
    // A zero, negative, tiny or NaN denominator gives FLT_MAX instead of an infinity or a negative
    // strength. With factors 1, 0 and 0.25 at distance 2 the denominator is 2 and the strength
    // 0.5.
    return Select(_mm256_cmp_ps(denominator, Splat(1.0f / FLT_MAX), _CMP_GT_OQ),
                  _mm256_div_ps(Splat(1.0f), denominator), Splat(FLT_MAX));
}

// Lane by lane: the spot factor and the specular power need pow, which has no vector form here.
template <typename Function>
FELVARO_AVX2 inline __m256 EachLane(__m256 mask, __m256 values, const Function& function) {
    // The aligned store and load below need the 32-byte alignment.
    alignas(32) float lanes[Lanes];
    _mm256_store_ps(lanes, values);
    // One bit per lane: for 0b00000101 the function runs for lanes 0 and 2, and the other lanes
    // return their input unchanged.
    const int active = _mm256_movemask_ps(mask);
    for (int lane = 0; lane < Lanes; ++lane) {
        if (active & (1 << lane)) {
            lanes[lane] = function(lane, lanes[lane]);
        }
    }
    return _mm256_load_ps(lanes);
}

FELVARO_AVX2 inline __m256 ApplySpotFactor(const CameraLight& light, const Float3x8& toLight, __m256 strength,
                                           __m256 mask) {
    alignas(32) float x[Lanes];
    alignas(32) float y[Lanes];
    alignas(32) float z[Lanes];
    _mm256_store_ps(x, toLight.X);
    _mm256_store_ps(y, toLight.Y);
    _mm256_store_ps(z, toLight.Z);
    // EachLane passes the lane number along so that the callback can pick the matching direction
    // from the three arrays; the values it walks through are the strengths.
    return EachLane(mask, strength, [&](int lane, float value) {
        return value * SpotFactor(light, {x[lane], y[lane], z[lane]});
    });
}

struct Lit8 {
    Color4x8 Diffuse;
    Color4x8 Specular;
};

// As LightVertex, for eight vertices.
FELVARO_AVX2 Lit8 LightVertices(const LightingSnapshot& lighting, const Float3x8& cameraPos,
                                const Float3x8& normal, const Color4x8& vertexDiffuse,
                                const Color4x8& vertexSpecular) {
    const Color4x8 diffuseMaterial =
        Pick(lighting.DiffuseSource, lighting.MaterialDiffuse, vertexDiffuse, vertexSpecular);
    const Color4x8 ambientMaterial =
        Pick(lighting.AmbientSource, lighting.MaterialAmbient, vertexDiffuse, vertexSpecular);
    const Color4x8 specularMaterial =
        Pick(lighting.SpecularSource, lighting.MaterialSpecular, vertexDiffuse, vertexSpecular);
    const __m256 all = _mm256_castsi256_ps(_mm256_set1_epi32(-1));

    // The sum starts from the emissive colour. Its alpha is not used: the result takes alpha from
    // the diffuse material.
    Color4x8 diffuse =
        Pick(lighting.EmissiveSource, lighting.MaterialEmissive, vertexDiffuse, vertexSpecular);
    Accumulate(&diffuse, lighting.GlobalAmbient, ambientMaterial, Splat(1.0f), all);
    const __m256 zero = _mm256_setzero_ps();
    Color4x8 specular{zero, zero, zero, zero};
    const Float3x8 minusPos{Multiply(cameraPos.X, Splat(-1.0f)), Multiply(cameraPos.Y, Splat(-1.0f)),
                            Multiply(cameraPos.Z, Splat(-1.0f))};
    // The camera sits at the origin of this space, so a local viewer lies along minus the
    // position. Otherwise one direction, towards negative z, serves all vertices and saves the
    // normalisation.
    const Float3x8 toViewer = lighting.LocalViewer ? Normalize(minusPos) : Float3x8{zero, zero, Splat(-1.0f)};
    for (UINT index = 0; index < lighting.LightCount; ++index) {
        const CameraLight& light = lighting.Lights[index];
        // For a directional light these values stay: one direction for all lanes, not normalised
        // here, with full strength and no range test.
        Float3x8 toLight{Splat(light.Direction.X * -1.0f), Splat(light.Direction.Y * -1.0f),
                         Splat(light.Direction.Z * -1.0f)};
        __m256 strength = Splat(1.0f);
        __m256 active = all;
        if (light.Type != D3DLIGHT_DIRECTIONAL) {
            const Float3x8 offset{Subtract(Splat(light.Position.X), cameraPos.X),
                                  Subtract(Splat(light.Position.Y), cameraPos.Y),
                                  Subtract(Splat(light.Position.Z), cameraPos.Z)};
            const __m256 distance = _mm256_sqrt_ps(Dot(offset, offset));
            // "Not greater, or unordered": a vertex exactly at the range is still lit, and a NaN
            // distance stays active instead of hiding the light.
            active = _mm256_cmp_ps(distance, Splat(light.Range), _CMP_NGT_UQ);
            toLight = Normalize(offset);
            strength = Attenuation(light, distance);
            if (light.Type == D3DLIGHT_SPOT) {
                // This has to follow Attenuation, whose result it scales. Lanes beyond the range
                // are skipped, which saves their powers.
                strength = ApplySpotFactor(light, toLight, strength, active);
            }
        }
        // Lanes with no strength left, such as those outside a spot cone when its factor is zero,
        // drop out before further work. A NaN strength stays active.
        active = _mm256_and_ps(active, _mm256_cmp_ps(strength, zero, _CMP_NEQ_UQ));
        // Added before the facing test, because a light's ambient part also reaches surfaces
        // turned away from it.
        Accumulate(&diffuse, light.Ambient, ambientMaterial, strength, active);
        const __m256 normalDotLight = Dot(normal, toLight);
        // "Not less or equal, or unordered": a zero product does not face the light, a NaN does. A
        // vertex exactly at the light's position has a zero toLight, so it receives the ambient
        // part alone.
        const __m256 facing = _mm256_and_ps(active, _mm256_cmp_ps(normalDotLight, zero, _CMP_NLE_UQ));
        Accumulate(&diffuse, light.Diffuse, diffuseMaterial, Multiply(strength, normalDotLight), facing);
        // The highlight is the costliest part, with up to eight calls of pow, so it is skipped
        // when no lane faces the light.
        if (lighting.Specular && _mm256_movemask_ps(facing) != 0) {
            const Float3x8 halfway = Normalize(
                {Add(toLight.X, toViewer.X), Add(toLight.Y, toViewer.Y), Add(toLight.Z, toViewer.Z)});
            const __m256 normalDotHalfway = Dot(normal, halfway);
            // A negative base with a fractional exponent would make pow return NaN, so it is
            // raised to zero first.
            const __m256 clamped =
                Select(_mm256_cmp_ps(normalDotHalfway, zero, _CMP_LT_OQ), zero, normalDotHalfway);
            const __m256 power =
                EachLane(facing, clamped, [&](int, float value) { return std::pow(value, lighting.Power); });
            // For a clamped product of 0.5, a power of 2 and a strength of 0.5, the scale is 0.25
            // * 0.5 = 0.125.
            Accumulate(&specular, light.Specular, specularMaterial, Multiply(strength, power), facing);
        }
    }
    // Clamping waits until all lights are summed; clamping after each light would change the
    // result where a negative light colour follows a bright one.
    return {{Saturate(diffuse.R), Saturate(diffuse.G), Saturate(diffuse.B), Saturate(diffuseMaterial.A)},
            {Saturate(specular.R), Saturate(specular.G), Saturate(specular.B), Saturate(specularMaterial.A)}};
}

// The eight results, lane by lane, into out[0 .. 8).
FELVARO_AVX2 void StoreVertices(const Float4x8& position, const Color4x8& diffuse, const Color4x8& specular,
                                __m256i outcode, ClipVertex* out) {
    // Turns the layout round: twelve registers of one component each become rows, and the loop
    // below reads one column per vertex.
    alignas(32) float lanes[12][Lanes];
    alignas(32) DWORD codes[Lanes];
    const __m256 values[12] = {position.X, position.Y, position.Z, position.W, diffuse.R,  diffuse.G,
                               diffuse.B,  diffuse.A,  specular.R, specular.G, specular.B, specular.A};
    for (int value = 0; value < 12; ++value) {
        _mm256_store_ps(lanes[value], values[value]);
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(codes), outcode);
    for (int lane = 0; lane < Lanes; ++lane) {
        ClipVertex& vertex = out[lane];
        vertex.Position = {lanes[0][lane], lanes[1][lane], lanes[2][lane], lanes[3][lane]};
        vertex.Diffuse = {lanes[4][lane], lanes[5][lane], lanes[6][lane], lanes[7][lane]};
        vertex.Specular = {lanes[8][lane], lanes[9][lane], lanes[10][lane], lanes[11][lane]};
        vertex.Outcode = codes[lane];
    }
}

// As ProcessVertices for eight vertices.
FELVARO_AVX2 void ProcessEight(const VertexSnapshot& snapshot, const BYTE* first, __m256i byteOffsets,
                               ClipVertex* out) {
    const VertexLayout& layout = snapshot.Layout;
    // The position is read from the start of the vertex; the other elements have offsets in the
    // layout, negative when absent.
    const Float3x8 objectPos = GatherFloat3(first, byteOffsets, 0);
    const Float4x8 position = TransformPoint(objectPos, snapshot.WorldViewProjection);
    const __m256i outcode = ComputeOutcodes(position, snapshot.Guard);
    const __m256 zero = _mm256_setzero_ps();
    // A vertex without a diffuse colour counts as opaque white, one without a specular colour as
    // zero in all four channels.
    const Color4x8 vertexDiffuse = layout.DiffuseOffset >= 0
                                       ? GatherColor(first, byteOffsets, layout.DiffuseOffset)
                                       : SplatColor({1.0f, 1.0f, 1.0f, 1.0f});
    const Color4x8 vertexSpecular = layout.SpecularOffset >= 0
                                        ? GatherColor(first, byteOffsets, layout.SpecularOffset)
                                        : Color4x8{zero, zero, zero, zero};
    // Without lighting the vertex colours go out as they are; they already lie within 0 to 1.
    if (!snapshot.Lighting) {
        StoreVertices(position, vertexDiffuse, vertexSpecular, outcode, out);
        return;
    }
    // Without normals this zero vector stays, so no finite light direction counts as facing, and
    // just the emissive and ambient parts remain.
    Float3x8 normal{zero, zero, zero};
    if (layout.NormalOffset >= 0) {
        normal =
            TransformDirection(GatherFloat3(first, byteOffsets, layout.NormalOffset), snapshot.NormalMatrix);
        normal = snapshot.NormalizeNormals ? Normalize(normal) : normal;
    }
    // Lighting works in camera space, so the position is transformed a second time, by WorldView
    // alone.
    const Float3x8 cameraPos = TransformAffinePoint(objectPos, snapshot.WorldView);
    const Lit8 lit = LightVertices(snapshot.LightingInputs, cameraPos, normal, vertexDiffuse, vertexSpecular);
    StoreVertices(position, lit.Diffuse, lit.Specular, outcode, out);
}

FELVARO_AVX2 UINT ProcessGroups(const VertexSnapshot& snapshot, const BYTE* first, UINT stride, UINT count,
                                ClipVertex* out) {
    const int step = static_cast<int>(stride);
    // The offsets are relative to a group's first vertex, so one set serves all groups: for a
    // stride of 32 they run from 0 to 224.
    const __m256i byteOffsets =
        _mm256_setr_epi32(0, step, 2 * step, 3 * step, 4 * step, 5 * step, 6 * step, 7 * step);
    const UINT groups = count / Lanes;
    // Gathers do not set the processor's own prefetching going: the vertices a few groups ahead are asked
    // for by hand, a cache line at a time.
    const size_t groupBytes = static_cast<size_t>(Lanes) * stride;
    // The end of the vertex data, which keeps the prefetch loop from running past it. With a
    // stride of 32 a group is 256 bytes, and group 0 asks for bytes 1024 to 1279 in four steps, if
    // there are that many.
    const size_t bytes = static_cast<size_t>(count) * stride;
    for (UINT group = 0; group < groups; ++group) {
        const size_t offset = group * groupBytes;
        for (size_t ahead = offset + 4 * groupBytes; ahead < std::min(offset + 5 * groupBytes, bytes);
             ahead += 64) {
            _mm_prefetch(reinterpret_cast<const char*>(first + ahead), _MM_HINT_T0);
        }
        ProcessEight(snapshot, first + offset, byteOffsets, out + group * Lanes);
    }
    // The number of vertices done, rounded down to whole groups: a count of 20 gives 16, and the
    // last four are left to the caller.
    return groups * Lanes;
}

bool HasAvx2() {
    // A static local, so the processor is asked once and later calls read the stored answer.
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

} // namespace

UINT ProcessVerticesEightWide(const VertexSnapshot& snapshot, const BYTE* first, UINT stride, UINT count,
                              ClipVertex* out) {
    // The check comes before any AVX2 function is entered, since those instructions would fault on
    // a processor without them. Zero means that nothing was written to out.
    return HasAvx2() ? ProcessGroups(snapshot, first, stride, count, out) : 0;
}

#else

UINT ProcessVerticesEightWide(const VertexSnapshot& /*snapshot*/, const BYTE* /*first*/, UINT /*stride*/,
                              UINT /*count*/, ClipVertex* /*out*/) {
    // The same answer as on a processor without AVX2, so callers need no case of their own for
    // this platform.
    return 0;
}

#endif

} // namespace felvaro::ref
