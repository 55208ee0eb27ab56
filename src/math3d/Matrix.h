// Matrices for row vectors (v' = v * M, so a * b applies a first, then b): products, the transforms a
// program builds its world, view and projection from, inverses, and vectors transformed by a matrix.
// Rotations follow the left-handed convention: a positive angle turns clockwise when looking along
// the axis towards the origin. Every function works at double precision and rounds each element to
// float once; all inputs are read before out is written, so out may share memory with any of them.
#pragma once

#include "d3d/d3dtypes.h"
#include "math3d/Quaternion.h"

// out = the identity.
D3DMATRIX* IdentityMatrix(D3DMATRIX* out);

// out = a * b: as transforms, a followed by b.
D3DMATRIX* MultiplyMatrix(D3DMATRIX* out, const D3DMATRIX* a, const D3DMATRIX* b);

// out = the transpose of m.
D3DMATRIX* TransposeMatrix(D3DMATRIX* out, const D3DMATRIX* m);

// out = a move by (x, y, z): the identity with the fourth row (x, y, z, 1).
D3DMATRIX* TranslationMatrix(D3DMATRIX* out, float x, float y, float z);

// out = a scaling by sx, sy, sz along the axes.
D3DMATRIX* ScalingMatrix(D3DMATRIX* out, float sx, float sy, float sz);

// out = a rotation by angle (radians) about the x, y or z axis.
D3DMATRIX* RotationXMatrix(D3DMATRIX* out, float angle);
D3DMATRIX* RotationYMatrix(D3DMATRIX* out, float angle);
D3DMATRIX* RotationZMatrix(D3DMATRIX* out, float angle);

// out = a rotation by angle (radians) about axis, which need not be unit length: it is normalised as
// NormalizeVector does. A near-zero or not-a-number axis gives the identity.
D3DMATRIX* RotationAxisMatrix(D3DMATRIX* out, const D3DVECTOR* axis, float angle);

// out = the rotation q stands for, the same turn as QuaternionFromAxisAngle made q from, so that the
// matrix of MultiplyQuaternion(q1, q2) is the product of q1's matrix and q2's. q is taken as unit
// length and not normalised: a longer q also scales.
D3DMATRIX* MatrixFromQuaternion(D3DMATRIX* out, const Quaternion* q);

// out = the inverse of m by cofactors, and *determinant (when not null) = m's determinant. Returns null
// and leaves out untouched when m counts as singular (SingularDeterminantRatio in math3d/Tolerance.h);
// *determinant is written either way.
D3DMATRIX* InvertMatrix(D3DMATRIX* out, float* determinant, const D3DMATRIX* m);

// out = the inverse of a rigid transform (a rotation, then a move): the rotation transposed, and the
// move undone in the rotated axes. Cheaper and more exact than InvertMatrix, but m is not checked:
// for a matrix that also scales or projects, the result is not its inverse.
D3DMATRIX* InvertRigidMatrix(D3DMATRIX* out, const D3DMATRIX* m);

// out = the point (x, y, z, 1) * m, divided by the resulting w. A w of 0 (a point on the eye plane of
// a projection) gives non-finite components, as the divide does.
D3DVECTOR* TransformPoint(D3DVECTOR* out, const D3DVECTOR* v, const D3DMATRIX* m);

// out = the direction (x, y, z, 0) * m: the upper 3x3 only, no move. Not normalised. For a normal
// under a matrix that scales unevenly, pass the transpose of the inverse instead.
D3DVECTOR* TransformNormal(D3DVECTOR* out, const D3DVECTOR* n, const D3DMATRIX* m);

// A view matrix that looks from eye towards at, with up giving the vertical. The camera axes form
// the first three columns and the fourth row carries the translation. All inputs are read before
// out is written, so out may share memory with any of them. Degenerate input (eye == at, or up
// parallel to the view direction) gives zero axes rather than non-finite values.
D3DMATRIX* LookAtMatrixLH(D3DMATRIX* out, const D3DVECTOR* eye, const D3DVECTOR* at, const D3DVECTOR* up);

// The right-handed view matrix (OpenGL's convention): the camera looks down its own -z, so the third
// column is the direction from at to eye. Otherwise as LookAtMatrixLH.
D3DMATRIX* LookAtMatrixRH(D3DMATRIX* out, const D3DVECTOR* eye, const D3DVECTOR* at, const D3DVECTOR* up);

// A perspective projection from a vertical field of view (radians) and width / height aspect. Depth
// zn maps to 0 and zf to 1 after the divide by w, and w' = z. Arguments are not validated: zf == zn,
// aspect 0 or fovy 0 give non-finite elements.
D3DMATRIX* PerspectiveFovMatrixLH(D3DMATRIX* out, float fovy, float aspect, float zn, float zf);

// The right-handed perspective projection: view depth -zn maps to 0 and -zf to 1, and w' = -z. As
// PerspectiveFovMatrixLH otherwise, arguments not validated either.
D3DMATRIX* PerspectiveFovMatrixRH(D3DMATRIX* out, float fovy, float aspect, float zn, float zf);
