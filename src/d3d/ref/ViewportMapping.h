// Viewport mapping: from clip space to window coordinates, depth in [MinZ, MaxZ] and 1/w.
#pragma once

#include "d3d/d3d8.h"
#include "d3d/ref/VertexProcessing.h"

namespace felvaro::ref {

using namespace felvaro::device;

// Pixel (i, j) is sampled at window coordinates (i, j): the viewport's left edge x/w = -1 runs through the
// centres of its first column.
struct WindowVertex {
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;    // depth in [0, 1]
    float InvW = 0.0f; // 1/w, for perspective-correct interpolation
    Color4 Diffuse;
    Color4 Specular;
};

struct ViewportTransform {
    float X = 0.0f;
    float Y = 0.0f;
    float HalfWidth = 0.0f;
    float HalfHeight = 0.0f;
    float MinZ = 0.0f;
    float DepthScale = 1.0f; // MaxZ - MinZ
};

ViewportTransform MakeViewportTransform(const D3DVIEWPORT8& viewport);

// Maps in[0 .. count) to out. Colours are copied for every vertex; positions are meaningful only for
// vertices inside the clip volume (w > 0), which are the only ones a drawn triangle uses.
void MapToWindow(const ViewportTransform& transform, const ClipVertex* in, UINT count, WindowVertex* out);

} // namespace felvaro::ref
