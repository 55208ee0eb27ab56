/*
 * Turns the device's render states into one record that says how a pixel's colour is fogged,
 * alpha-tested, blended and masked, and computes blends from it. MakePixelOperations first
 * resolves the blend factors and stores the operation, then derives from those stored values a
 * linear form: constant terms and two signs. Where that form exists an inner loop can multiply and
 * add; where it does not, Linear is false and BlendColors handles the case through a switch for
 * each factor and operation. The factor tables in MakeBlendTerms and BlendFactor describe the same
 * arithmetic, so a change to one must be matched in the other.
 */
#include "d3d/device/PixelOperations.h"

#include <algorithm>
#include <cmath>

namespace felvaro::device {

namespace {

// W fog needs a w that is a distance: the projection's last column is (0, 0, 0, 1) only when it is
// affine, and then every w is 1 and the depth serves instead.
bool IsAffine(const D3DMATRIX& projection) {
    // The comparison is exact. A usual perspective matrix has _34 = 1 and _44 = 0, so it fails
    // here and table fog takes the pixel's w.
    return projection._14 == 0.0f && projection._24 == 0.0f && projection._34 == 0.0f &&
           projection._44 == 1.0f;
}

// The BOTH* source factors set both sides, and the destination state is then ignored: BOTHSRCALPHA
// with a destination of ONE still gives SRCALPHA and INVSRCALPHA. Later steps read the resolved
// pair and have no case for the BOTH* values.
void ResolveBlendFactors(DWORD source, DWORD destination, PixelOperations* operations) {
    switch (source) {
    case D3DBLEND_BOTHSRCALPHA:
        operations->SourceBlend = D3DBLEND_SRCALPHA;
        operations->DestBlend = D3DBLEND_INVSRCALPHA;
        break;
    case D3DBLEND_BOTHINVSRCALPHA:
        operations->SourceBlend = D3DBLEND_INVSRCALPHA;
        operations->DestBlend = D3DBLEND_SRCALPHA;
        break;
    default:
        operations->SourceBlend = source;
        operations->DestBlend = destination;
        break;
    }
}

// Combines one channel and may leave [0, 1]: SUBTRACT with source 0.25, destination 0.75 and both
// factors 1 gives -0.5. BlendColors clamps the result.
float Combine(DWORD op, float source, float destination, float sourceFactor, float destFactor) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return source * sourceFactor - destination * destFactor;
    case D3DBLENDOP_REVSUBTRACT:
        return destination * destFactor - source * sourceFactor;
    case D3DBLENDOP_MIN: // the factors take no part in MIN and MAX
        return std::min(source, destination);
    case D3DBLENDOP_MAX:
        return std::max(source, destination);
    default:
        return source * sourceFactor + destination * destFactor;
    }
}

// The first test is false for a NaN as well, so a NaN becomes 0 and does not reach std::min.
float Saturate(float value) {
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

// The mode stays D3DFOG_NONE unless fog is on and no table mode is set, so fog is not computed for
// both vertices and pixels. The distances are copied regardless, since FogFactor returns 1 for
// NONE without reading them.
VertexFog MakeVertexFog(const DeviceSettings& state) {
    const RenderStateValues& render = state.Render;
    VertexFog fog;
    if (render.FogEnable != FALSE && render.FogTableMode == D3DFOG_NONE) {
        fog.Mode = render.FogVertexMode;
    }
    fog.Range = render.RangeFogEnable != FALSE;
    // Direct3D passes these states as the bits of a float inside a DWORD, so a plain numeric cast
    // would give a wrong distance.
    fog.Start = RenderStateFloat(render.FogStart);
    fog.End = RenderStateFloat(render.FogEnd);
    fog.Density = RenderStateFloat(render.FogDensity);
    return fog;
}

// The two signs of a linear operation; false for MIN and MAX.
bool MakeBlendSigns(DWORD op, float* sourceSign, float* destSign) {
    switch (op) {
    case D3DBLENDOP_ADD:
        *sourceSign = *destSign = 1.0f;
        return true;
    case D3DBLENDOP_SUBTRACT:
        *sourceSign = 1.0f;
        *destSign = -1.0f;
        return true;
    case D3DBLENDOP_REVSUBTRACT:
        *sourceSign = -1.0f;
        *destSign = 1.0f;
        return true;
    // The signs are left untouched here, so the caller must look at the result before using them.
    default:
        return false;
    }
}

} // namespace

