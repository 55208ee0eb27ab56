// Quaternions for turning directions, and the operations that build and combine them.
#pragma once

#include "d3d/d3dtypes.h"

#include <cstddef>
#include <type_traits>

// (x, y, z) is the vector part, w the scalar part. The vector part has exactly the layout of a
// D3DVECTOR, so the vector operations can be applied to it in place through AsVector.
struct Quaternion {
    float x;
    float y;
    float z;
    float w;

    // Divides all four components by s: one reciprocal, then four multiplications (x, y, z, w in
    // that order). s = 0 is not checked. Returns this quaternion.
    Quaternion& DivideQuaternion(float s);
};

static_assert(std::is_standard_layout_v<Quaternion> && std::is_standard_layout_v<D3DVECTOR>);
static_assert(sizeof(Quaternion) == 4 * sizeof(float));
static_assert(offsetof(Quaternion, x) == offsetof(D3DVECTOR, x));
static_assert(offsetof(Quaternion, y) == offsetof(D3DVECTOR, y));
static_assert(offsetof(Quaternion, z) == offsetof(D3DVECTOR, z));
static_assert(offsetof(Quaternion, w) == sizeof(D3DVECTOR));

// The vector part of q viewed as a D3DVECTOR. The two structs share their first three members
// (same types, same offsets), so the view reads and writes q.x, q.y, q.z and never touches q.w.
inline D3DVECTOR* AsVector(Quaternion* q) {
    return reinterpret_cast<D3DVECTOR*>(q);
}
inline const D3DVECTOR* AsVector(const Quaternion* q) {
    return reinterpret_cast<const D3DVECTOR*>(q);
}

// x^2 + y^2 + z^2 + w^2, summed in that order.
float QuaternionLengthSq(const Quaternion* q);

// out = q2 * q1 (Hamilton product, q2 on the left): as rotations, q1 followed by q2.
// out may be q1 or q2: all eight inputs are read before the first store.
Quaternion* MultiplyQuaternion(Quaternion* out, const Quaternion* q1, const Quaternion* q2);

// out = (-x, -y, -z, w). out may be q.
Quaternion* ConjugateQuaternion(Quaternion* out, const Quaternion* q);

// out = the conjugate divided by the squared length; the plain conjugate when q counts as unit
// length; (0, 0, 0, 0) when its squared length is near zero or not a number. out may be q.
Quaternion* InvertQuaternion(Quaternion* out, const Quaternion* q);

// out = the rotation by angle (radians) about axis, which is normalised first: an axis already
// within the unit band is used as it is, a near-zero axis gives the vector part (0, 0, 0).
Quaternion* QuaternionFromAxisAngle(Quaternion* out, const D3DVECTOR* axis, float angle);
