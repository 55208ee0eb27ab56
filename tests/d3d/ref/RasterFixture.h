// A 16x16 colour and depth target, and window-space vertices, for tests of the rasterizer stages.
#pragma once

#include "d3d/ref/RasterSnapshot.h"
#include "d3d/ref/RenderTarget.h"
#include "d3d/ref/ViewportMapping.h"

#include <vector>

namespace felvaro::test {

inline constexpr UINT TargetSize = 16;

struct SmallTarget {
    std::vector<DWORD> Color = std::vector<DWORD>(TargetSize * TargetSize, 0u);
    std::vector<WORD> Depth = std::vector<WORD>(TargetSize * TargetSize, 0xFFFFu);

    ref::RenderTarget View() {
        return {Color.data(), TargetSize, Depth.data(), TargetSize, TargetSize, TargetSize};
    }
    DWORD Pixel(int x, int y) const { return Color[static_cast<size_t>(y) * TargetSize + x]; }
    WORD DepthAt(int x, int y) const { return Depth[static_cast<size_t>(y) * TargetSize + x]; }
};

// Everything off but the colour: no depth test, no culling, the diffuse colour passed through.
inline ref::RasterSnapshot PlainSnapshot() {
    ref::RasterSnapshot snapshot;
    snapshot.Scissor = {0, 0, static_cast<LONG>(TargetSize), static_cast<LONG>(TargetSize)};
    snapshot.CullMode = D3DCULL_NONE;
    snapshot.ColorMode = ref::PixelColorMode::Interpolated;
    return snapshot;
}

inline ref::WindowVertex MakeVertex(float x, float y, float z = 0.5f, float invW = 1.0f,
                                    ref::Color4 diffuse = {1.0f, 1.0f, 1.0f, 1.0f}) {
    ref::WindowVertex vertex;
    vertex.X = x;
    vertex.Y = y;
    vertex.Z = z;
    vertex.InvW = invW;
    vertex.Diffuse = diffuse;
    return vertex;
}

} // namespace felvaro::test
