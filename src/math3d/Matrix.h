// View and projection matrices for row vectors (v' = v * M), left-handed.
#pragma once

#include "d3d/d3dtypes.h"

// A view matrix that looks from eye towards at, with up giving the vertical. The camera axes form
// the first three columns and the fourth row carries the translation. All inputs are read before
// out is written, so out may share memory with any of them. Degenerate input (eye == at, or up
// parallel to the view direction) gives zero axes rather than non-finite values.
D3DMATRIX* LookAtMatrixLH(D3DMATRIX* out, const D3DVECTOR* eye, const D3DVECTOR* at, const D3DVECTOR* up);

// A perspective projection from a vertical field of view (radians) and width / height aspect. Depth
// zn maps to 0 and zf to 1 after the divide by w, and w' = z. Arguments are not validated: zf == zn,
// aspect 0 or fovy 0 give non-finite elements.
D3DMATRIX* PerspectiveFovMatrixLH(D3DMATRIX* out, float fovy, float aspect, float zn, float zf);
