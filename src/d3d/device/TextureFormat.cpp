/*
 * Turns texels of the supported texture formats into A8R8G8B8 values. DecodeTexels walks a
 * rectangle and hands each texel's address to DecodeTexel, which loads it, splits it into
 * channels, widens the narrow ones and packs the result. TexelBytes supplies both the step between
 * texels and the number of bytes loaded.
 */
#include "d3d/device/TextureFormat.h"

#include <cstring>

namespace felvaro::device {

namespace {

// A channel of bits bits widened to eight by repeating its bits.
DWORD Widen(DWORD value, int bits) {
    // The value moves to the top of the byte and copies of it fill the bits below: five-bit 0x10
    // becomes 0x80, then 0x80 | (0x80 >> 5) = 0x84.
    DWORD wide = value << (8 - bits);
    for (int filled = bits; filled < 8; filled += bits) {
        wide |= wide >> filled;
    }
    return wide & 0xFF;
}

DWORD Pack(DWORD a, DWORD r, DWORD g, DWORD b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

DWORD DecodeTexel(D3DFORMAT format, const BYTE* texel) {
    WORD word = 0;
    DWORD dword = 0;
    // Copied with memcpy because a texel's address need not be aligned for a WORD or DWORD.
    // One-byte formats skip this and read texel[0] directly.
    if (TexelBytes(format) == 2) {
        std::memcpy(&word, texel, 2);
    } else if (TexelBytes(format) == 4) {
        std::memcpy(&dword, texel, 4);
    }
    switch (format) {
    case D3DFMT_A8R8G8B8:
        return dword;
    case D3DFMT_X8R8G8B8:
        return dword | 0xFF000000u;
    case D3DFMT_R5G6B5:
        return Pack(0xFF, Widen(word >> 11, 5), Widen((word >> 5) & 0x3F, 6), Widen(word & 0x1F, 5));
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
        const DWORD alpha = format == D3DFMT_X1R5G5B5 || (word & 0x8000) ? 0xFF : 0;
        return Pack(alpha, Widen((word >> 10) & 0x1F, 5), Widen((word >> 5) & 0x1F, 5),
                    Widen(word & 0x1F, 5));
    }
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: {
        const DWORD alpha = format == D3DFMT_X4R4G4B4 ? 0xFF : Widen(word >> 12, 4);
        return Pack(alpha, Widen((word >> 8) & 0xF, 4), Widen((word >> 4) & 0xF, 4), Widen(word & 0xF, 4));
    }
    case D3DFMT_A8:
        return Pack(texel[0], 0, 0, 0);
    case D3DFMT_L8:
        return Pack(0xFF, texel[0], texel[0], texel[0]);
    case D3DFMT_A8L8:
        return Pack(word >> 8, word & 0xFF, word & 0xFF, word & 0xFF);
    default:
        return 0;
    }
}

} // namespace

UINT TexelBytes(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8L8:
        return 2;
    case D3DFMT_A8:
    case D3DFMT_L8:
        return 1;
    default:
        return 0;
    }
}

void DecodeTexels(D3DFORMAT format, const BYTE* texels, UINT pitch, const RECT& rect, DWORD* decoded,
                  UINT decodedWidth) {
    const UINT texelBytes = TexelBytes(format);
    // Right and bottom are exclusive. The same x and y index source and output, so decoded stands
    // for the whole surface, not the rectangle's corner.
    for (LONG y = rect.top; y < rect.bottom; ++y) {
        const BYTE* row = texels + static_cast<size_t>(y) * pitch;
        DWORD* out = decoded + static_cast<size_t>(y) * decodedWidth;
        for (LONG x = rect.left; x < rect.right; ++x) {
            out[x] = DecodeTexel(format, row + static_cast<size_t>(x) * texelBytes);
        }
    }
}

} // namespace felvaro::device
