/*
 * Builds a view matrix from camera axes made by the vector routines, and a projection matrix from
 * trigonometry and the depth range. The two functions share no state.
 */
#include "math3d/Matrix.h"

#include "math3d/Vector.h"

#include <cmath>

namespace {

float NegatedDot(const D3DVECTOR& a, const D3DVECTOR& b) {
    // The factors are widened before multiplying, so no product is rounded to float; the sum is
    // rounded to float once, on return.
    const double dot = double{a.x} * b.x + double{a.y} * b.y + double{a.z} * b.z;
    return static_cast<float>(-dot);
}

} // namespace

D3DMATRIX* LookAtMatrixLH(D3DMATRIX* out, const D3DVECTOR* eye, const D3DVECTOR* at, const D3DVECTOR* up) {
    const D3DVECTOR eyePos = *eye;
    const D3DVECTOR upDir = *up;
    D3DVECTOR zAxis = {at->x - eyePos.x, at->y - eyePos.y, at->z - eyePos.z};
    NormalizeVector(&zAxis, &zAxis);
    D3DVECTOR xAxis;
    // Up x z points right: (0, 1, 0) x (0, 0, 1) = (1, 0, 0). It needs normalising because up may
    // be tilted towards z or not of unit length.
    NormalizeVector(&xAxis, CrossVector(&xAxis, &upDir, &zAxis));
    // Unit and orthogonal already when the other two are; not normalised again.
    D3DVECTOR yAxis;
    CrossVector(&yAxis, &zAxis, &xAxis);

    // clang-format off
    *out = {
        xAxis.x,                   yAxis.x,                   zAxis.x,                   0.0f,
        xAxis.y,                   yAxis.y,                   zAxis.y,                   0.0f,
        xAxis.z,                   yAxis.z,                   zAxis.z,                   0.0f,
        NegatedDot(xAxis, eyePos), NegatedDot(yAxis, eyePos), NegatedDot(zAxis, eyePos), 1.0f,
    };
    // clang-format on
    return out;
}

D3DMATRIX* PerspectiveFovMatrixLH(D3DMATRIX* out, float fovy, float aspect, float zn, float zf) {
    const float halfFov = fovy * 0.5f;
    const float cosHalf = static_cast<float>(std::cos(static_cast<double>(halfFov)));
    const float sinHalf = static_cast<float>(std::sin(static_cast<double>(halfFov)));
    const double yScale = double{cosHalf} / sinHalf;
    const double xScale = yScale / aspect;
    // With zn = 1 and zf = 300 this is about 1.00334: z = 1 gives 1.00334 - 1.00334 = 0, and z =
    // 300 gives 300, which over w = 300 is 1.
    const double depthScale = double{zf} / (double{zf} - zn);

    *out = {};
    out->_11 = static_cast<float>(xScale);
    out->_22 = static_cast<float>(yScale);
    out->_33 = static_cast<float>(depthScale);
    out->_34 = 1.0f;
    out->_43 = static_cast<float>(-depthScale * zn);
    return out;
}
