// Decoding of flexible vertex format codes into the byte layout of one vertex.
#pragma once

#include "win32/windef.h"

namespace felvaro::device {

// Byte offsets of the fields a vertex carries; -1 for a field it does not carry. Position is always at
// offset 0: three floats (x, y, z), or four for a pre-transformed vertex (window x, y, depth z, 1/w).
struct VertexLayout {
    UINT Size = 0;
    int NormalOffset = -1;
    int DiffuseOffset = -1;
    int SpecularOffset = -1;
    UINT TexCoordSets = 0; // sets of texture coordinates, after the colours
    int TexCoordOffset[8] = {-1, -1, -1, -1, -1, -1, -1, -1}; // of set i; -1 from TexCoordSets on
    BYTE TexCoordSize[8] = {};   // floats in set i, 1 to 4 (0 from TexCoordSets on)
    bool Pretransformed = false; // D3DFVF_XYZRHW: no transform, lighting or viewport mapping
};

// The layout of fvf, or FALSE for a code the devices cannot draw: it needs untransformed positions
// (D3DFVF_XYZ) or pre-transformed ones (D3DFVF_XYZRHW, which carry no normal) and takes normals, a point
// size, diffuse and specular colours and up to eight sets of texture coordinates of one to four floats each
// (D3DFVF_TEXCOORDSIZEn; the size bits of sets past the count are ignored).
BOOL DescribeVertexFormat(DWORD fvf, VertexLayout* layout);

// The size in bytes of a vertex of any well-formed code (also positions the devices cannot draw), 0 for
// a malformed one. Used to check buffer sizes at creation.
UINT VertexFormatSize(DWORD fvf);

} // namespace felvaro::device
