/*
 * Computes vertex sizes and field offsets from flexible vertex format codes. VertexFormatSize
 * validates the code and adds up its fields; DescribeVertexFormat relies on that check, then walks
 * the same fields in the same order to record offsets. A field added to one walk must be added to
 * the other, or offsets and size disagree.
 */
#include "d3d/device/VertexFormat.h"

#include "d3d/d3d8.h"

namespace felvaro::device {

namespace {

constexpr DWORD TexCoordSizeBits = 0xFFFF0000u; // two bits a set, from bit 16
constexpr DWORD KnownBits = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE |
                            D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK | TexCoordSizeBits;
constexpr UINT MaxTexCoordSets = 8;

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

DWORD TexCoordSetCount(DWORD fvf) {
    return (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
}

// Floats in texture coordinate set index of fvf (D3DFVF_TEXTUREFORMATn in two bits a set).
BYTE TexCoordFloats(DWORD fvf, UINT index) {
    // The two-float format is coded as 0 and lands in the default, so a code without size bits has
    // two floats a set. 0x00010000 gives set 0 three.
    switch ((fvf >> (index * 2 + 16)) & 3) {
    case D3DFVF_TEXTUREFORMAT1:
        return 1;
    case D3DFVF_TEXTUREFORMAT3:
        return 3;
    case D3DFVF_TEXTUREFORMAT4:
        return 4;
    default:
        return 2;
    }
}

} // namespace

UINT VertexFormatSize(DWORD fvf) {
    const UINT positionSize = PositionSize(fvf);
    const DWORD textureCount = TexCoordSetCount(fvf);
    // The count field can hold up to 15. Refusing more than eight here also keeps the shift in
    // TexCoordFloats below 32 bits, as set 7 uses bits 30 and 31.
    if ((fvf & ~KnownBits) != 0 || positionSize == 0 || textureCount > MaxTexCoordSets) {
        return 0;
    }
    UINT size = positionSize;
    size += (fvf & D3DFVF_NORMAL) ? 12 : 0;
    size += (fvf & D3DFVF_PSIZE) ? 4 : 0;
    size += (fvf & D3DFVF_DIFFUSE) ? 4 : 0;
    size += (fvf & D3DFVF_SPECULAR) ? 4 : 0;
    for (UINT set = 0; set < textureCount; ++set) {
        size += TexCoordFloats(fvf, set) * 4u;
    }
    return size;
}

BOOL DescribeVertexFormat(DWORD fvf, VertexLayout* layout) {
    const UINT size = VertexFormatSize(fvf);
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    // A pre-transformed vertex is not lit, so a normal has no meaning for it.
    if (size == 0 || (position != D3DFVF_XYZ && position != D3DFVF_XYZRHW) ||
        (position == D3DFVF_XYZRHW && (fvf & D3DFVF_NORMAL))) {
        return FALSE;
    }
    // Filled locally and copied out at the end, so a refused code leaves the caller's layout
    // untouched. For XYZRHW with diffuse and one two-float set, diffuse is at 16, the coordinates
    // at 20 and the size is 28.
    VertexLayout result;
    result.Pretransformed = position == D3DFVF_XYZRHW;
    int offset = static_cast<int>(PositionSize(fvf));
    if (fvf & D3DFVF_NORMAL) {
        result.NormalOffset = offset;
        offset += 12;
    }
    // The point size has no offset in the layout, but its four bytes must still be skipped or
    // every later field would be read too early.
    offset += (fvf & D3DFVF_PSIZE) ? 4 : 0;
    if (fvf & D3DFVF_DIFFUSE) {
        result.DiffuseOffset = offset;
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        result.SpecularOffset = offset;
        offset += 4;
    }
    result.TexCoordSets = TexCoordSetCount(fvf);
    for (UINT set = 0; set < result.TexCoordSets; ++set) {
        result.TexCoordOffset[set] = offset;
        result.TexCoordSize[set] = TexCoordFloats(fvf, set);
        offset += result.TexCoordSize[set] * 4;
    }
    result.Size = size;
    *layout = result;
    return TRUE;
}

} // namespace felvaro::device
