// Small vector and matrix helpers of the devices, for row vectors (v' = v * M). The graphics layer keeps
// its own rather than using math3d: math3d is the program's library, on the platform's D3DVECTOR in its
// out-parameter forms, and the graphics layer it stands beside links nothing of the program's. The software
// device needs plain value types whose every operation its eight-wide vertex path repeats to the bit (both
// built without fused multiply-adds).
#pragma once

#include "d3d/d3dtypes.h"

#include <cmath>

namespace felvaro::device {

struct Float3 {
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
};

struct Float4 {
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    float W = 0.0f;
};

struct Color4 {
    float R = 0.0f;
    float G = 0.0f;
    float B = 0.0f;
    float A = 0.0f;
};

// The upper-left 3x3 of a matrix, for directions and normals: M[row][column].
struct Matrix3 {
    float M[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
};

inline constexpr D3DMATRIX IdentityMatrix = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                             0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

inline float Dot(const Float3& a, const Float3& b) {
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}
inline Float3 Subtract(const Float3& a, const Float3& b) {
    return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}
inline Float3 Add(const Float3& a, const Float3& b) {
    return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}
inline Float3 Scale(const Float3& a, float s) {
    return {a.X * s, a.Y * s, a.Z * s};
}
inline float Length(const Float3& a) {
    return std::sqrt(Dot(a, a));
}

// a / |a|, or the zero vector for a zero (or non-finite length) input.
inline Float3 Normalize(const Float3& a) {
    const float length = Length(a);
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return {};
    }
    return Scale(a, 1.0f / length);
}

inline Color4 ToColor4(const D3DCOLORVALUE& value) {
    return {value.r, value.g, value.b, value.a};
}

// D3DCOLOR (ARGB, 8 bits a channel) to channels in [0, 1].
inline Color4 ToColor4(D3DCOLOR color) {
    constexpr float scale = 1.0f / 255.0f;
    return {static_cast<float>((color >> 16) & 0xff) * scale, static_cast<float>((color >> 8) & 0xff) * scale,
            static_cast<float>(color & 0xff) * scale, static_cast<float>((color >> 24) & 0xff) * scale};
}

// a * b, both acting on row vectors: applying the result equals applying a, then b.
D3DMATRIX MultiplyMatrices(const D3DMATRIX& a, const D3DMATRIX& b);

// The row vector (x, y, z, 1) times m.
Float4 TransformPoint(const Float3& point, const D3DMATRIX& m);

// The row vector (x, y, z, 1) times m, dropping w (for affine matrices such as world * view).
Float3 TransformAffinePoint(const Float3& point, const D3DMATRIX& m);

// The row vector (x, y, z) times the upper-left 3x3 of m.
Float3 TransformDirection(const Float3& direction, const D3DMATRIX& m);
Float3 TransformDirection(const Float3& direction, const Matrix3& m);

// The inverse transpose of the upper-left 3x3 of m: the matrix that carries normals along with m. A
// singular m gives the zero matrix, so normals vanish instead of becoming non-finite.
Matrix3 InverseTransposeUpper3x3(const D3DMATRIX& m);

} // namespace felvaro::device
