#include "math3d/Quaternion.h"

#include "math3d/Tolerance.h"
#include "math3d/Vector.h"

#include <cmath>

namespace {

// A vector part widened to double, the working precision of the product (a product of two floats is
// exact in it).
struct WorkingVector {
    double x;
    double y;
    double z;
};

WorkingVector VectorPart(const Quaternion& q) {
    return {q.x, q.y, q.z};
}

WorkingVector operator-(const WorkingVector& v) {
    return {-v.x, -v.y, -v.z};
}

WorkingVector operator*(double s, const WorkingVector& v) {
    return {s * v.x, s * v.y, s * v.z};
}

WorkingVector operator+(const WorkingVector& a, const WorkingVector& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

WorkingVector Cross(const WorkingVector& a, const WorkingVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Dot(const WorkingVector& a, const WorkingVector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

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
    // With q = (v, s), vector part and scalar part: q2 q1 = (s2 v1 + s1 v2 + v2 x v1, s2 s1 - v2 . v1).
    // Both inputs are read before out is written, so out may be either.
    const WorkingVector v1 = VectorPart(*q1);
    const WorkingVector v2 = VectorPart(*q2);
    const double s1 = q1->w;
    const double s2 = q2->w;
    const WorkingVector vector = s2 * v1 + s1 * v2 + Cross(v2, v1);
    // Adding (-v2) . v1 rather than subtracting v2 . v1 sums the same four terms, so that a sum of
    // zeros has the same sign whatever the order of the additions: -0 only when every term is -0.
    const double scalar = s2 * s1 + Dot(-v2, v1);
    *out = {static_cast<float>(vector.x), static_cast<float>(vector.y), static_cast<float>(vector.z),
            static_cast<float>(scalar)};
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
