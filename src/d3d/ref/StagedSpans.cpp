// The span kernel of staged drawing, one pixel at a time.
#include "d3d/ref/StagedPixels.h"

namespace felvaro::ref {

namespace {

// The kernel's Draw for a depth function and write flag (the colour mode does not apply: every staged
// pixel is combined).
template <DWORD Func, bool Write, PixelColorMode> struct StagedKernel {
    static void Draw(const RasterSnapshot& snapshot, const RenderTarget& target, const TriangleSetup& setup,
                     const Span& span) {
        DrawStagedPixels<Func, Write>(snapshot, setup, StartSpan(target, setup, span, Func != DepthNone),
                                      span, span.FirstX);
    }
};

} // namespace

SpanFunction ChooseStagedSpanFunction(const RasterSnapshot& snapshot) {
    const SpanFunction vectorized =
        snapshot.Kernel == SpanKernel::Avx2 ? ChooseAvx2StagedSpanFunction(snapshot) : nullptr;
    return vectorized != nullptr ? vectorized
                                 : ChooseDepthVariant<StagedKernel, PixelColorMode::Combined>(
                                       SpanDepthFunc(snapshot), snapshot.DepthWrite);
}

} // namespace felvaro::ref
