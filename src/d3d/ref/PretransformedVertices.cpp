/*
 * Turns vertices given in window coordinates into the two forms the later steps read: the window
 * vertex, copied as given, and a clip-space vertex with its outcode, derived by undoing the
 * viewport mapping.
 */
#include "d3d/ref/PretransformedVertices.h"

#include <cmath>
#include <cstring>

namespace felvaro::ref {

namespace {

Color4 ReadColor(const BYTE* bytes, Color4 absent, int offset) {
    if (offset < 0) {
        return absent;
    }
    D3DCOLOR color;
    std::memcpy(&color, bytes + offset, sizeof color);
    return ToColor4(color);
}

} // namespace

void ProcessPretransformedVertices(const VertexSnapshot& snapshot, const ViewportTransform& viewport,
                                   const BYTE* first, UINT stride, UINT count, ClipVertex* clip,
                                   WindowVertex* window) {
    const VertexLayout& layout = snapshot.Layout;
    // A zero depth scale would make the division below fail, so 1 stands in for it.
    const float depthScale = viewport.DepthScale != 0.0f ? viewport.DepthScale : 1.0f;
    for (UINT index = 0; index < count; ++index) {
        const BYTE* vertex = first + static_cast<size_t>(index) * stride;
        float position[4];
        // Copied bytewise, since the stride may leave a vertex unaligned for float.
        std::memcpy(position, vertex, sizeof position);
        WindowVertex& out = window[index];
        out.X = position[0];
        out.Y = position[1];
        out.Z = position[2];
        out.InvW = position[3];
        out.Diffuse = ReadColor(vertex, Color4{1.0f, 1.0f, 1.0f, 1.0f}, layout.DiffuseOffset);
        out.Specular = ReadColor(vertex, Color4{0.0f, 0.0f, 0.0f, 0.0f}, layout.SpecularOffset);
        ClipVertex& result = clip[index];
        result.Diffuse = out.Diffuse;
        result.Specular = out.Specular;
        const float w = 1.0f / position[3];
        // Written as a negated comparison so that a NaN rhw fails too. An rhw so small that its
        // inverse overflows is caught by the check on w. The outcode set here makes primitive
        // assembly drop what uses the vertex.
        if (!(position[3] > 0.0f) || !std::isfinite(w) || !std::isfinite(position[0]) ||
            !std::isfinite(position[1]) || !std::isfinite(position[2])) {
            result.Position = Float4{0.0f, 0.0f, 0.0f, 0.0f};
            result.Outcode = OutcodeNotFinite;
            continue;
        }
        // The inverse of the viewport mapping, used only by culling and clipping: the pixels come from
        // the window position above, to the bit.
        result.Position.X = ((position[0] - viewport.X) / viewport.HalfWidth - 1.0f) * w;
        // Window y grows downwards, hence the flip: with Y 0 and HalfHeight 240, y 120 gives 1 -
        // 0.5 = 0.5 before the multiplication by w.
        result.Position.Y = (1.0f - (position[1] - viewport.Y) / viewport.HalfHeight) * w;
        result.Position.Z = (position[2] - viewport.MinZ) / depthScale * w;
        result.Position.W = w;
        // The depth bits are removed so that a z outside the viewport's range neither rejects the
        // vertex nor marks its triangle for clipping.
        result.Outcode =
            ComputeOutcode(result.Position, snapshot.Guard) & ~(OutcodeNear | OutcodeFar | OutcodeBehindEye);
    }
}

} // namespace felvaro::ref
