/*
 * Turns raw vertex bytes into clip-space vertices with outcodes and colours. ProcessVertices
 * offers the batch to the eight-wide routine first and gives what that leaves to the scalar loop,
 * so the two must agree to the bit, or a result would depend on the vertex's place in the batch.
 * Without lighting the vertex colours go straight through; with it they become inputs to
 * LightVertex, beside a camera-space position and normal.
 */
#include "d3d/ref/VertexProcessing.h"

#include <cstring>

namespace felvaro::ref {

namespace {

Float3 ReadFloat3(const BYTE* bytes) {
    Float3 value;
    // Copied as bytes because a vertex at an arbitrary stride and offset need not be aligned for
    // floats.
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

Color4 ReadColor(const BYTE* bytes) {
    D3DCOLOR color;
    std::memcpy(&color, bytes, sizeof color);
    return ToColor4(color);
}

constexpr Color4 White = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color4 Black = {0.0f, 0.0f, 0.0f, 0.0f};

} // namespace

void ProcessVertices(const VertexSnapshot& snapshot, const BYTE* first, UINT stride, UINT count,
                     ClipVertex* out) {
    // Of 19 vertices the wide path does 16 and the loop the last 3, starting 16 strides in; where
    // it returns 0 the loop does them all.
    const UINT done = ProcessVerticesEightWide(snapshot, first, stride, count, out);
    ProcessVerticesOneByOne(snapshot, first + static_cast<size_t>(done) * stride, stride, count - done,
                            out + done);
}

void ProcessVerticesOneByOne(const VertexSnapshot& snapshot, const BYTE* first, UINT stride, UINT count,
                             ClipVertex* out) {
    const VertexLayout& layout = snapshot.Layout;
    for (UINT index = 0; index < count; ++index) {
        const BYTE* vertex = first + static_cast<size_t>(index) * stride;
        const Float3 objectPos = ReadFloat3(vertex);
        ClipVertex& result = out[index];
        result.Position = TransformPoint(objectPos, snapshot.WorldViewProjection);
        result.Outcode = ComputeOutcode(result.Position, snapshot.Guard);
        // A negative offset marks a colour the format lacks.
        const Color4 vertexDiffuse =
            layout.DiffuseOffset >= 0 ? ReadColor(vertex + layout.DiffuseOffset) : White;
        const Color4 vertexSpecular =
            layout.SpecularOffset >= 0 ? ReadColor(vertex + layout.SpecularOffset) : Black;
        if (!snapshot.Lighting) {
            result.Diffuse = vertexDiffuse;
            result.Specular = vertexSpecular;
            continue;
        }
        // Without normals in the format the normal is zero: only emissive and ambient light remain.
        Float3 normal;
        if (layout.NormalOffset >= 0) {
            normal = TransformDirection(ReadFloat3(vertex + layout.NormalOffset), snapshot.NormalMatrix);
            // Normalised after the transform, since a scaling matrix changes the length.
            normal = snapshot.NormalizeNormals ? Normalize(normal) : normal;
        }
        const Float3 cameraPos = TransformAffinePoint(objectPos, snapshot.WorldView);
        const LitColors lit =
            LightVertex(snapshot.LightingInputs, cameraPos, normal, vertexDiffuse, vertexSpecular);
        result.Diffuse = lit.Diffuse;
        result.Specular = lit.Specular;
    }
}

} // namespace felvaro::ref
