#include "d3d/ref/Rasterizer.h"

#include "d3d/ref/SpanKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace felvaro::ref {

namespace {

// The covered pixels of the current row of a narrow triangle: from the first to the last pixel inside
// every edge (a triangle's pixels on a row are one run).
Span PixelTestedRowSpan(const TriangleSetup& setup, int y) {
    // Starts out empty, with FirstX one past MaxColumn, so a row without covered pixels comes back
    // as FirstX > LastX.
    Span span{y, setup.MaxColumn + 1, setup.MaxColumn};
    std::int64_t e0 = setup.EdgeValues[0];
    std::int64_t e1 = setup.EdgeValues[1];
    std::int64_t e2 = setup.EdgeValues[2];
    for (int x = setup.MinColumn; x <= setup.MaxColumn; ++x) {
        // The OR is negative as soon as one of the values is, so one comparison tests all three
        // edges. Zero counts as inside: 5, 0 and 3 pass, 5, -1 and 3 do not.
        if ((e0 | e1 | e2) >= 0) {
            span.FirstX = std::min(span.FirstX, x);
            span.LastX = x;
        } else if (span.FirstX <= span.LastX) {
            // The run has ended, and no later pixel of the row can be covered.
            break;
        }
        e0 += setup.EdgeStepsX[0];
        e1 += setup.EdgeStepsX[1];
        e2 += setup.EdgeStepsX[2];
    }
    return span;
}

// The covered pixels of the current row, or FirstX > LastX when none.
Span RowSpan(const TriangleSetup& setup, int y) {
    if (setup.TestsEachPixel) {
        return PixelTestedRowSpan(setup, y);
    }
    Span span{y, setup.MinColumn, setup.MaxColumn};
    for (int index = 0; index < setup.RowTestCount; ++index) {
        // One negative row test rules out the whole row, whatever the left and right limits say.
        if (setup.RowTests[index] < 0) {
            span.LastX = span.FirstX - 1;
            return span;
        }
    }
    // The tightest limit wins. Left quotients are stored negated: with FirstX at 10, a quotient of
    // -14 moves it to 14. The two ends may cross, which callers read as an empty row.
    for (int index = 0; index < setup.LeftCount; ++index) {
        span.FirstX =
            static_cast<int>(std::max<std::int64_t>(span.FirstX, -setup.LeftLimits[index].Quotient));
    }
    for (int index = 0; index < setup.RightCount; ++index) {
        span.LastX = static_cast<int>(std::min<std::int64_t>(span.LastX, setup.RightLimits[index].Quotient));
    }
    return span;
}

void RasterizeWith(SpanFunction drawSpan, const RasterSnapshot& snapshot, const RenderTarget& target,
                   TriangleSetup* setup) {
    // The exit is tested after drawing and before StepRow, so the setup is never stepped beyond
    // LastRow. FirstRow must not exceed LastRow, or the exit would be missed.
    for (int y = setup->FirstRow;; ++y) {
        const Span span = RowSpan(*setup, y);
        if (span.FirstX <= span.LastX) {
            drawSpan(snapshot, target, *setup, span);
        }
        if (y == setup->LastRow) {
            break;
        }
        StepRow(setup);
    }
}

SpanFunction ChooseSpanFunction(const RasterSnapshot& snapshot) {
    if (snapshot.Stages != nullptr) {
        return ChooseStagedSpanFunction(snapshot);
    }
    const SpanFunction vectorized =
        snapshot.Kernel == SpanKernel::Avx2 ? ChooseAvx2SpanFunction(snapshot) : nullptr;
    return vectorized != nullptr ? vectorized : ChooseScalarSpanFunction(snapshot);
}

} // namespace

SpanKernel SpanKernelFor(const char* spansSetting) {
    // The match is exact and case-sensitive; any other text counts as unset.
    if (spansSetting != nullptr && std::strcmp(spansSetting, "scalar") == 0) {
        return SpanKernel::Scalar;
    }
    return ProcessorRunsAvx2Spans() ? SpanKernel::Avx2 : SpanKernel::Scalar;
}

void RasterizeTriangles(const RasterSnapshot& snapshot, const RenderTarget& target,
                        const WindowVertex* vertices, const Triangle* triangles, UINT count,
                        const UINT* order, CoordStream coords) {
    const SpanFunction drawSpan = ChooseSpanFunction(snapshot);
    TriangleSetup setup;
    const auto coordsOf = [&](UINT vertex) {
        return coords.Stride > 0 ? coords.Coords + static_cast<size_t>(vertex) * coords.Stride : nullptr;
    };
    for (UINT index = 0; index < count; ++index) {
        const Triangle& triangle = triangles[order != nullptr ? order[index] : index];
        const UINT* v = triangle.V;
        if (SetupTriangle(snapshot, vertices[v[0]], vertices[v[1]], vertices[v[2]],
                          vertices[triangle.FlatVertex], &setup,
                          {coordsOf(v[0]), coordsOf(v[1]), coordsOf(v[2])})) {
            RasterizeWith(drawSpan, snapshot, target, &setup);
        }
    }
}

