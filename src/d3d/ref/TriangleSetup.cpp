#include "d3d/ref/TriangleSetup.h"

#include "d3d/ref/PixelColor.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace felvaro::ref {

namespace {

using std::int64_t;

struct FixedPoint {
    int64_t X;
    int64_t Y;
};

// Rounds to the nearest 1/256 pixel, halves away from zero. Vertices come from the clipper inside the guard
// band; the clamp only keeps rounding excursions (and anything non-finite) in range.
int64_t Snap(float coordinate) {
    const float limit = GuardBandMaxPx + 1.0f;
    const float clamped = coordinate > -limit ? (coordinate < limit ? coordinate : limit) : -limit;
    const float scaled = clamped * static_cast<float>(SubpixelScale);
    return static_cast<int64_t>(scaled + (scaled >= 0.0f ? 0.5f : -0.5f));
}

// floor(numerator / divisor) for divisor > 0 as quotient and remainder in [0, divisor). The quotient is
// estimated in double precision and truncated (the operands stay below 2^53, so the estimate is off by at
// most two), then corrected exactly.
void FloorDivide(int64_t numerator, int64_t divisor, int64_t* quotient, int64_t* remainder) {
    int64_t q = static_cast<int64_t>(static_cast<double>(numerator) / static_cast<double>(divisor));
    int64_t r = numerator - q * divisor;
    while (r < 0) {
        --q;
        r += divisor;
    }
    while (r >= divisor) {
        ++q;
        r -= divisor;
    }
    *quotient = q;
    *remainder = r;
}

// The step to the next row is worked out only when there is a next row.
EdgeLimit MakeLimit(int64_t numerator, int64_t divisor, int64_t step, bool stepped) {
    EdgeLimit limit;
    limit.Divisor = divisor;
    FloorDivide(numerator, divisor, &limit.Quotient, &limit.Remainder);
    if (stepped) {
        FloorDivide(step, divisor, &limit.StepQuotient, &limit.StepRemainder);
    }
    return limit;
}

// The edge from a to b of a triangle wound clockwise on screen (interior on the right of the edge when
// y grows downwards). Its edge function E(X, Y) = dx * (Y - a.y) - dy * (X - a.x) is positive inside.
// The top-left fill rule: a sample exactly on the edge is inside only when the edge is a top edge
// (horizontal, interior below) or a left edge, so a pixel on an edge shared by two triangles is drawn once.
// Inside is then E >= bias.
int64_t FillRuleBias(int64_t dx, int64_t dy) {
    const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    return topLeft ? 0 : 1;
}

// The edge as exact limits of x on each row (or, for a horizontal edge, a test of the whole row).
void AddEdge(const FixedPoint& a, const FixedPoint& b, int64_t firstRowY, bool stepped,
             TriangleSetup* setup) {
    const int64_t dx = b.X - a.X;
    const int64_t dy = b.Y - a.Y;
    const int64_t bias = FillRuleBias(dx, dy);
    const int64_t rowOffset = dx * (firstRowY - a.Y);
    const int64_t rowStep = dx * SubpixelScale;
    if (dy < 0) {
        // E grows with X: X >= a.x + (bias - dx (Y - a.y)) / -dy, kept as x >= -floor(M / D).
        const int64_t k = -dy;
        setup->LeftLimits[setup->LeftCount++] =
            MakeLimit(rowOffset - k * a.X - bias, k * SubpixelScale, rowStep, stepped);
    } else if (dy > 0) {
        // E falls with X: x <= floor((dx (Y - a.y) + dy a.x - bias) / (dy * 256)).
        setup->RightLimits[setup->RightCount++] =
            MakeLimit(rowOffset + dy * a.X - bias, dy * SubpixelScale, rowStep, stepped);
    } else {
        setup->RowTests[setup->RowTestCount] = rowOffset - bias;
        setup->RowTestSteps[setup->RowTestCount++] = rowStep;
    }
}

// The same edge, for testing pixel by pixel: E - bias at the first pixel, and its steps along a row and
// down to the next one.
void AddPixelTestedEdge(const FixedPoint& a, const FixedPoint& b, int edge, int64_t firstX, int64_t firstRowY,
                        TriangleSetup* setup) {
    const int64_t dx = b.X - a.X;
    const int64_t dy = b.Y - a.Y;
    setup->EdgeValues[edge] = dx * (firstRowY - a.Y) - dy * (firstX - a.X) - FillRuleBias(dx, dy);
    setup->EdgeStepsX[edge] = -dy * SubpixelScale;
    setup->EdgeStepsY[edge] = dx * SubpixelScale;
}

int64_t CeilToPixel(int64_t fixed) {
    return -((-fixed) >> SubpixelBits);
}
int64_t FloorToPixel(int64_t fixed) {
    return fixed >> SubpixelBits;
}

struct PlaneBasis {
    float E1x, E1y, E2x, E2y, InvArea;
};

AttributePlane MakePlane(const PlaneBasis& basis, float value0, float value1, float value2) {
    const float d1 = value1 - value0;
    const float d2 = value2 - value0;
    AttributePlane plane;
    plane.Origin = value0;
    plane.Dx = (d1 * basis.E2y - d2 * basis.E1y) * basis.InvArea;
    plane.Dy = (d2 * basis.E1x - d1 * basis.E2x) * basis.InvArea;
    return plane;
}

void MakeColorPlanes(const PlaneBasis& basis, const WindowVertex* const v[3],
                     const Color4 WindowVertex::*color, AttributePlane planes[3]) {
    const float* channels[3] = {&(v[0]->*color).R, &(v[1]->*color).R, &(v[2]->*color).R};
    for (int channel = 0; channel < 3; ++channel) {
        planes[channel] = MakePlane(basis, channels[0][channel] * v[0]->InvW,
                                    channels[1][channel] * v[1]->InvW, channels[2][channel] * v[2]->InvW);
    }
}

bool IsCulledWinding(DWORD cullMode, int64_t area) {
    switch (cullMode) {
    case D3DCULL_CW:
        return area > 0;
    case D3DCULL_CCW:
        return area < 0;
    default:
        return false;
    }
}

} // namespace

