/*
 * Turns each vertex of a draw into one (s, t, q) triple per stage, stored vertex after vertex and,
 * within a vertex, stage after stage. ProcessTexCoords makes the camera-space position and normal
 * at most once per vertex, and the stages that generate coordinates share them. Each stage builds
 * a four-value input from its source, which StoreCoordinates reduces to the triple with or without
 * the matrix. No division by q happens here.
 */
#include "d3d/ref/TexCoordProcessing.h"

#include <cstring>

namespace felvaro::ref {

namespace {

struct Vector4 {
    float V[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// The set's values followed by a 1 and zeros.
Vector4 ReadSet(const BYTE* vertex, const StageCoordinates& stage) {
    Vector4 input;
    // A missing set gives (0, 0, 1, 0), the input a two-value set holding (0, 0) would give, so
    // the translation in a matrix's third row still applies.
    if (stage.SetOffset < 0) {
        input.V[2] = 1.0f;
        return input;
    }
    std::memcpy(input.V, vertex + stage.SetOffset, stage.SetSize * sizeof(float));
    if (stage.SetSize < 4) {
        input.V[stage.SetSize] = 1.0f;
    }
    return input;
}

Vector4 FromVector(const Float3& v) {
    return {{v.X, v.Y, v.Z, 1.0f}};
}

// The camera-space values a vertex's generated coordinates come from, made only when a stage asks.
struct CameraSpaceVertex {
    Float3 Position;
    Float3 Normal;
};

CameraSpaceVertex ToCameraSpace(const TexCoordSnapshot& snapshot, const BYTE* vertex) {
    CameraSpaceVertex result;
    Float3 objectPos;
    // The position must be the vertex's first three floats. Copying the bytes makes no demand on
    // the vertex's alignment.
    std::memcpy(&objectPos, vertex, sizeof objectPos);
    result.Position = TransformAffinePoint(objectPos, snapshot.WorldView);
    if (snapshot.NormalOffset >= 0) {
        Float3 normal;
        std::memcpy(&normal, vertex + snapshot.NormalOffset, sizeof normal);
        normal = TransformDirection(normal, snapshot.NormalMatrix);
        result.Normal = snapshot.NormalizeNormals ? Normalize(normal) : normal;
    }
    return result;
}

// r = u - 2 (n . u) n, with u the unit direction from the eye to the vertex (or +z for a distant viewer).
Float3 Reflection(const CameraSpaceVertex& camera, bool localViewer) {
    // The formula needs a unit normal. For a distant viewer and n = (0, 0, -1), n . u is -1 and
    // the result is (0, 0, 1) - (0, 0, 2) = (0, 0, -1).
    const Float3 toVertex = localViewer ? Normalize(camera.Position) : Float3{0.0f, 0.0f, 1.0f};
    return Subtract(toVertex, Scale(camera.Normal, 2.0f * Dot(camera.Normal, toVertex)));
}

void StoreCoordinates(const StageCoordinates& stage, const Vector4& input, float* out) {
    if (!stage.Transformed) {
        out[0] = input.V[0];
        out[1] = input.V[1];
        out[2] = 1.0f;
        return;
    }
    const D3DMATRIX& m = stage.Matrix;
    const float* v = input.V;
    const float result[4] = {v[0] * m._11 + v[1] * m._21 + v[2] * m._31 + v[3] * m._41,
                             v[0] * m._12 + v[1] * m._22 + v[2] * m._32 + v[3] * m._42,
                             v[0] * m._13 + v[1] * m._23 + v[2] * m._33 + v[3] * m._43,
                             v[0] * m._14 + v[1] * m._24 + v[2] * m._34 + v[3] * m._44};
    out[0] = result[0];
    out[1] = stage.Count >= 2 ? result[1] : 0.0f;
    // q is the last value kept, so Count must be at least 1. With Count 3 it is the third result;
    // with Count 2 it equals t.
    out[2] = stage.Projected ? result[stage.Count - 1] : 1.0f;
}

} // namespace

void ProcessTexCoords(const TexCoordSnapshot& snapshot, const BYTE* first, UINT stride, UINT count,
                      float* out) {
    // One generating stage is enough to need the camera-space values; when every stage reads a
    // vertex set, both transforms are skipped.
    bool generates = false;
    for (UINT stage = 0; stage < snapshot.StageCount; ++stage) {
        generates = generates || snapshot.Stages[stage].Source != CoordSource::VertexSet;
    }
    for (UINT index = 0; index < count; ++index) {
        const BYTE* vertex = first + static_cast<size_t>(index) * stride;
        const CameraSpaceVertex camera = generates ? ToCameraSpace(snapshot, vertex) : CameraSpaceVertex{};
        float* coords = out + static_cast<size_t>(index) * snapshot.StageCount * CoordsPerStage;
        for (UINT stage = 0; stage < snapshot.StageCount; ++stage) {
            const StageCoordinates& coordinates = snapshot.Stages[stage];
            Vector4 input;
            switch (coordinates.Source) {
            case CoordSource::VertexSet:
                input = ReadSet(vertex, coordinates);
                break;
            case CoordSource::CameraSpaceNormal:
                input = FromVector(camera.Normal);
                break;
            case CoordSource::CameraSpacePosition:
                input = FromVector(camera.Position);
                break;
            case CoordSource::CameraSpaceReflection:
                input = FromVector(Reflection(camera, snapshot.LocalViewer));
                break;
            }
            StoreCoordinates(coordinates, input, coords + stage * CoordsPerStage);
        }
    }
}

} // namespace felvaro::ref
