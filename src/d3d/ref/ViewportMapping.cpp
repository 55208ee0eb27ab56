/*
 * Divides clip-space positions by w and scales them to the viewport, keeping 1/w for later
 * interpolation.
 */
#include "d3d/ref/ViewportMapping.h"

namespace felvaro::ref {

ViewportTransform MakeViewportTransform(const D3DVIEWPORT8& viewport) {
    ViewportTransform transform;
    transform.X = static_cast<float>(viewport.X);
    transform.Y = static_cast<float>(viewport.Y);
    transform.HalfWidth = static_cast<float>(viewport.Width) * 0.5f;
    transform.HalfHeight = static_cast<float>(viewport.Height) * 0.5f;
    transform.MinZ = viewport.MinZ;
    transform.DepthScale = viewport.MaxZ - viewport.MinZ;
    return transform;
}

void MapToWindow(const ViewportTransform& transform, const ClipVertex* in, UINT count, WindowVertex* out) {
    for (UINT index = 0; index < count; ++index) {
        const ClipVertex& vertex = in[index];
        WindowVertex& result = out[index];
        // A w that is zero, negative or NaN gives 0 instead of a division, which puts the vertex
        // at the viewport's centre with depth MinZ.
        const float invW = vertex.Position.W > 0.0f ? 1.0f / vertex.Position.W : 0.0f;
        result.X = transform.X + (vertex.Position.X * invW + 1.0f) * transform.HalfWidth;
        // Y is flipped because window rows grow downwards: with Y = 0 and height 480, y/w = 1 maps
        // to 0 and y/w = -1 to 480.
        result.Y = transform.Y + (1.0f - vertex.Position.Y * invW) * transform.HalfHeight;
        result.Z = transform.MinZ + vertex.Position.Z * invW * transform.DepthScale;
        result.InvW = invW;
        result.Diffuse = vertex.Diffuse;
        result.Specular = vertex.Specular;
    }
}

} // namespace felvaro::ref
