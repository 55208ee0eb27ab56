// The texture coordinates of each vertex for each textured stage: read from one of the vertex's coordinate
// sets or generated in camera space (D3DTSS_TEXCOORDINDEX), then carried through the stage's texture
// transform (D3DTSS_TEXTURETRANSFORMFLAGS with D3DTS_TEXTUREn), as (s, t, q): the texture is sampled at
// (s / q, t / q).
#pragma once

#include "d3d/device/DeviceLimits.h"
#include "d3d/device/VectorMath.h"
#include "d3d/d3dtypes.h"

namespace felvaro::ref {

using namespace felvaro::device;

// Floats a vertex carries for each textured stage: s, t, q.
inline constexpr UINT CoordsPerStage = 3;

enum class CoordSource {
    VertexSet,             // one of the vertex's coordinate sets
    CameraSpaceNormal,     // the normal in camera space, as lighting uses it
    CameraSpacePosition,   // the position in camera space
    CameraSpaceReflection, // the eye's view reflected about the normal, in camera space
};

// How one stage's coordinates are made.
//
// The input vector the transform sees is four values: a set of k < 4 values is followed by a 1 and then
// zeros ((u, v) becomes (u, v, 1, 0), so a matrix translates 2D coordinates by its third row); a generated
// vector (x, y, z) becomes (x, y, z, 1). The transform keeps the first Count values of input * Matrix;
// projected, s and t are divided by the last of those (q). Without a transform, s and t are the input's
// first two values and q is 1.
struct StageCoordinates {
    CoordSource Source = CoordSource::VertexSet;
    int SetOffset = -1; // bytes into the vertex of the set; -1 when the format lacks the set (read as zeros)
    UINT SetSize = 2;   // floats in the set, 1 to 4
    bool Transformed = false;
    D3DMATRIX Matrix{};
    UINT Count = 2; // 1 to 4, when transformed
    bool Projected = false;
};

// What the coordinate stage reads for one draw. Generation needs the vertex's camera-space position and
// normal, made as vertex processing makes them.
struct TexCoordSnapshot {
    StageCoordinates Stages[MaxTextureStages];
    UINT StageCount = 0; // 0: the draw has no texture coordinates
    D3DMATRIX WorldView{};
    Matrix3 NormalMatrix;
    int NormalOffset = -1;
    bool NormalizeNormals = false;
    bool LocalViewer = true; // the reflection takes the direction from the eye to each vertex, else +z
};

// Writes StageCount * CoordsPerStage floats for each of count vertices read from first, stride bytes apart.
void ProcessTexCoords(const TexCoordSnapshot& snapshot, const BYTE* first, UINT stride, UINT count,
                      float* out);

} // namespace felvaro::ref
