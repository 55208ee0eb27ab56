#include "d3d/ref/LineRasterizer.h"

#include "d3d/ref/PixelColor.h"
#include "d3d/ref/TriangleSetup.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace felvaro::ref {

namespace {

// Left and top belong to the rectangle, right and bottom do not: from 0 to 640, x may be 0 to 639.
bool InsideScissor(const RECT& scissor, int x, int y) {
    return x >= scissor.left && x < scissor.right && y >= scissor.top && y < scissor.bottom;
}

// The texels of a staged pixel's stages: coords holds (s, t, q) of each stage with coordinates, and
// step the change of s and t from this pixel to the next along a line (null for a point).
void SampleStages(const StagedSnapshot& stages, const float* coords, const float* step, Color4* texels) {
    for (UINT stage = 0; stage < MaxTextureStages; ++stage) {
        texels[stage] = {1.0f, 1.0f, 1.0f, 1.0f};
    }
    for (UINT stage = 0; stage < stages.CoordStages; ++stage) {
        if (!stages.Sampled[stage]) {
            continue;
        }
        const float* c = coords + stage * CoordsPerStage;
        const float u = c[0] / c[2];
        const float v = c[1] / c[2];
        const Sampler& sampler = stages.Samplers[stage];
        float lambda = 0.0f; // a point: no footprint, so magnified
        if (step != nullptr) {
            CoordinateDerivatives along;
            along.DuDx = step[stage * 2];
            along.DvDx = step[stage * 2 + 1];
            lambda = LevelOfDetail(sampler, along);
        }
        texels[stage] = SampleTexture(sampler, u, v, lambda);
    }
}

// Depth test, depth write and colour of one pixel inside the target (texels: each stage's, in a staged
// draw).
void ShadePixel(const RasterSnapshot& snapshot, const RenderTarget& target, int x, int y, float depth,
                const Color4& diffuse, const Color4& specular, const Color4* texels = nullptr) {
    if (snapshot.DepthTest) {
        WORD& stored = target.Depth[static_cast<size_t>(y) * target.DepthPitch + x];
        const WORD code = QuantizeDepth(depth);
        if (!PassesDepth(snapshot.DepthFunc, code, stored)) {
            return;
        }
        if (snapshot.DepthWrite) {
            stored = code;
        }
    }
    const Color4 color = snapshot.Stages != nullptr
                             ? CombineStages(snapshot.Stages->Combiner, texels, diffuse,
                                             {specular.R, specular.G, specular.B, 1.0f})
                             : CombinePixelColor(snapshot.Recipe, snapshot.AddSpecular, diffuse, specular);
    target.Color[static_cast<size_t>(y) * target.ColorPitch + x] = PackColor(color);
}

// The weights need not add up to 1; the caller passes the reciprocal of their sum as scale.
Color4 Mix(const Color4& a, float weightA, const Color4& b, float weightB, float scale) {
    return {(a.R * weightA + b.R * weightB) * scale, (a.G * weightA + b.G * weightB) * scale,
            (a.B * weightA + b.B * weightB) * scale, (a.A * weightA + b.A * weightB) * scale};
}

// A coordinate beyond int's reach, or NaN (which a line with a vertex at NaN brings), rounds to a pixel far
// outside every scissor rectangle, so nothing of it is drawn.
int RoundToPixel(float coordinate) {
    // Within int's range of about 2.1e9, so the cast below is defined. Halves round up: 2.5
    // becomes 3 and -0.5 becomes 0.
    constexpr float Reach = 1.0e9f;
    const float rounded = std::floor(coordinate + 0.5f);
    return rounded > -Reach && rounded < Reach ? static_cast<int>(rounded)
                                               : std::numeric_limits<int>::min() / 2;
}

} // namespace

void RasterizePoint(const RasterSnapshot& snapshot, const RenderTarget& target, const WindowVertex& vertex,
                    const float* coords) {
    const int x = RoundToPixel(vertex.X);
    const int y = RoundToPixel(vertex.Y);
    if (!InsideScissor(snapshot.Scissor, x, y)) {
        return;
    }
    Color4 texels[MaxTextureStages];
    if (snapshot.Stages != nullptr) {
        SampleStages(*snapshot.Stages, coords, nullptr, texels);
    }
    ShadePixel(snapshot, target, x, y, vertex.Z, vertex.Diffuse, vertex.Specular, texels);
}

// Steps along the major axis one pixel at a time, only over the part of the line inside the scissor
// rectangle (window coordinates may reach far out into the guard band).
// The perspective-correct texture coordinates at t along a line, and (step) the change of each stage's
// s/q and t/q to the pixel one major step further on.
void LineCoords(const StagedSnapshot& stages, const float* fromCoords, const float* toCoords,
                float weightFrom, float weightTo, float nextFrom, float nextTo, float* coords, float* step) {
    for (UINT index = 0; index < stages.CoordStages * CoordsPerStage; ++index) {
        coords[index] = (fromCoords[index] * weightFrom + toCoords[index] * weightTo);
    }
    for (UINT stage = 0; stage < stages.CoordStages; ++stage) {
        const float* a = fromCoords + stage * CoordsPerStage;
        const float* b = toCoords + stage * CoordsPerStage;
        const float* here = coords + stage * CoordsPerStage;
        const float nextQ = a[2] * nextFrom + b[2] * nextTo;
        step[stage * 2] = (a[0] * nextFrom + b[0] * nextTo) / nextQ - here[0] / here[2];
        step[stage * 2 + 1] = (a[1] * nextFrom + b[1] * nextTo) / nextQ - here[1] / here[2];
    }
}

