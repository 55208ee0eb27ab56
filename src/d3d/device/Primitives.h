// The primitives of a draw: how many vertices they read and where those come from.
#pragma once

#include "d3d/d3d8.h"

namespace felvaro::device {

// Where the vertices of a draw come from: consecutive cache entries, or indices (16 or 32 bits wide)
// from which firstVertex is subtracted to give the cache entry.
struct IndexSource {
    const BYTE* Indices = nullptr; // null: vertex k of the draw is cache entry k
    UINT IndexSize = 2;
    UINT FirstVertex = 0;
};

// The vertices (or indices) that primitiveCount primitives of type read.
UINT PrimitiveVertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount);

bool IsTriangleType(D3DPRIMITIVETYPE type);

} // namespace felvaro::device
