// Vertex processing: object space to clip space, per-vertex lighting, and the outcode of each vertex.
#pragma once

#include "d3d/ref/ClipVolume.h"
#include "d3d/ref/DeviceSettings.h"
#include "d3d/ref/Lighting.h"
#include "d3d/ref/RefMath.h"
#include "d3d/ref/VertexFormat.h"

namespace felvaro::ref {

// What vertex processing reads for one draw, made from the device settings when the draw starts and
// the same for all its vertices (on every thread): the combined transforms, whether and how to light, and
// the guard band.
struct VertexSnapshot {
    VertexLayout Layout;
    D3DMATRIX WorldViewProjection = IdentityMatrix;
    D3DMATRIX WorldView = IdentityMatrix;
    Matrix3 NormalMatrix; // inverse transpose of world * view
    bool Lighting = false;
    bool NormalizeNormals = false;
    LightingSnapshot LightingInputs;
    GuardBand Guard;
};

VertexSnapshot MakeVertexSnapshot(const DeviceSettings& state, const VertexLayout& layout);

// A vertex in clip space with its colours, ready for assembly and clipping. What assembly reads comes
// first, so that it mostly finds it in one cache line.
struct ClipVertex {
    Float4 Position;
    DWORD Outcode = 0;
    Color4 Diffuse;
    Color4 Specular;
};

// Processes count vertices read from first, stride bytes apart, into out[0 .. count): eight at a time
// where the processor has AVX2, the rest one by one.
void ProcessVertices(const VertexSnapshot& snapshot, const BYTE* first, UINT stride, UINT count,
                     ClipVertex* out);

// The same one vertex at a time, on any processor.
void ProcessVerticesOneByOne(const VertexSnapshot& snapshot, const BYTE* first, UINT stride, UINT count,
                             ClipVertex* out);

// The same eight at a time with AVX2, to the bit: processes the first count - count % 8 vertices and
// returns how many it processed (0 where the processor lacks AVX2).
UINT ProcessVerticesEightWide(const VertexSnapshot& snapshot, const BYTE* first, UINT stride, UINT count,
                              ClipVertex* out);

} // namespace felvaro::ref
