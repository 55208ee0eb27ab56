#include "d3d/ref/Clipper.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace felvaro::ref {

namespace {

// The planes that clipping cuts along. The switch over them has no default, so a plane added here that
// PlaneDistance does not know fails to compile.
enum class ClipPlane {
    BehindEye,
    Near,
    Far,
    GuardLeft,
    GuardRight,
    GuardBottom,
    GuardTop,
};

// Signed distance of a vertex from a plane, positive inside.
float PlaneDistance(ClipPlane plane, const Float4& p, const GuardBand& band) {
    switch (plane) {
    case ClipPlane::Near:
        return p.Z;
    case ClipPlane::Far:
        return p.W - p.Z;
    case ClipPlane::BehindEye:
        return p.W - MinClipW;
    case ClipPlane::GuardLeft:
        return p.X - band.Left * p.W;
    case ClipPlane::GuardRight:
        return band.Right * p.W - p.X;
    case ClipPlane::GuardBottom:
        return p.Y - band.Bottom * p.W;
    case ClipPlane::GuardTop:
        return band.Top * p.W - p.Y;
    }
    assert(!"PlaneDistance: not a clip plane");
    return 0.0f;
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

Color4 Lerp(const Color4& a, const Color4& b, float t) {
    return {Lerp(a.R, b.R, t), Lerp(a.G, b.G, t), Lerp(a.B, b.B, t), Lerp(a.A, b.A, t)};
}

// Clip space is linear before the divide by w, so every attribute is interpolated linearly here.
ClipVertex Interpolate(const ClipVertex& a, const ClipVertex& b, float t) {
    ClipVertex result;
    result.Position = {Lerp(a.Position.X, b.Position.X, t), Lerp(a.Position.Y, b.Position.Y, t),
                       Lerp(a.Position.Z, b.Position.Z, t), Lerp(a.Position.W, b.Position.W, t)};
    result.Diffuse = Lerp(a.Diffuse, b.Diffuse, t);
    result.Specular = Lerp(a.Specular, b.Specular, t);
    result.Outcode = 0;
    return result;
}

// The parameter along the edge from inside to outside where it crosses the plane.
float Crossing(float insideDistance, float outsideDistance) {
    return insideDistance / (insideDistance - outsideDistance);
}

void InterpolateCoords(const float* a, const float* b, float t, UINT count, float* out) {
    for (UINT index = 0; index < count; ++index) {
        out[index] = Lerp(a[index], b[index], t);
    }
}

void CopyCoords(const float* from, UINT count, float* to) {
    for (UINT index = 0; index < count; ++index) {
        to[index] = from[index];
    }
}

// One Sutherland–Hodgman pass: keeps the part of input on the inside of plane.
void ClipAgainstPlane(const ClipPolygon& input, ClipPlane plane, const GuardBand& band, ClipPolygon* output) {
    output->Count = 0;
    output->CoordCount = input.CoordCount;
    for (UINT index = 0; index < input.Count; ++index) {
        const UINT nextIndex = (index + 1) % input.Count;
        const ClipVertex& current = input.Vertices[index];
        const ClipVertex& next = input.Vertices[nextIndex];
        const float currentDistance = PlaneDistance(plane, current.Position, band);
        const float nextDistance = PlaneDistance(plane, next.Position, band);
        const bool edge = input.EdgeFromPrimitive[index];
        const bool currentInside = currentDistance >= 0.0f;
        const bool nextInside = nextDistance >= 0.0f;
        if (currentInside) {
            output->Vertices[output->Count] = current;
            CopyCoords(input.Coords[index], input.CoordCount, output->Coords[output->Count]);
            output->EdgeFromPrimitive[output->Count++] = edge;
        }
        if (currentInside != nextInside) {
            // Leaving: the edge that starts at the intersection runs along the plane. Entering: it is the
            // rest of the original edge. Always interpolate from the inside vertex, so both triangles that
            // share an edge get the same intersection.
            const UINT inside = currentInside ? index : nextIndex;
            const UINT outside = currentInside ? nextIndex : index;
            const float t = currentInside ? Crossing(currentDistance, nextDistance)
                                          : Crossing(nextDistance, currentDistance);
            output->Vertices[output->Count] = Interpolate(input.Vertices[inside], input.Vertices[outside], t);
            InterpolateCoords(input.Coords[inside], input.Coords[outside], t, input.CoordCount,
                              output->Coords[output->Count]);
            output->EdgeFromPrimitive[output->Count++] = currentInside ? false : edge;
        }
    }
}

// The planes in the order they are clipped against, each with the outcode bit of the vertices beyond it.
struct PlaneOutcode {
    ClipPlane Plane;
    DWORD Outcode;
};

constexpr PlaneOutcode ClipPlanes[] = {
    {ClipPlane::BehindEye, OutcodeBehindEye},
    {ClipPlane::Near, OutcodeNear},
    {ClipPlane::Far, OutcodeFar},
    {ClipPlane::GuardLeft, OutcodeGuardLeft},
    {ClipPlane::GuardRight, OutcodeGuardRight},
    {ClipPlane::GuardBottom, OutcodeGuardBottom},
    {ClipPlane::GuardTop, OutcodeGuardTop},
};

// The edges of fan triangle (0, corner, corner + 1) of a clipped polygon that lie on the primitive's
// edges: its middle edge is the polygon's edge from corner; its first and last edges are edges of the
// polygon only in the fan's first and last triangles.
DWORD FanEdgeMask(const ClipPolygon& polygon, UINT corner) {
    DWORD mask = 0;
    if (corner == 1 && polygon.EdgeFromPrimitive[0]) {
        mask |= EdgeV0V1;
    }
    if (polygon.EdgeFromPrimitive[corner]) {
        mask |= EdgeV1V2;
    }
    if (corner + 2 == polygon.Count && polygon.EdgeFromPrimitive[corner + 1]) {
        mask |= EdgeV2V0;
    }
    return mask;
}

} // namespace

void ClipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, DWORD edgeMask,
                  DWORD planeMask, const GuardBand& guardBand, ClipPolygon* polygon,
                  const float* const (&coords)[3], UINT coordCount) {
    ClipPolygon scratch;
    ClipPolygon* current = polygon;
    ClipPolygon* other = &scratch;
    current->Vertices[0] = a;
    current->Vertices[1] = b;
    current->Vertices[2] = c;
    current->CoordCount = coordCount;
    for (UINT corner = 0; corner < 3 && coordCount > 0; ++corner) {
        CopyCoords(coords[corner], coordCount, current->Coords[corner]);
    }
    for (UINT edge = 0; edge < 3; ++edge) {
        current->EdgeFromPrimitive[edge] = (edgeMask & EdgeBit(edge)) != 0;
    }
    current->Count = 3;
    for (const PlaneOutcode& plane : ClipPlanes) {
        if ((planeMask & plane.Outcode) == 0 || current->Count == 0) {
            continue;
        }
        ClipAgainstPlane(*current, plane.Plane, guardBand, other);
        std::swap(current, other);
    }
    if (current != polygon) {
        *polygon = *current;
    }
    if (polygon->Count < 3) {
        polygon->Count = 0;
    }
}

