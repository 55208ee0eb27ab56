// What happens to a pixel's colour after the texture stages, the same on every device: fog, the alpha
// test, blending with the colour already there, and the channels written. Also the fog a vertex stage
// computes.
#pragma once

#include "d3d/device/DeviceSettings.h"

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
};

PixelOperations MakePixelOperations(const DeviceSettings& state);

// The fog factor of a D3DFOG_* mode at a distance, in [0, 1]: (end - d) / (end - start) for LINEAR,
// e^-(density d) for EXP, e^-(density d)^2 for EXP2; 1 for NONE (and a LINEAR with start == end at or
// before its end).
float FogFactor(DWORD mode, float distance, float start, float end, float density);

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