// Starts from the defaults, One = 1 and the rest 0, so nothing remains from an earlier use of
// terms and each case sets only what differs.
bool MakeBlendTerms(DWORD factor, BlendTerms* terms) {
    *terms = BlendTerms{};
    switch (factor) {
    case D3DBLEND_ZERO:
        terms->One = 0.0f;
        return true;
    case D3DBLEND_SRCCOLOR:
    case D3DBLEND_INVSRCCOLOR:
        // An inverse factor is 1 minus the channel: INVSRCCOLOR gets One = 1 and Source = -1, so a
        // source channel of 0.25 gives 0.75. The alpha and destination pairs below follow the same
        // pattern.
        terms->One = factor == D3DBLEND_SRCCOLOR ? 0.0f : 1.0f;
        terms->Source = factor == D3DBLEND_SRCCOLOR ? 1.0f : -1.0f;
        return true;
    case D3DBLEND_SRCALPHA:
    case D3DBLEND_INVSRCALPHA:
        terms->One = factor == D3DBLEND_SRCALPHA ? 0.0f : 1.0f;
        terms->SourceAlpha = factor == D3DBLEND_SRCALPHA ? 1.0f : -1.0f;
        return true;
    case D3DBLEND_DESTALPHA:
    case D3DBLEND_INVDESTALPHA:
        terms->One = factor == D3DBLEND_DESTALPHA ? 0.0f : 1.0f;
        terms->DestAlpha = factor == D3DBLEND_DESTALPHA ? 1.0f : -1.0f;
        return true;
    case D3DBLEND_DESTCOLOR:
    case D3DBLEND_INVDESTCOLOR:
        terms->One = factor == D3DBLEND_DESTCOLOR ? 0.0f : 1.0f;
        terms->Dest = factor == D3DBLEND_DESTCOLOR ? 1.0f : -1.0f;
        return true;
    case D3DBLEND_SRCALPHASAT:
        return false;
    default: // D3DBLEND_ONE
        return true;
    }
}

namespace {

// The three results are stored before they are joined, because calling the functions inside the &&
// would skip the later ones after a false and leave their outputs unfilled.
void MakeLinearBlend(PixelOperations* operations) {
    const bool sourceLinear = MakeBlendTerms(operations->SourceBlend, &operations->SourceTerms);
    const bool destLinear = MakeBlendTerms(operations->DestBlend, &operations->DestTerms);
    const bool opLinear = MakeBlendSigns(operations->BlendOp, &operations->SourceSign, &operations->DestSign);
    operations->Linear = sourceLinear && destLinear && opLinear;
}

} // namespace

PixelOperations MakePixelOperations(const DeviceSettings& state) {
    const RenderStateValues& render = state.Render;
    PixelOperations operations;
    operations.AlphaTest = render.AlphaTestEnable != FALSE;
    operations.AlphaFunc = render.AlphaFunc;
    operations.AlphaRef = render.AlphaRef;
    operations.Blend = render.AlphaBlendEnable != FALSE;
    ResolveBlendFactors(render.SrcBlend, render.DestBlend, &operations);
    operations.BlendOp = render.BlendOp;
    // Must follow the resolved factors and BlendOp above, which it reads from operations rather
    // than from the render states.
    MakeLinearBlend(&operations);
    operations.WriteMask = render.ColorWriteEnable;
    if (render.FogEnable != FALSE) {
        // A table mode takes precedence over vertex fog. Without one the factor is interpolated
        // even when the vertex mode is NONE, which lets the caller supply its own in the specular
        // alpha.
        if (render.FogTableMode != D3DFOG_NONE) {
            operations.Fog = IsAffine(state.Projection) ? PixelFog::Depth : PixelFog::Eye;
        } else {
            operations.Fog = PixelFog::Interpolated;
        }
    }
    operations.FogMode = render.FogTableMode;
    operations.FogStart = RenderStateFloat(render.FogStart);
    operations.FogEnd = RenderStateFloat(render.FogEnd);
    operations.FogDensity = RenderStateFloat(render.FogDensity);
    operations.FogColor = ToColor4(static_cast<D3DCOLOR>(render.FogColor));
    operations.Vertex = MakeVertexFog(state);
    // Only the colour channels count: the back buffer keeps no alpha.
    constexpr DWORD colorChannels =
        D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE;
    // A mask of red, green and blue without alpha therefore still counts as writing everything,
    // while a mask lacking red makes the operations active.
    operations.Active = operations.AlphaTest || operations.Blend || operations.Fog != PixelFog::None ||
                        (operations.WriteMask & colorChannels) != colorChannels;
    return operations;
}

