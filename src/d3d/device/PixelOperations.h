// What happens to a pixel's colour after the texture stages, the same on every device: fog, the alpha
// test, blending with the colour already there, and the channels written. Also the fog a vertex stage
// computes.
#pragma once

#include "d3d/device/DeviceSettings.h"

#include <cmath>

namespace felvaro::device {

// Where a pixel's fog factor (1: no fog, 0: all fog colour) comes from.
enum class PixelFog {
    None,
    Interpolated, // the vertices' specular alpha: vertex fog, or the caller's own factor
    Depth,        // the table mode of the window depth z in [0, 1] (an affine projection)
    Eye,          // the table mode of the pixel's w, its distance along the view axis (a perspective one)
};

// The fog a vertex stage computes into each vertex's specular alpha; Mode D3DFOG_NONE when it computes
// none (fog off, a table mode set, or no vertex mode).
struct VertexFog {
    DWORD Mode = D3DFOG_NONE;
    bool Range = false; // the distance from the eye, not the depth along the view axis
    float Start = 0.0f;
    float End = 1.0f;
    float Density = 1.0f;
};

// A blend factor as a sum: One + Source * s + Dest * d + SourceAlpha * as + DestAlpha * ad for each
// channel (s and d the channel of the source and destination). Every factor but SRCALPHASAT is one.
struct BlendTerms {
    float One = 1.0f;
    float Source = 0.0f;
    float Dest = 0.0f;
    float SourceAlpha = 0.0f;
    float DestAlpha = 0.0f;
};

// The terms of a D3DBLEND_* factor; false for SRCALPHASAT, a minimum, which is no such sum.
bool MakeBlendTerms(DWORD factor, BlendTerms* terms);

struct PixelOperations {
    bool Active = false; // any of the below differs from writing the stage colour as it is
    bool AlphaTest = false;
    DWORD AlphaFunc = D3DCMP_ALWAYS; // the pixel's alpha in 8 bits against AlphaRef
    DWORD AlphaRef = 0;
    bool Blend = false;
    DWORD SourceBlend = D3DBLEND_ONE; // the BOTH* factors resolved to a source and a destination factor
    DWORD DestBlend = D3DBLEND_ZERO;
    DWORD BlendOp = D3DBLENDOP_ADD;
    DWORD WriteMask = 0xF; // D3DCOLORWRITEENABLE_*
    PixelFog Fog = PixelFog::None;
    DWORD FogMode = D3DFOG_NONE; // the table mode, for Depth and Eye
    float FogStart = 0.0f;
    float FogEnd = 1.0f;
    float FogDensity = 1.0f;
    Color4 FogColor;
    VertexFog Vertex; // what the vertex stage computes for PixelFog::Interpolated
    // The factors as sums and the operation as the signs of the two products, for a software device's
    // inner loop: result = SourceSign * s * Fs + DestSign * d * Fd. Not Linear: a minimum, a maximum or
    // SRCALPHASAT, for BlendColors.
    bool Linear = true;
    BlendTerms SourceTerms;
    BlendTerms DestTerms;
    float SourceSign = 1.0f;
    float DestSign = 0.0f;
};

PixelOperations MakePixelOperations(const DeviceSettings& state);

// The fog factor of a D3DFOG_* mode at a distance, in [0, 1]: (end - d) / (end - start) for LINEAR,
// e^-(density d) for EXP, e^-(density d)^2 for EXP2; 1 for NONE (and a LINEAR with start == end at or
// before its end).
inline float SaturateFog(float value) {
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

inline float FogFactor(DWORD mode, float distance, float start, float end, float density) {
    switch (mode) {
    case D3DFOG_LINEAR:
        if (end == start) {
            return distance < end ? 1.0f : 0.0f;
        }
        return SaturateFog((end - distance) / (end - start));
    case D3DFOG_EXP:
        return SaturateFog(std::exp(-density * distance));
    case D3DFOG_EXP2: {
        const float scaled = density * distance;
        return SaturateFog(std::exp(-scaled * scaled));
    }
    default:
        return 1.0f;
    }
}

// The colour a blend factor scales a side by, from the source (after fog) and destination colours,
// channels in [0, 1]. SRCALPHASAT scales alpha by 1.
Color4 BlendFactor(DWORD factor, const Color4& source, const Color4& destination);

// The blend of source and destination under the snapshot's factors and operation, clamped to [0, 1].
Color4 BlendColors(const PixelOperations& operations, const Color4& source, const Color4& destination);

// Sets the caps of what this file's operations do, which both devices draw alike: every blend factor (the
// BOTH* ones and saturation as a source only) and operation, the write mask, every alpha test, vertex fog
// of depth or range and table fog of depth or w.
void AddPixelOperationCaps(D3DCAPS8* caps);

// Whether an incoming value passes the D3DCMP_* test against the reference (an 8-bit alpha against
// D3DRS_ALPHAREF, a depth code against the stored one). Every other func passes, as D3DCMP_ALWAYS does.
// Inlined with a constant func, the switch folds away.
template <typename Value> inline bool PassesComparison(DWORD func, Value incoming, Value reference) {
    switch (func) {
    case D3DCMP_NEVER:
        return false;
    case D3DCMP_LESS:
        return incoming < reference;
    case D3DCMP_EQUAL:
        return incoming == reference;
    case D3DCMP_LESSEQUAL:
        return incoming <= reference;
    case D3DCMP_GREATER:
        return incoming > reference;
    case D3DCMP_NOTEQUAL:
        return incoming != reference;
    case D3DCMP_GREATEREQUAL:
        return incoming >= reference;
    default:
        return true;
    }
}

} // namespace felvaro::device