namespace {

// The edges as pixel tests for a narrow triangle, as per-row limits otherwise.
void SetupEdges(const FixedPoint (&p)[3], TriangleSetup* setup) {
    const int64_t firstRowY = static_cast<int64_t>(setup->FirstRow) * SubpixelScale;
    setup->TestsEachPixel = setup->MaxColumn - setup->MinColumn < PixelTestedColumns;
    if (setup->TestsEachPixel) {
        const int64_t firstX = static_cast<int64_t>(setup->MinColumn) * SubpixelScale;
        for (int edge = 0; edge < 3; ++edge) {
            AddPixelTestedEdge(p[edge], p[(edge + 1) % 3], edge, firstX, firstRowY, setup);
        }
        return;
    }
    setup->LeftCount = setup->RightCount = setup->RowTestCount = 0;
    const bool stepped = setup->LastRow > setup->FirstRow;
    AddEdge(p[0], p[1], firstRowY, stepped, setup);
    AddEdge(p[1], p[2], firstRowY, stepped, setup);
    AddEdge(p[2], p[0], firstRowY, stepped, setup);
}

// The planes of s/w, t/w, q/w of each stage with coordinates, and of the diffuse alpha a/w. A coordinate
// wrapped by D3DRS_WRAPn takes the shorter way round between the vertices: each vertex's s/q (or t/q) moves
// by a whole number to lie within a half of the first vertex's.
void SetupCoordPlanes(const StagedSnapshot& stages, const PlaneBasis& basis,
                      const WindowVertex* const (&v)[3], const float* const (&coords)[3],
                      TriangleSetup* setup) {
    setup->DiffuseAlpha = MakePlane(basis, v[0]->Diffuse.A * v[0]->InvW, v[1]->Diffuse.A * v[1]->InvW,
                                    v[2]->Diffuse.A * v[2]->InvW);
    for (UINT stage = 0; stage < stages.CoordStages; ++stage) {
        float values[3][CoordsPerStage];
        for (int corner = 0; corner < 3; ++corner) {
            const float* from = coords[corner] + stage * CoordsPerStage;
            values[corner][0] = from[0];
            values[corner][1] = from[1];
            values[corner][2] = from[2];
        }
        for (int axis = 0; axis < 2; ++axis) {
            if ((stages.CoordWraps[stage] & (1u << axis)) == 0) {
                continue;
            }
            const float reference = values[0][axis] / values[0][2];
            for (int corner = 1; corner < 3; ++corner) {
                const float turns = std::nearbyint(values[corner][axis] / values[corner][2] - reference);
                values[corner][axis] -= turns * values[corner][2];
            }
        }
        for (UINT element = 0; element < CoordsPerStage; ++element) {
            setup->Coords[stage][element] =
                MakePlane(basis, values[0][element] * v[0]->InvW, values[1][element] * v[1]->InvW,
                          values[2][element] * v[2]->InvW);
        }
    }
}

// The planes of depth and, by the colour mode, of 1/w and the colours (or the one constant colour).
void SetupPlanes(const RasterSnapshot& snapshot, const WindowVertex* const (&v)[3], const FixedPoint (&p)[3],
                 int64_t area, const WindowVertex& flat, const float* const (&coords)[3],
                 TriangleSetup* setup) {
    constexpr float toPixels = 1.0f / static_cast<float>(SubpixelScale);
    setup->OriginX = static_cast<float>(p[0].X) * toPixels;
    setup->OriginY = static_cast<float>(p[0].Y) * toPixels;
    PlaneBasis basis;
    basis.E1x = static_cast<float>(p[1].X - p[0].X) * toPixels;
    basis.E1y = static_cast<float>(p[1].Y - p[0].Y) * toPixels;
    basis.E2x = static_cast<float>(p[2].X - p[0].X) * toPixels;
    basis.E2y = static_cast<float>(p[2].Y - p[0].Y) * toPixels;
    basis.InvArea =
        static_cast<float>(static_cast<double>(SubpixelScale * SubpixelScale) / static_cast<double>(area));
    setup->Depth = MakePlane(basis, v[0]->Z, v[1]->Z, v[2]->Z);
    if (snapshot.Stages != nullptr) {
        setup->InvW = MakePlane(basis, v[0]->InvW, v[1]->InvW, v[2]->InvW);
        if (snapshot.Flat) {
            // The flat vertex's colours at every corner, still divided by each corner's w.
            WindowVertex corners[3] = {*v[0], *v[1], *v[2]};
            const WindowVertex* flatCorners[3] = {&corners[0], &corners[1], &corners[2]};
            for (WindowVertex& corner : corners) {
                corner.Diffuse = flat.Diffuse;
                corner.Specular = flat.Specular;
            }
            MakeColorPlanes(basis, flatCorners, &WindowVertex::Diffuse, setup->Diffuse);
            MakeColorPlanes(basis, flatCorners, &WindowVertex::Specular, setup->Specular);
            SetupCoordPlanes(*snapshot.Stages, basis, flatCorners, coords, setup);
            return;
        }
        MakeColorPlanes(basis, v, &WindowVertex::Diffuse, setup->Diffuse);
        MakeColorPlanes(basis, v, &WindowVertex::Specular, setup->Specular);
        SetupCoordPlanes(*snapshot.Stages, basis, v, coords, setup);
        return;
    }
    switch (snapshot.ColorMode) {
    case PixelColorMode::Constant: {
        const Color4& diffuse = snapshot.Flat ? flat.Diffuse : v[0]->Diffuse;
        const Color4& specular = snapshot.Flat ? flat.Specular : v[0]->Specular;
        setup->ConstantColor =
            PackColor(CombinePixelColor(snapshot.Recipe, snapshot.AddSpecular, diffuse, specular));
        break;
    }
    case PixelColorMode::Combined:
        MakeColorPlanes(basis, v, &WindowVertex::Specular, setup->Specular);
        [[fallthrough]];
    case PixelColorMode::Interpolated:
        setup->InvW = MakePlane(basis, v[0]->InvW, v[1]->InvW, v[2]->InvW);
        MakeColorPlanes(basis, v, &WindowVertex::Diffuse, setup->Diffuse);
        break;
    }
}

} // namespace