void ClipLines(const Line* lines, UINT count, const ClipVertex* vertices, const GuardBand& guardBand,
               UINT firstClippedIndex, std::vector<ClipVertex>* clippedVertices,
               std::vector<Line>* clippedLines, CoordStream coords, std::vector<float>* clippedCoords) {
    for (UINT index = 0; index < count; ++index) {
        const Line& line = lines[index];
        if (line.ClipPlanes == 0) {
            clippedLines->push_back(line);
            continue;
        }
        // The parameter range [enter, leave] of the segment from a to b that is inside every plane.
        const ClipVertex& a = vertices[line.V[0]];
        const ClipVertex& b = vertices[line.V[1]];
        float enter = 0.0f;
        float leave = 1.0f;
        for (const PlaneOutcode& plane : ClipPlanes) {
            if ((line.ClipPlanes & plane.Outcode) == 0) {
                continue;
            }
            const float distanceA = PlaneDistance(plane.Plane, a.Position, guardBand);
            const float distanceB = PlaneDistance(plane.Plane, b.Position, guardBand);
            if (distanceA < 0.0f && distanceB < 0.0f) {
                leave = -1.0f;
                break;
            }
            const float crossing = distanceA / (distanceA - distanceB);
            if (distanceA < 0.0f) {
                enter = std::max(enter, crossing);
            } else if (distanceB < 0.0f) {
                leave = std::min(leave, crossing);
            }
        }
        if (enter > leave) {
            continue;
        }
        const UINT first = firstClippedIndex + static_cast<UINT>(clippedVertices->size());
        clippedVertices->push_back(Interpolate(a, b, enter));
        clippedVertices->push_back(Interpolate(a, b, leave));
        if (coords.Stride > 0) {
            const float* from = coords.Coords + static_cast<size_t>(line.V[0]) * coords.Stride;
            const float* to = coords.Coords + static_cast<size_t>(line.V[1]) * coords.Stride;
            for (float t : {enter, leave}) {
                for (UINT element = 0; element < coords.Stride; ++element) {
                    clippedCoords->push_back(Lerp(from[element], to[element], t));
                }
            }
        }
        Line clipped;
        clipped.V[0] = first;
        clipped.V[1] = first + 1;
        clipped.FlatVertex = line.FlatVertex;
        clippedLines->push_back(clipped);
    }
}

