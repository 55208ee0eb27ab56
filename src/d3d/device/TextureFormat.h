// The texel formats textures may have: their size and how each decodes to one A8R8G8B8 value.
#pragma once

#include "d3d/d3d8.h"

namespace felvaro::device {

// Bytes of one texel of a texture format; 0 for a format that is not one.
UINT TexelBytes(D3DFORMAT format);

// Decodes the rectangle rect of texels (rows pitch bytes apart, starting at texels) into decoded, which
// holds decodedWidth D3DCOLOR values a row. Narrow channels widen by repeating their bits
// (0x1F -> 0xFF, 0x10 -> 0x84), so full and empty stay exact. Missing channels:
//   X8R8G8B8, R5G6B5, X1R5G5B5, X4R4G4B4: alpha 0xFF
//   A8: red, green and blue 0 (alpha only, as OpenGL's ALPHA textures)
//   L8: red = green = blue = L, alpha 0xFF;   A8L8: red = green = blue = L (the low byte), alpha the high
void DecodeTexels(D3DFORMAT format, const BYTE* texels, UINT pitch, const RECT& rect, DWORD* decoded,
                  UINT decodedWidth);

} // namespace felvaro::device
