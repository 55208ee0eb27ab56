// Triangle setup: vertices snapped to a fixed-point grid, the edges as exact per-row pixel limits (the
// top-left fill rule), and the attribute planes of depth, 1/w and colours.
#pragma once

#include "d3d/ref/RasterSnapshot.h"
#include "d3d/ref/TexCoordProcessing.h"
#include "d3d/ref/ViewportMapping.h"

#include <cstdint>

namespace felvaro::ref {

using namespace felvaro::device;

// Window coordinates are snapped to 1/256 pixel.
inline constexpr int SubpixelBits = 8;
inline constexpr std::int64_t SubpixelScale = std::int64_t{1} << SubpixelBits;

// floor(N / D) of a numerator that grows by a fixed step from row to row, kept exact without division:
// N = Quotient * D + Remainder with 0 <= Remainder < D.
struct EdgeLimit {
    std::int64_t Quotient = 0;
    std::int64_t Remainder = 0;
    std::int64_t Divisor = 1;
    std::int64_t StepQuotient = 0;
    std::int64_t StepRemainder = 0;

    void Step() {
        Quotient += StepQuotient;
        Remainder += StepRemainder;
        if (Remainder >= Divisor) {
            Quotient += 1;
            Remainder -= Divisor;
        }
    }
};

// value(x, y) = Origin + Dx * (x - OriginX) + Dy * (y - OriginY), x and y in pixels.
struct AttributePlane {
    float Origin = 0.0f;
    float Dx = 0.0f;
    float Dy = 0.0f;
};

// Triangles at most this many columns wide are tested pixel by pixel, which needs no division.
inline constexpr int PixelTestedColumns = 8;

struct TriangleSetup {
    int FirstRow = 0; // inclusive
    int LastRow = -1; // inclusive
    int MinColumn = 0;
    int MaxColumn = -1;
    // A narrow triangle covers pixel (x, y) of the current row when, for every edge, EdgeValues[i] +
    // EdgeStepsX[i] * (x - MinColumn) >= 0: the edge functions at the row's first column, less the fill
    // rule's bias. The same pixels as the limits below would give, without dividing.
    bool TestsEachPixel = false;
    std::int64_t EdgeValues[3] = {};
    std::int64_t EdgeStepsX[3] = {};
    std::int64_t EdgeStepsY[3] = {};
    // Otherwise a pixel (x, y) is covered when x >= -LeftLimits[i].Quotient for every left limit,
    // x <= RightLimits[i].Quotient for every right limit, and every row test is >= 0.
    EdgeLimit LeftLimits[3];
    EdgeLimit RightLimits[3];
    std::int64_t RowTests[3] = {};
    std::int64_t RowTestSteps[3] = {};
    int LeftCount = 0;
    int RightCount = 0;
    int RowTestCount = 0;
    float OriginX = 0.0f;
    float OriginY = 0.0f;
    AttributePlane Depth;
    AttributePlane InvW;
    AttributePlane Diffuse[3];  // r/w, g/w, b/w
    AttributePlane Specular[3]; // r/w, g/w, b/w (Combined colour mode only)
    DWORD ConstantColor = 0;    // Constant colour mode
    // With textures, the alpha of the diffuse colour (a/w) and the coordinates of each stage with
    // coordinates: s/w, t/w, q/w.
    AttributePlane DiffuseAlpha;
    AttributePlane Coords[MaxTextureStages][3];
};

// The texture coordinates of a triangle's three vertices, CoordsPerStage floats for each of the snapshot's
// CoordStages (null for none).
using CornerCoords = const float* [3];

// Prepares triangle (a, b, c) for rasterisation; flat is the vertex whose colours flat shading uses.
// FALSE when nothing is to be drawn: zero area, a culled winding, or no pixel inside the scissor rectangle.
BOOL SetupTriangle(const RasterSnapshot& snapshot, const WindowVertex& a, const WindowVertex& b,
                   const WindowVertex& c, const WindowVertex& flat, TriangleSetup* setup,
                   const CornerCoords& coords = {nullptr, nullptr, nullptr});

// Advances every edge limit and row test to the next row (not past the last row: the steps are known only
// for a triangle of more than one row).
inline void StepRow(TriangleSetup* setup) {
    if (setup->TestsEachPixel) {
        for (int edge = 0; edge < 3; ++edge) {
            setup->EdgeValues[edge] += setup->EdgeStepsY[edge];
        }
        return;
    }
    for (int index = 0; index < setup->LeftCount; ++index) {
        setup->LeftLimits[index].Step();
    }
    for (int index = 0; index < setup->RightCount; ++index) {
        setup->RightLimits[index].Step();
    }
    for (int index = 0; index < setup->RowTestCount; ++index) {
        setup->RowTests[index] += setup->RowTestSteps[index];
    }
}

// The 8-bit level of a colour channel at full intensity.
inline constexpr float FullChannelLevel = 255.0f;

// A channel in [0, 1] (clamped; NaN gives 0) to 0..255, rounded.
inline DWORD PackChannel(float value) {
    const float clamped = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    return static_cast<DWORD>(clamped * FullChannelLevel + 0.5f);
}

// Channels in [0, 1] (clamped) to 0xFFRRGGBB.
inline DWORD PackColor(const Color4& color) {
    return OpaqueBits | (PackChannel(color.R) << 16) | (PackChannel(color.G) << 8) | PackChannel(color.B);
}

} // namespace felvaro::ref
