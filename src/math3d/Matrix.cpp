#include "math3d/Matrix.h"

#include "math3d/Tolerance.h"
#include "math3d/Vector.h"

#include <array>
#include <cmath>

namespace {

// A matrix at working precision, indexed [row][column] from 0.
using WorkingMatrix = std::array<std::array<double, 4>, 4>;

WorkingMatrix Widen(const D3DMATRIX& m) {
    return {{{m._11, m._12, m._13, m._14},
             {m._21, m._22, m._23, m._24},
             {m._31, m._32, m._33, m._34},
             {m._41, m._42, m._43, m._44}}};
}

D3DMATRIX* Store(D3DMATRIX* out, const WorkingMatrix& w) {
    // clang-format off
    *out = {
        static_cast<float>(w[0][0]), static_cast<float>(w[0][1]), static_cast<float>(w[0][2]), static_cast<float>(w[0][3]),
        static_cast<float>(w[1][0]), static_cast<float>(w[1][1]), static_cast<float>(w[1][2]), static_cast<float>(w[1][3]),
        static_cast<float>(w[2][0]), static_cast<float>(w[2][1]), static_cast<float>(w[2][2]), static_cast<float>(w[2][3]),
        static_cast<float>(w[3][0]), static_cast<float>(w[3][1]), static_cast<float>(w[3][2]), static_cast<float>(w[3][3]),
    };
    // clang-format on
    return out;
}

WorkingMatrix IdentityWorking() {
    return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

// The determinant of m with row skipRow and column skipColumn left out.
double Minor(const WorkingMatrix& m, int skipRow, int skipColumn) {
    std::array<std::array<double, 3>, 3> sub{};
    for (int row = 0, subRow = 0; row < 4; ++row) {
        if (row == skipRow) {
            continue;
        }
        for (int column = 0, subColumn = 0; column < 4; ++column) {
            if (column != skipColumn) {
                sub[subRow][subColumn++] = m[row][column];
            }
        }
        ++subRow;
    }
    return sub[0][0] * (sub[1][1] * sub[2][2] - sub[1][2] * sub[2][1]) -
           sub[0][1] * (sub[1][0] * sub[2][2] - sub[1][2] * sub[2][0]) +
           sub[0][2] * (sub[1][0] * sub[2][1] - sub[1][1] * sub[2][0]);
}

// Hadamard's bound on |det m|: the product of the lengths of its rows.
double HadamardBound(const WorkingMatrix& m) {
    double bound = 1;
    for (const auto& row : m) {
        bound *= std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2] + row[3] * row[3]);
    }
    return bound;
}

// (x, y, z, w) * m.
std::array<double, 4> TransformRow(const std::array<double, 4>& v, const WorkingMatrix& m) {
    std::array<double, 4> result{};
    for (int column = 0; column < 4; ++column) {
        result[column] =
            v[0] * m[0][column] + v[1] * m[1][column] + v[2] * m[2][column] + v[3] * m[3][column];
    }
    return result;
}

float NegatedDot(const D3DVECTOR& a, const D3DVECTOR& b) {
    // The factors are widened before multiplying, so no product is rounded to float; the sum is
    // rounded to float once, on return.
    const double dot = double{a.x} * b.x + double{a.y} * b.y + double{a.z} * b.z;
    return static_cast<float>(-dot);
}

// The view matrix from eyePos whose camera z axis points along zAxis (normalised here). The vectors
// are copies, so out may share memory with the caller's.
D3DMATRIX* ViewMatrixAlong(D3DMATRIX* out, const D3DVECTOR eyePos, D3DVECTOR zAxis, const D3DVECTOR upDir) {
    NormalizeVector(&zAxis, &zAxis);
    D3DVECTOR xAxis;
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

} // namespace

D3DMATRIX* LookAtMatrixLH(D3DMATRIX* out, const D3DVECTOR* eye, const D3DVECTOR* at, const D3DVECTOR* up) {
    const D3DVECTOR zDir = {at->x - eye->x, at->y - eye->y, at->z - eye->z};
    return ViewMatrixAlong(out, *eye, zDir, *up);
}

