/*
 * Forms cross products and unit vectors, finishing the arithmetic before storing so that the
 * output may be an input.
 */
#include "math3d/Vector.h"

#include "math3d/Tolerance.h"

#include <cmath>

D3DVECTOR* CrossVector(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b) {
    const D3DVECTOR cross = {
        a->y * b->z - a->z * b->y,
        a->z * b->x - a->x * b->z,
        a->x * b->y - a->y * b->x,
    };
    *out = cross;
    return out;
}

D3DVECTOR* NormalizeVector(D3DVECTOR* out, const D3DVECTOR* v) {
    // Squares are taken in double because a float square can overflow: 1e30 squared is 1e60.
    const double x = v->x;
    const double y = v->y;
    const double z = v->z;
    const double lengthSq = x * x + y * y + z * z;
    if (IsUnitLengthSq(lengthSq)) {
        // Already unit length: no rescaling, and no store at all when normalising in place.
        if (out != v) {
            *out = *v;
        }
        return out;
    }
    if (IsAboveNearZero(lengthSq)) {
        // For (3, 0, 4) the squared length is 25 and the factor 0.2, giving (0.6, 0, 0.8).
        const double invLength = 1.0 / std::sqrt(lengthSq);
        *out = {static_cast<float>(x * invLength), static_cast<float>(y * invLength),
                static_cast<float>(z * invLength)};
        return out;
    }
    *out = {0.0f, 0.0f, 0.0f};
    return out;
}
