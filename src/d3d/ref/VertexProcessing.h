// Vertex processing: object space to clip space, per-vertex lighting, and the outcode of each vertex.
#pragma once

#include "d3d/device/VertexSnapshot.h"
#include "d3d/ref/ClipVolume.h"
#include "d3d/ref/Lighting.h"

namespace felvaro::ref {

using namespace felvaro::device;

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