Color4 BlendFactor(DWORD factor, const Color4& source, const Color4& destination) {
    const float as = source.A;
    const float ad = destination.A;
    switch (factor) {
    case D3DBLEND_ZERO:
        return {0.0f, 0.0f, 0.0f, 0.0f};
    case D3DBLEND_SRCCOLOR:
        return source;
    case D3DBLEND_INVSRCCOLOR:
        return {1.0f - source.R, 1.0f - source.G, 1.0f - source.B, 1.0f - as};
    case D3DBLEND_SRCALPHA:
        return {as, as, as, as};
    case D3DBLEND_INVSRCALPHA:
        return {1.0f - as, 1.0f - as, 1.0f - as, 1.0f - as};
    case D3DBLEND_DESTALPHA:
        return {ad, ad, ad, ad};
    case D3DBLEND_INVDESTALPHA:
        return {1.0f - ad, 1.0f - ad, 1.0f - ad, 1.0f - ad};
    case D3DBLEND_DESTCOLOR:
        return destination;
    case D3DBLEND_INVDESTCOLOR:
        return {1.0f - destination.R, 1.0f - destination.G, 1.0f - destination.B, 1.0f - ad};
    case D3DBLEND_SRCALPHASAT: {
        // With a source alpha of 0.75 and a destination alpha of 0.5 this is min(0.75, 0.5) = 0.5
        // for the colour channels.
        const float f = std::min(as, 1.0f - ad);
        return {f, f, f, 1.0f};
    }
    default: // D3DBLEND_ONE
        return {1.0f, 1.0f, 1.0f, 1.0f};
    }
}

// Both factors come from the unblended colours. With SRCALPHA, INVSRCALPHA and ADD, a source red
// of 1 at alpha 0.25 over a destination red of 0.5 gives 1 * 0.25 + 0.5 * 0.75 = 0.625.
Color4 BlendColors(const PixelOperations& operations, const Color4& source, const Color4& destination) {
    const Color4 sourceFactor = BlendFactor(operations.SourceBlend, source, destination);
    const Color4 destFactor = BlendFactor(operations.DestBlend, source, destination);
    const DWORD op = operations.BlendOp;
    return {Saturate(Combine(op, source.R, destination.R, sourceFactor.R, destFactor.R)),
            Saturate(Combine(op, source.G, destination.G, sourceFactor.G, destFactor.G)),
            Saturate(Combine(op, source.B, destination.B, sourceFactor.B, destFactor.B)),
            Saturate(Combine(op, source.A, destination.A, sourceFactor.A, destFactor.A))};
}

// The blend and alpha-compare caps are overwritten, while the misc, raster and shade caps are
// added with |=, so the caller must have initialised those and keeps the bits it set.
void AddPixelOperationCaps(D3DCAPS8* caps) {
    constexpr DWORD destFactors =
        D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCCOLOR | D3DPBLENDCAPS_INVSRCCOLOR |
        D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA | D3DPBLENDCAPS_DESTALPHA |
        D3DPBLENDCAPS_INVDESTALPHA | D3DPBLENDCAPS_DESTCOLOR | D3DPBLENDCAPS_INVDESTCOLOR;
    caps->SrcBlendCaps =
        destFactors | D3DPBLENDCAPS_SRCALPHASAT | D3DPBLENDCAPS_BOTHSRCALPHA | D3DPBLENDCAPS_BOTHINVSRCALPHA;
    caps->DestBlendCaps = destFactors;
    caps->AlphaCmpCaps = D3DPCMPCAPS_NEVER | D3DPCMPCAPS_LESS | D3DPCMPCAPS_EQUAL | D3DPCMPCAPS_LESSEQUAL |
                         D3DPCMPCAPS_GREATER | D3DPCMPCAPS_NOTEQUAL | D3DPCMPCAPS_GREATEREQUAL |
                         D3DPCMPCAPS_ALWAYS;
    caps->PrimitiveMiscCaps |= D3DPMISCCAPS_BLENDOP | D3DPMISCCAPS_COLORWRITEENABLE;
    caps->RasterCaps |= D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_FOGRANGE |
                        D3DPRASTERCAPS_ZFOG | D3DPRASTERCAPS_WFOG;
    caps->ShadeCaps |= D3DPSHADECAPS_ALPHAGOURAUDBLEND | D3DPSHADECAPS_FOGGOURAUD;
}

} // namespace felvaro::device
