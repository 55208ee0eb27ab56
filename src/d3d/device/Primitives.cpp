/*
 * Counts the vertices or indices a draw reads and tells triangle types from points and lines.
 */
#include "d3d/device/Primitives.h"

namespace felvaro::device {

UINT PrimitiveVertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount) {
    switch (type) {
    case D3DPT_POINTLIST:
        return primitiveCount;
    case D3DPT_LINELIST:
        return primitiveCount * 2;
    case D3DPT_LINESTRIP:
        return primitiveCount + 1;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        // The first triangle takes three vertices and each further one adds one: 4 triangles read
        // 6.
        return primitiveCount + 2;
    default:
        return primitiveCount * 3;
    }
}

bool IsTriangleType(D3DPRIMITIVETYPE type) {
    return type == D3DPT_TRIANGLELIST || type == D3DPT_TRIANGLESTRIP || type == D3DPT_TRIANGLEFAN;
}

} // namespace felvaro::device
