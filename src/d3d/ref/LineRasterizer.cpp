#include "d3d/ref/LineRasterizer.h"

#include "d3d/ref/PixelBlend.h"
#include "d3d/ref/PixelColor.h"
#include "d3d/ref/TriangleSetup.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace felvaro::ref {

namespace {

bool InsideScissor(const RECT& scissor, int x, int y) {
    return x >= scissor.left && x < scissor.right && y >= scissor.top && y < scissor.bottom;
}

// Depth test, depth write and colour of one pixel inside the target; w for fog.
void ShadePixel(const RasterSnapshot& snapshot, const RenderTarget& target, int x, int y, float depth,
                float w, const Color4& diffuse, const Color4& specular) {
    WORD* storedDepth =
        snapshot.DepthTest ? &target.Depth[static_cast<size_t>(y) * target.DepthPitch + x] : nullptr;
    DWORD* pixel = &target.Color[static_cast<size_t>(y) * target.ColorPitch + x];
    if (snapshot.Pixel.Active) {
        DrawOperatedPixel(snapshot, diffuse, specular, depth, w, storedDepth, pixel);
        return;
    }
    if (storedDepth != nullptr) {
        const WORD code = QuantizeDepth(depth);
        if (!PassesDepth(snapshot.DepthFunc, code, *storedDepth)) {
            return;
        }
        if (snapshot.DepthWrite) {
            *storedDepth = code;
        }
    }
    *pixel = PackColor(CombinePixelColor(snapshot.Recipe, snapshot.AddSpecular, diffuse, specular));
}

Color4 Mix(const Color4& a, float weightA, const Color4& b, float weightB, float scale) {
    return {(a.R * weightA + b.R * weightB) * scale, (a.G * weightA + b.G * weightB) * scale,
            (a.B * weightA + b.B * weightB) * scale, (a.A * weightA + b.A * weightB) * scale};
}

// A coordinate beyond int's reach, or NaN (which a line with a vertex at NaN brings), rounds to a pixel far
// outside every scissor rectangle, so nothing of it is drawn.
int RoundToPixel(float coordinate) {
    constexpr float Reach = 1.0e9f;
    const float rounded = std::floor(coordinate + 0.5f);
    return rounded > -Reach && rounded < Reach ? static_cast<int>(rounded)
                                               : std::numeric_limits<int>::min() / 2;
}

} // namespace

void RasterizePoint(const RasterSnapshot& snapshot, const RenderTarget& target, const WindowVertex& vertex) {
    const int x = RoundToPixel(vertex.X);
    const int y = RoundToPixel(vertex.Y);
    if (InsideScissor(snapshot.Scissor, x, y)) {
        ShadePixel(snapshot, target, x, y, vertex.Z, 1.0f / vertex.InvW, vertex.Diffuse, vertex.Specular);
    }
}

// Steps along the major axis one pixel at a time, only over the part of the line inside the scissor
// rectangle (window coordinates may reach far out into the guard band).
void RasterizeLine(const RasterSnapshot& snapshot, const RenderTarget& target, const WindowVertex& from,
                   const WindowVertex& to, const WindowVertex& flat) {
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
        ShadePixel(snapshot, target, x, y, depth, scale, diffuse, specular);
    }
}

void RasterizeLines(const RasterSnapshot& snapshot, const RenderTarget& target, const WindowVertex* vertices,
                    const Line* lines, UINT count) {
    for (UINT index = 0; index < count; ++index) {
        const Line& line = lines[index];
        RasterizeLine(snapshot, target, vertices[line.V[0]], vertices[line.V[1]], vertices[line.FlatVertex]);
    }
}

void RasterizePoints(const RasterSnapshot& snapshot, const RenderTarget& target, const WindowVertex* vertices,
                     const UINT* points, UINT count) {
    for (UINT index = 0; index < count; ++index) {
        RasterizePoint(snapshot, target, vertices[points[index]]);
    }
}

void RasterizeTriangleEdges(const RasterSnapshot& snapshot, const RenderTarget& target,
                            const WindowVertex* vertices, const Triangle* triangles, UINT count) {
    for (UINT index = 0; index < count; ++index) {
        const Triangle& triangle = triangles[index];
        for (UINT edge = 0; edge < 3; ++edge) {
            if ((triangle.EdgeMask & EdgeBit(edge)) != 0) {
                RasterizeLine(snapshot, target, vertices[triangle.V[edge]],
                              vertices[triangle.V[(edge + 1) % 3]], vertices[triangle.FlatVertex]);
            }
        }
    }
}

} // namespace felvaro::ref
