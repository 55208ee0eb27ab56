#include "math3d/Quaternion.h"

#include "math3d/Tolerance.h"
#include "math3d/Vector.h"

#include <cmath>

namespace {

// The squared length at working precision, before any rounding to float.
double LengthSqWorking(const Quaternion* q) {
    const double x = q->x;
    const double y = q->y;
    const double z = q->z;
    const double w = q->w;
    return x * x + y * y + z * z + w * w;
}

} // namespace

Quaternion& Quaternion::DivideQuaternion(float s) {
    const double reciprocal = 1.0 / static_cast<double>(s);
    x = static_cast<float>(x * reciprocal);
    y = static_cast<float>(y * reciprocal);
    z = static_cast<float>(z * reciprocal);
    w = static_cast<float>(w * reciprocal);
    return *this;
}

float QuaternionLengthSq(const Quaternion* q) {
    return static_cast<float>(LengthSqWorking(q));
}

Quaternion* MultiplyQuaternion(Quaternion* out, const Quaternion* q1, const Quaternion* q2) {
    // Copies first, so that out may be either input.
    const double ax = q1->x, ay = q1->y, az = q1->z, aw = q1->w;
    const double bx = q2->x, by = q2->y, bz = q2->z, bw = q2->w;
    const Quaternion product = {
        static_cast<float>(bw * ax + bx * aw + by * az - bz * ay),
        static_cast<float>(bw * ay - bx * az + by * aw + bz * ax),
        static_cast<float>(bw * az + bx * ay - by * ax + bz * aw),
        static_cast<float>(bw * aw - bx * ax - by * ay - bz * az),
    };
    *out = product;
    return out;
}

Quaternion* ConjugateQuaternion(Quaternion* out, const Quaternion* q) {
    const Quaternion conjugate = {-q->x, -q->y, -q->z, q->w};
    *out = conjugate;
    return out;
}

Quaternion* InvertQuaternion(Quaternion* out, const Quaternion* q) {
    const double lengthSq = LengthSqWorking(q);
    if (!IsAboveNearZero(lengthSq)) {
        *out = {0.0f, 0.0f, 0.0f, 0.0f};
        return out;
    }
    ConjugateQuaternion(out, q);
    // The unit test and the divisor use the squared length rounded to float.
    const float lengthSqFloat = static_cast<float>(lengthSq);
    if (!IsUnitLengthSq(lengthSqFloat)) {
        out->DivideQuaternion(lengthSqFloat);
    }
    return out;
}

Quaternion* QuaternionFromAxisAngle(Quaternion* out, const D3DVECTOR* axis, float angle) {
    D3DVECTOR unitAxis;
    NormalizeVector(&unitAxis, axis);
    const float halfAngle = angle * 0.5f;
    const float sinHalf = static_cast<float>(std::sin(static_cast<double>(halfAngle)));
    out->w = static_cast<float>(std::cos(static_cast<double>(halfAngle)));
    out->x = unitAxis.x * sinHalf;
    out->y = unitAxis.y * sinHalf;
    out->z = unitAxis.z * sinHalf;
    return out;
}