D3DMATRIX* LookAtMatrixRH(D3DMATRIX* out, const D3DVECTOR* eye, const D3DVECTOR* at, const D3DVECTOR* up) {
    const D3DVECTOR zDir = {eye->x - at->x, eye->y - at->y, eye->z - at->z};
    return ViewMatrixAlong(out, *eye, zDir, *up);
}

namespace {

enum class Handedness { Left = 1, Right = -1 };

// The perspective projection for either convention: the view looks down +z (left-handed) or -z
// (right-handed), so w' is z or -z, and depth Q (w' - zn) / w' with Q = zf / (zf - zn).
D3DMATRIX* PerspectiveFovMatrix(D3DMATRIX* out, float fovy, float aspect, float zn, float zf,
                                Handedness handedness) {
    const float halfFov = fovy * 0.5f;
    const float cosHalf = static_cast<float>(std::cos(static_cast<double>(halfFov)));
    const float sinHalf = static_cast<float>(std::sin(static_cast<double>(halfFov)));
    const double yScale = double{cosHalf} / sinHalf;
    const double xScale = yScale / aspect;
    const double depthScale = double{zf} / (double{zf} - zn);
    const double viewSign = static_cast<double>(handedness);

    *out = {};
    out->_11 = static_cast<float>(xScale);
    out->_22 = static_cast<float>(yScale);
    out->_33 = static_cast<float>(viewSign * depthScale);
    out->_34 = static_cast<float>(viewSign);
    out->_43 = static_cast<float>(-depthScale * zn);
    return out;
}

} // namespace

D3DMATRIX* PerspectiveFovMatrixLH(D3DMATRIX* out, float fovy, float aspect, float zn, float zf) {
    return PerspectiveFovMatrix(out, fovy, aspect, zn, zf, Handedness::Left);
}

D3DMATRIX* PerspectiveFovMatrixRH(D3DMATRIX* out, float fovy, float aspect, float zn, float zf) {
    return PerspectiveFovMatrix(out, fovy, aspect, zn, zf, Handedness::Right);
}

D3DMATRIX* IdentityMatrix(D3DMATRIX* out) {
    return Store(out, IdentityWorking());
}

D3DMATRIX* MultiplyMatrix(D3DMATRIX* out, const D3DMATRIX* a, const D3DMATRIX* b) {
    const WorkingMatrix left = Widen(*a);
    const WorkingMatrix right = Widen(*b);
    WorkingMatrix product{};
    for (int row = 0; row < 4; ++row) {
        product[row] = TransformRow(left[row], right);
    }
    return Store(out, product);
}

D3DMATRIX* TransposeMatrix(D3DMATRIX* out, const D3DMATRIX* m) {
    const WorkingMatrix source = Widen(*m);
    WorkingMatrix transposed{};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            transposed[column][row] = source[row][column];
        }
    }
    return Store(out, transposed);
}

D3DMATRIX* TranslationMatrix(D3DMATRIX* out, float x, float y, float z) {
    WorkingMatrix translation = IdentityWorking();
    translation[3] = {x, y, z, 1};
    return Store(out, translation);
}

D3DMATRIX* ScalingMatrix(D3DMATRIX* out, float sx, float sy, float sz) {
    WorkingMatrix scaling = IdentityWorking();
    scaling[0][0] = sx;
    scaling[1][1] = sy;
    scaling[2][2] = sz;
    return Store(out, scaling);
}

D3DMATRIX* RotationXMatrix(D3DMATRIX* out, float angle) {
    const D3DVECTOR axis = {1, 0, 0};
    return RotationAxisMatrix(out, &axis, angle);
}

D3DMATRIX* RotationYMatrix(D3DMATRIX* out, float angle) {
    const D3DVECTOR axis = {0, 1, 0};
    return RotationAxisMatrix(out, &axis, angle);
}

