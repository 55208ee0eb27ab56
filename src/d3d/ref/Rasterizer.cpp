#include "d3d/ref/Rasterizer.h"

#include "d3d/ref/RasterSpans.h"

#include <algorithm>
#include <cmath>

namespace felvaro::ref {

namespace {

// The covered pixels of the current row, or FirstX > LastX when none.
Span RowSpan(const TriangleSetup& setup, int y) {
    Span span{y, setup.MinColumn, setup.MaxColumn};
    for (int index = 0; index < setup.RowTestCount; ++index) {
        if (setup.RowTests[index] < 0) {
            span.LastX = span.FirstX - 1;
            return span;
        }
    }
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
    for (int y = setup->FirstRow; y <= setup->LastRow; ++y) {
        const Span span = RowSpan(*setup, y);
        if (span.FirstX <= span.LastX) {
            drawSpan(snapshot, target, *setup, span);
        }
        StepRow(setup);
    }
}

SpanFunction ChooseSpanFunction(const RasterSnapshot& snapshot) {
    const SpanFunction vectorized = ChooseAvx2SpanFunction(snapshot);
    return vectorized != nullptr ? vectorized : ChooseScalarSpanFunction(snapshot);
}

} // namespace

void ComputeRowExtents(const WindowVertex* vertices, const Triangle* triangles, UINT count,
                       RowExtent* extents) {
    for (UINT index = 0; index < count; ++index) {
        const Triangle& triangle = triangles[index];
        const float y0 = vertices[triangle.V[0]].Y;
        const float y1 = vertices[triangle.V[1]].Y;
        const float y2 = vertices[triangle.V[2]].Y;
        // Window coordinates lie inside the guard band, so the conversions cannot overflow.
        extents[index].First = static_cast<int>(std::floor(std::min({y0, y1, y2}))) - 1;
        extents[index].Last = static_cast<int>(std::ceil(std::max({y0, y1, y2}))) + 1;
    }
}

void RasterizeTriangles(const RasterSnapshot& snapshot, const RenderTarget& target,
                        const WindowVertex* vertices, const Triangle* triangles, UINT count,
                        const RowExtent* extents) {
    const SpanFunction drawSpan = ChooseSpanFunction(snapshot);
    TriangleSetup setup;
    for (UINT index = 0; index < count; ++index) {
        if (extents != nullptr &&
            (extents[index].Last < snapshot.Scissor.top || extents[index].First >= snapshot.Scissor.bottom)) {
            continue;
        }
        const Triangle& triangle = triangles[index];
        if (SetupTriangle(snapshot, vertices[triangle.V[0]], vertices[triangle.V[1]], vertices[triangle.V[2]],
                          vertices[triangle.FlatVertex], &setup)) {
            RasterizeWith(drawSpan, snapshot, target, &setup);
        }
    }
}

} // namespace felvaro::ref