void ClipTriangles(const Triangle* triangles, UINT count, const ClipVertex* vertices,
                   const GuardBand& guardBand, UINT firstClippedIndex,
                   std::vector<ClipVertex>* clippedVertices, std::vector<Triangle>* clippedTriangles,
                   CoordStream coords, std::vector<float>* clippedCoords) {
    ClipPolygon polygon;
    const auto coordsOf = [&](UINT vertex) {
        return coords.Coords + static_cast<size_t>(vertex) * coords.Stride;
    };
    for (UINT index = 0; index < count; ++index) {
        const Triangle& triangle = triangles[index];
        if (triangle.ClipPlanes == 0) {
            clippedTriangles->push_back(triangle);
            continue;
        }
        const UINT* v = triangle.V;
        if (coords.Stride > 0) {
            ClipTriangle(vertices[v[0]], vertices[v[1]], vertices[v[2]], triangle.EdgeMask,
                         triangle.ClipPlanes, guardBand, &polygon,
                         {coordsOf(v[0]), coordsOf(v[1]), coordsOf(v[2])}, coords.Stride);
        } else {
            ClipTriangle(vertices[v[0]], vertices[v[1]], vertices[v[2]], triangle.EdgeMask,
                         triangle.ClipPlanes, guardBand, &polygon);
        }
        if (polygon.Count == 0) {
            continue;
        }
        const UINT first = firstClippedIndex + static_cast<UINT>(clippedVertices->size());
        clippedVertices->insert(clippedVertices->end(), polygon.Vertices, polygon.Vertices + polygon.Count);
        for (UINT corner = 0; corner < polygon.Count && coords.Stride > 0; ++corner) {
            clippedCoords->insert(clippedCoords->end(), polygon.Coords[corner],
                                  polygon.Coords[corner] + coords.Stride);
        }
        for (UINT corner = 1; corner + 1 < polygon.Count; ++corner) {
            Triangle fan;
            fan.V[0] = first;
            fan.V[1] = first + corner;
            fan.V[2] = first + corner + 1;
            fan.FlatVertex = triangle.FlatVertex;
            fan.EdgeMask = FanEdgeMask(polygon, corner);
            clippedTriangles->push_back(fan);
        }
    }
}

} // namespace felvaro::ref
