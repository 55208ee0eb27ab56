/*
 * Matrix products and point, direction and normal transforms for row vectors, where translation
 * sits in the fourth row. Points pick up that row and directions do not. Normals need the matrix
 * from InverseTransposeUpper3x3, applied through the Matrix3 form of TransformDirection.
 */
#include "d3d/device/VectorMath.h"

namespace felvaro::device {

namespace {

// Relies on the sixteen floats lying row after row from _11: row 1, column 2 is index 6, which is
// _23.
float Element(const D3DMATRIX& m, int row, int column) {
    return (&m._11)[row * 4 + column];
}
float& Element(D3DMATRIX& m, int row, int column) {
    return (&m._11)[row * 4 + column];
}

} // namespace

D3DMATRIX MultiplyMatrices(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX product{};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += Element(a, row, k) * Element(b, k, column);
            }
            Element(product, row, column) = sum;
        }
    }
    return product;
}

Float4 TransformPoint(const Float3& p, const D3DMATRIX& m) {
    // Terms are summed left to right. Float addition is not associative, so regrouping them can
    // change the last bits, which code repeating this calculation must match.
    return {p.X * m._11 + p.Y * m._21 + p.Z * m._31 + m._41, p.X * m._12 + p.Y * m._22 + p.Z * m._32 + m._42,
            p.X * m._13 + p.Y * m._23 + p.Z * m._33 + m._43, p.X * m._14 + p.Y * m._24 + p.Z * m._34 + m._44};
}

Float3 TransformAffinePoint(const Float3& p, const D3DMATRIX& m) {
    return {p.X * m._11 + p.Y * m._21 + p.Z * m._31 + m._41, p.X * m._12 + p.Y * m._22 + p.Z * m._32 + m._42,
            p.X * m._13 + p.Y * m._23 + p.Z * m._33 + m._43};
}

Float3 TransformDirection(const Float3& d, const D3DMATRIX& m) {
    return {d.X * m._11 + d.Y * m._21 + d.Z * m._31, d.X * m._12 + d.Y * m._22 + d.Z * m._32,
            d.X * m._13 + d.Y * m._23 + d.Z * m._33};
}

Float3 TransformDirection(const Float3& d, const Matrix3& m) {
    return {d.X * m.M[0][0] + d.Y * m.M[1][0] + d.Z * m.M[2][0],
            d.X * m.M[0][1] + d.Y * m.M[1][1] + d.Z * m.M[2][1],
            d.X * m.M[0][2] + d.Y * m.M[1][2] + d.Z * m.M[2][2]};
}

Matrix3 InverseTransposeUpper3x3(const D3DMATRIX& m) {
    // The inverse transpose is the cofactor matrix divided by the determinant.
    const float a = m._11, b = m._12, c = m._13;
    const float d = m._21, e = m._22, f = m._23;
    const float g = m._31, h = m._32, i = m._33;
    Matrix3 cofactors;
    // The alternating signs of the cofactors are folded into the order of the factors. For a scale
    // of (2, 1, 1) the diagonal cofactors are 1, 2, 2 and the determinant is 2, giving 0.5, 1, 1.
    cofactors.M[0][0] = e * i - f * h;
    cofactors.M[0][1] = f * g - d * i;
    cofactors.M[0][2] = d * h - e * g;
    cofactors.M[1][0] = c * h - b * i;
    cofactors.M[1][1] = a * i - c * g;
    cofactors.M[1][2] = b * g - a * h;
    cofactors.M[2][0] = b * f - c * e;
    cofactors.M[2][1] = c * d - a * f;
    cofactors.M[2][2] = a * e - b * d;
    const float determinant = a * cofactors.M[0][0] + b * cofactors.M[0][1] + c * cofactors.M[0][2];
    Matrix3 result;
    const float invDeterminant = 1.0f / determinant;
    // A tiny determinant such as 1e-40 is not zero, but its reciprocal overflows to infinity, so
    // it counts as singular too. The zeros are written explicitly because a Matrix3 starts as the
    // identity.
    const bool singular = determinant == 0.0f || !std::isfinite(invDeterminant);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            result.M[row][column] = singular ? 0.0f : cofactors.M[row][column] * invDeterminant;
        }
    }
    return result;
}

} // namespace felvaro::device
