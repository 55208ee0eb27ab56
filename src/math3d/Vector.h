// Cross product and normalisation of D3DVECTOR values.
#pragma once

#include "d3d/d3dtypes.h"

// out = a x b. out may be a or b: the result is formed before it is stored.
D3DVECTOR* CrossVector(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b);

// out = v scaled to unit length. A vector whose squared length is already within the unit band is
// passed through unchanged, and when out == v nothing is written at all. A near-zero or
// not-a-number length gives (0, 0, 0). out may be v.
D3DVECTOR* NormalizeVector(D3DVECTOR* out, const D3DVECTOR* v);