BOOL SetupTriangle(const RasterSnapshot& snapshot, const WindowVertex& a, const WindowVertex& b,
                   const WindowVertex& c, const WindowVertex& flat, TriangleSetup* setup,
                   const CornerCoords& coords) {
    const WindowVertex* v[3] = {&a, &b, &c};
    const float* c3[3] = {coords[0], coords[1], coords[2]};
    FixedPoint p[3];
    for (int corner = 0; corner < 3; ++corner) {
        p[corner] = {Snap(v[corner]->X), Snap(v[corner]->Y)};
    }
    // Twice the signed area in 1/65536 pixel units; positive for clockwise on screen.
    int64_t area = (p[1].X - p[0].X) * (p[2].Y - p[0].Y) - (p[2].X - p[0].X) * (p[1].Y - p[0].Y);
    if (area == 0 || IsCulledWinding(snapshot.CullMode, area)) {
        return FALSE;
    }
    if (area < 0) {
        std::swap(p[1], p[2]);
        std::swap(v[1], v[2]);
        std::swap(c3[1], c3[2]);
        area = -area;
    }
    const RECT& scissor = snapshot.Scissor;
    const int64_t minX = std::min({p[0].X, p[1].X, p[2].X});
    const int64_t maxX = std::max({p[0].X, p[1].X, p[2].X});
    const int64_t minY = std::min({p[0].Y, p[1].Y, p[2].Y});
    const int64_t maxY = std::max({p[0].Y, p[1].Y, p[2].Y});
    setup->FirstRow = static_cast<int>(std::max<int64_t>(CeilToPixel(minY), scissor.top));
    setup->LastRow = static_cast<int>(std::min<int64_t>(FloorToPixel(maxY), scissor.bottom - 1));
    setup->MinColumn = static_cast<int>(std::max<int64_t>(CeilToPixel(minX), scissor.left));
    setup->MaxColumn = static_cast<int>(std::min<int64_t>(FloorToPixel(maxX), scissor.right - 1));
    if (setup->FirstRow > setup->LastRow || setup->MinColumn > setup->MaxColumn) {
        return FALSE;
    }
    SetupEdges(p, setup);
    SetupPlanes(snapshot, v, p, area, flat, c3, setup);
    return TRUE;
}

} // namespace felvaro::ref
