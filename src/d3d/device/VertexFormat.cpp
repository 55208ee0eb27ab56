#include "d3d/device/VertexFormat.h"

#include "d3d/d3d8.h"

namespace felvaro::device {

namespace {

constexpr DWORD KnownBits = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE |
                            D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK;

// Bytes of the position field, 0 for a position code that does not exist.
UINT PositionSize(DWORD fvf) {
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
        return 12;
    case D3DFVF_XYZRHW:
        return 16;
    default:
        return 0;
    }
}

} // namespace

UINT VertexFormatSize(DWORD fvf) {
    const UINT positionSize = PositionSize(fvf);
    const DWORD textureCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if ((fvf & ~KnownBits) != 0 || positionSize == 0 || textureCount > 8) {
        return 0;
    }
    UINT size = positionSize;
    size += (fvf & D3DFVF_NORMAL) ? 12 : 0;
    size += (fvf & D3DFVF_PSIZE) ? 4 : 0;
    size += (fvf & D3DFVF_DIFFUSE) ? 4 : 0;
    size += (fvf & D3DFVF_SPECULAR) ? 4 : 0;
    return size + textureCount * 8;
}

BOOL DescribeVertexFormat(DWORD fvf, VertexLayout* layout) {
    const UINT size = VertexFormatSize(fvf);
    if (size == 0 || (fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZ) {
        return FALSE;
    }
    VertexLayout result;
    int offset = 12;
    if (fvf & D3DFVF_NORMAL) {
        result.NormalOffset = offset;
        offset += 12;
    }
    offset += (fvf & D3DFVF_PSIZE) ? 4 : 0;
    if (fvf & D3DFVF_DIFFUSE) {
        result.DiffuseOffset = offset;
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        result.SpecularOffset = offset;
    }
    result.Size = size;
    *layout = result;
    return TRUE;
}

} // namespace felvaro::device