namespace {

struct PixelBounds {
    int Left;
    int Top;
    int Right; // inclusive
    int Bottom;
};

// A window coordinate held to the guard band, where every scissor rectangle lies, so that it converts to
// an int; a NaN takes the band's far side (notANumber). A vertex of a triangle that reaches rasterisation
// is expected inside the band, but extreme inputs can still put one outside or make it NaN; bounds held
// this way only grow towards the whole band, which stays correct.
float HeldToGuardBand(float windowPos, float notANumber) {
    return std::isnan(windowPos) ? notANumber
                                 : std::clamp(windowPos, GuardBandMinPx - 2.0f, GuardBandMaxPx + 2.0f);
}

int LowBound(float a, float b, float c) {
    const float low = GuardBandMinPx - 2.0f;
    return static_cast<int>(std::floor(
               std::min({HeldToGuardBand(a, low), HeldToGuardBand(b, low), HeldToGuardBand(c, low)}))) -
           1;
}

int HighBound(float a, float b, float c) {
    const float high = GuardBandMaxPx + 2.0f;
    return static_cast<int>(std::ceil(
               std::max({HeldToGuardBand(a, high), HeldToGuardBand(b, high), HeldToGuardBand(c, high)}))) +
           1;
}

// A little generous (the exact pixels come from setup).
PixelBounds BoundsOf(const WindowVertex* vertices, const Triangle& triangle) {
    const WindowVertex& a = vertices[triangle.V[0]];
    const WindowVertex& b = vertices[triangle.V[1]];
    const WindowVertex& c = vertices[triangle.V[2]];
    return {LowBound(a.X, b.X, c.X), LowBound(a.Y, b.Y, c.Y), HighBound(a.X, b.X, c.X),
            HighBound(a.Y, b.Y, c.Y)};
}

// The bands a triangle may reach, as [first, last]; first > last for none.
void BandsOf(const RasterBands& bands, const WindowVertex* vertices, const Triangle& triangle, UINT* first,
             UINT* last) {
    const PixelBounds bounds = BoundsOf(vertices, triangle);
    // Bounds are inclusive and the scissor's bottom is not, hence the 1 taken off. Clamping also
    // keeps the divisions below from seeing a negative row. Columns are not compared, so a
    // triangle beside the scissor rectangle is still binned.
    const LONG top = std::max<LONG>(bounds.Top, bands.Scissor.top);
    const LONG bottom = std::min<LONG>(bounds.Bottom, bands.Scissor.bottom - 1);
    // An empty range is written as 1 to 0, because an unsigned last cannot be below a first of 0.
    if (top > bottom) {
        *first = 1;
        *last = 0;
        return;
    }
    *first = static_cast<UINT>((top - bands.Scissor.top) / bands.Rows);
    *last = static_cast<UINT>((bottom - bands.Scissor.top) / bands.Rows);
}

} // namespace

RasterBands MakeRasterBands(const RECT& scissor, UINT bandCount) {
    RasterBands bands;
    bands.Scissor = scissor;
    const LONG rows = scissor.bottom - scissor.top;
    if (rows <= 0 || scissor.right <= scissor.left || bandCount == 0) {
        // Count stays 0, which the device takes as a sign to draw without bands.
        return bands;
    }
    // Both divisions round up. 100 rows in 8 bands gives 13 rows each, the last band having 9; 9
    // rows in 8 bands gives 2 rows each and so only 5 bands.
    bands.Rows = std::max<LONG>(1, (rows + static_cast<LONG>(bandCount) - 1) / static_cast<LONG>(bandCount));
    bands.Count = static_cast<UINT>((rows + bands.Rows - 1) / bands.Rows);
    return bands;
}

RECT BandScissor(const RasterBands& bands, UINT band) {
    RECT scissor = bands.Scissor;
    scissor.top = bands.Scissor.top + static_cast<LONG>(band) * bands.Rows;
    // The last band ends with the scissor rectangle: of 100 rows from 0 in bands of 13, band 7 is
    // 91 to 100.
    scissor.bottom = std::min(scissor.top + bands.Rows, bands.Scissor.bottom);
    return scissor;
}

bool CoverAtLeast(const WindowVertex* vertices, const Triangle* triangles, UINT count, double pixels) {
    // Twice the areas, in pixels: the edge function's cross product of two edges.
    const double doubledPixels = 2.0 * pixels;
    double doubledArea = 0.0;
    for (UINT index = 0; index < count; ++index) {
        const WindowVertex& a = vertices[triangles[index].V[0]];
        const WindowVertex& b = vertices[triangles[index].V[1]];
        const WindowVertex& c = vertices[triangles[index].V[2]];
        doubledArea += std::fabs(static_cast<double>(b.X - a.X) * (c.Y - a.Y) -
                                 static_cast<double>(c.X - a.X) * (b.Y - a.Y));
        if (doubledArea >= doubledPixels) {
            return true;
        }
    }
    return false;
}

// A counting sort: the bands' sizes first, then each triangle into its bands, in order. Each triangle's
// bands are found in the first pass and kept for the second.
void BinTriangles(const RasterBands& bands, const WindowVertex* vertices, const Triangle* triangles,
                  UINT first, UINT count, BandBins* bins) {
    bins->Starts.assign(bands.Count + 1, 0);
    if (bins->FirstBands.size() < count) {
        bins->FirstBands.resize(count);
        bins->LastBands.resize(count);
    }
    UINT* firstBands = bins->FirstBands.data();
    UINT* lastBands = bins->LastBands.data();
    for (UINT index = 0; index < count; ++index) {
        BandsOf(bands, vertices, triangles[first + index], &firstBands[index], &lastBands[index]);
        for (UINT band = firstBands[index]; band <= lastBands[index]; ++band) {
            ++bins->Starts[band + 1];
        }
    }
    for (UINT band = 0; band < bands.Count; ++band) {
        bins->Starts[band + 1] += bins->Starts[band];
    }
    bins->Entries.resize(bins->Starts[bands.Count]);
    std::vector<UINT>& next = bins->Starts; // runs ahead by one band while filling, then is shifted back
    for (UINT index = 0; index < count; ++index) {
        for (UINT band = firstBands[index]; band <= lastBands[index]; ++band) {
            bins->Entries[next[band]++] = first + index;
        }
    }
    for (UINT band = bands.Count; band > 0; --band) {
        next[band] = next[band - 1];
    }
    next[0] = 0;
}

} // namespace felvaro::ref