void RasterizeLine(const RasterSnapshot& snapshot, const RenderTarget& target, const WindowVertex& from,
                   const WindowVertex& to, const WindowVertex& flat, const float* fromCoords,
                   const float* toCoords) {
    const float dx = to.X - from.X;
    const float dy = to.Y - from.Y;
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const float major0 = xMajor ? from.X : from.Y;
    const float major1 = xMajor ? to.X : to.Y;
    const float minorSlope = major1 != major0 ? (xMajor ? dy : dx) / (major1 - major0) : 0.0f;
    const int first = RoundToPixel(std::min(major0, major1));
    const int last = RoundToPixel(std::max(major0, major1));
    const RECT& scissor = snapshot.Scissor;
    const int low = std::max(first, static_cast<int>(xMajor ? scissor.left : scissor.top));
    const int high = std::min(last, static_cast<int>(xMajor ? scissor.right : scissor.bottom) - 1);
    for (int major = low; major <= high; ++major) {
        // t along the line at this pixel's centre, kept within the end points.
        const float t = major1 != major0
                            ? std::clamp((static_cast<float>(major) - major0) / (major1 - major0), 0.0f, 1.0f)
                            : 0.0f;
        const float minorStart = xMajor ? from.Y : from.X;
        const int minor = RoundToPixel(minorStart + (static_cast<float>(major) - major0) * minorSlope);
        const int x = xMajor ? major : minor;
        const int y = xMajor ? minor : major;
        if (!InsideScissor(scissor, x, y)) {
            continue;
        }
        const float depth = from.Z + (to.Z - from.Z) * t;
        const float weightFrom = (1.0f - t) * from.InvW;
        const float weightTo = t * to.InvW;
        const float scale = 1.0f / (weightFrom + weightTo);
        const bool flatShading = snapshot.Flat;
        const Color4 diffuse =
            flatShading ? flat.Diffuse : Mix(from.Diffuse, weightFrom, to.Diffuse, weightTo, scale);
        const Color4 specular =
            flatShading ? flat.Specular : Mix(from.Specular, weightFrom, to.Specular, weightTo, scale);
        Color4 texels[MaxTextureStages];
        if (snapshot.Stages != nullptr) {
            // The coordinates divided by w, weighed as the colours are (their q takes the place of scale).
            const float tNext =
                major1 != major0 ? (static_cast<float>(major) + 1.0f - major0) / (major1 - major0) : 0.0f;
            float coords[MaxCoordsPerVertex];
            float step[MaxTextureStages * 2];
            LineCoords(*snapshot.Stages, fromCoords, toCoords, weightFrom, weightTo,
                       (1.0f - tNext) * from.InvW, tNext * to.InvW, coords, step);
            SampleStages(*snapshot.Stages, coords, step, texels);
        }
        ShadePixel(snapshot, target, x, y, depth, diffuse, specular, texels);
    }
}

namespace {

const float* CoordsOf(CoordStream coords, UINT vertex) {
    return coords.Stride > 0 ? coords.Coords + static_cast<size_t>(vertex) * coords.Stride : nullptr;
}

} // namespace

void RasterizeLines(const RasterSnapshot& snapshot, const RenderTarget& target, const WindowVertex* vertices,
                    const Line* lines, UINT count, CoordStream coords) {
    for (UINT index = 0; index < count; ++index) {
        const Line& line = lines[index];
        RasterizeLine(snapshot, target, vertices[line.V[0]], vertices[line.V[1]], vertices[line.FlatVertex],
                      CoordsOf(coords, line.V[0]), CoordsOf(coords, line.V[1]));
    }
}

void RasterizePoints(const RasterSnapshot& snapshot, const RenderTarget& target, const WindowVertex* vertices,
                     const UINT* points, UINT count, CoordStream coords) {
    for (UINT index = 0; index < count; ++index) {
        RasterizePoint(snapshot, target, vertices[points[index]], CoordsOf(coords, points[index]));
    }
}

void RasterizeTriangleEdges(const RasterSnapshot& snapshot, const RenderTarget& target,
                            const WindowVertex* vertices, const Triangle* triangles, UINT count,
                            CoordStream coords) {
    for (UINT index = 0; index < count; ++index) {
        const Triangle& triangle = triangles[index];
        for (UINT edge = 0; edge < 3; ++edge) {
            if ((triangle.EdgeMask & EdgeBit(edge)) != 0) {
                const UINT from = triangle.V[edge];
                const UINT to = triangle.V[(edge + 1) % 3];
                RasterizeLine(snapshot, target, vertices[from], vertices[to], vertices[triangle.FlatVertex],
                              CoordsOf(coords, from), CoordsOf(coords, to));
            }
        }
    }
}

} // namespace felvaro::ref
