// Rasterisation of set-up triangles in horizontal spans: depth test and write, then the pixel colour.
#pragma once

#include "d3d/ref/Clipper.h"
#include "d3d/ref/PrimitiveAssembly.h"
#include "d3d/ref/RasterSnapshot.h"
#include "d3d/ref/RenderTarget.h"
#include "d3d/ref/TriangleSetup.h"
#include "d3d/ref/ViewportMapping.h"

#include <vector>

namespace felvaro::ref {

using namespace felvaro::device;

// Sets up and draws, in this order, triangles[order[0]], ..., triangles[order[count - 1]] (with order null:
// triangles[0 .. count)), whose indices refer to vertices (and to coords, the vertices' texture coordinates
// in a staged draw).
void RasterizeTriangles(const RasterSnapshot& snapshot, const RenderTarget& target,
                        const WindowVertex* vertices, const Triangle* triangles, UINT count,
                        const UINT* order = nullptr, CoordStream coords = {});

// The span kernel for a FELVARO_SPANS value (null: unset): the scalar one for "scalar", otherwise the
// fastest this processor runs.
SpanKernel SpanKernelFor(const char* spansSetting);

// Horizontal bands of the scissor rectangle, all Rows high but the last, in which a draw shared among
// threads is rasterised: each band by one thread, clipped to its rows, so bands never write the same
// pixel and each pixel sees the draw's triangles in drawing order.
struct RasterBands {
    RECT Scissor{};
    LONG Rows = 1;
    UINT Count = 0;
};

// About bandCount bands (fewer for a low scissor rectangle; none for an empty one).
RasterBands MakeRasterBands(const RECT& scissor, UINT bandCount);

// The scissor rectangle of one band.
RECT BandScissor(const RasterBands& bands, UINT band);

// Whether triangles[0 .. count) cover at least pixels pixels between them, by their areas in the window
// (overlaps counted each time): what a draw of few large triangles is worth sharing by.
bool CoverAtLeast(const WindowVertex* vertices, const Triangle* triangles, UINT count, double pixels);

// Triangles sorted by band: Entries holds, band after band, the indices of the triangles that may cover
// pixels of the band, each band's in drawing order; band b's are Entries[Starts[b] .. Starts[b + 1]).
struct BandBins {
    std::vector<UINT> Entries;
    std::vector<UINT> Starts;
    // While sorting: the first and last band of each triangle, found once for both passes.
    std::vector<UINT> FirstBands;
    std::vector<UINT> LastBands;
};

// Sorts triangles[first .. first + count) into bins (whose storage is reused). Triangles outside every
// band go nowhere.
void BinTriangles(const RasterBands& bands, const WindowVertex* vertices, const Triangle* triangles,
                  UINT first, UINT count, BandBins* bins);

} // namespace felvaro::ref