D3DMATRIX* RotationZMatrix(D3DMATRIX* out, float angle) {
    const D3DVECTOR axis = {0, 0, 1};
    return RotationAxisMatrix(out, &axis, angle);
}

D3DMATRIX* RotationAxisMatrix(D3DMATRIX* out, const D3DVECTOR* axis, float angle) {
    // Rodrigues' rotation formula for row vectors, with the unit axis (x, y, z): each element is
    // (1 - cos) times the axes' product, plus cos on the diagonal and +-sin times the third axis off it.
    D3DVECTOR unit;
    NormalizeVector(&unit, axis);
    const double x = unit.x, y = unit.y, z = unit.z;
    if (x == 0 && y == 0 && z == 0) {
        return IdentityMatrix(out);
    }
    const double cosAngle = std::cos(static_cast<double>(angle));
    const double sinAngle = std::sin(static_cast<double>(angle));
    const double t = 1 - cosAngle;
    return Store(out, {{{t * x * x + cosAngle, t * x * y + sinAngle * z, t * x * z - sinAngle * y, 0},
                        {t * x * y - sinAngle * z, t * y * y + cosAngle, t * y * z + sinAngle * x, 0},
                        {t * x * z + sinAngle * y, t * y * z - sinAngle * x, t * z * z + cosAngle, 0},
                        {0, 0, 0, 1}}});
}

D3DMATRIX* MatrixFromQuaternion(D3DMATRIX* out, const Quaternion* q) {
    const double x = q->x, y = q->y, z = q->z, w = q->w;
    return Store(out, {{{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0},
                        {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0},
                        {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0},
                        {0, 0, 0, 1}}});
}

D3DMATRIX* InvertMatrix(D3DMATRIX* out, float* determinant, const D3DMATRIX* m) {
    // The inverse is the adjugate (the transposed cofactors) divided by the determinant, which is the
    // first row's expansion in its cofactors.
    const WorkingMatrix source = Widen(*m);
    WorkingMatrix cofactors{};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const double sign = (row + column) % 2 == 0 ? 1 : -1;
            cofactors[row][column] = sign * Minor(source, row, column);
        }
    }
    double det = 0;
    for (int column = 0; column < 4; ++column) {
        det += source[0][column] * cofactors[0][column];
    }
    if (determinant != nullptr) {
        *determinant = static_cast<float>(det);
    }
    if (!(std::fabs(det) > SingularDeterminantRatio * HadamardBound(source))) {
        return nullptr;
    }
    WorkingMatrix inverse{};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            inverse[row][column] = cofactors[column][row] / det;
        }
    }
    return Store(out, inverse);
}

D3DMATRIX* InvertRigidMatrix(D3DMATRIX* out, const D3DMATRIX* m) {
    // m = [R 0; t 1] takes v to v R + t, so its inverse takes v' to v' R^T - t R^T: the fourth row's
    // element j is minus t dotted with row j of R.
    const WorkingMatrix source = Widen(*m);
    WorkingMatrix inverse = IdentityWorking();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            inverse[row][column] = source[column][row];
        }
        inverse[3][row] =
            -(source[3][0] * source[row][0] + source[3][1] * source[row][1] + source[3][2] * source[row][2]);
    }
    return Store(out, inverse);
}

D3DVECTOR* TransformPoint(D3DVECTOR* out, const D3DVECTOR* v, const D3DMATRIX* m) {
    const std::array<double, 4> moved = TransformRow({v->x, v->y, v->z, 1}, Widen(*m));
    *out = {static_cast<float>(moved[0] / moved[3]), static_cast<float>(moved[1] / moved[3]),
            static_cast<float>(moved[2] / moved[3])};
    return out;
}

D3DVECTOR* TransformNormal(D3DVECTOR* out, const D3DVECTOR* n, const D3DMATRIX* m) {
    const std::array<double, 4> turned = TransformRow({n->x, n->y, n->z, 0}, Widen(*m));
    *out = {static_cast<float>(turned[0]), static_cast<float>(turned[1]), static_cast<float>(turned[2])};
    return out;
}
