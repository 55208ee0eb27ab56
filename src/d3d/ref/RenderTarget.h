// The pixels a draw writes: an X8R8G8B8 colour buffer and an optional 16-bit depth buffer.
#pragma once

#include "win32/windef.h"

#include <algorithm>

namespace felvaro::ref {

// A view of the buffers, top row first; pitches are in elements, not bytes.
struct RenderTarget {
    DWORD* Color = nullptr;
    UINT ColorPitch = 0;
    WORD* Depth = nullptr; // null: no depth buffer
    UINT DepthPitch = 0;
    UINT Width = 0;
    UINT Height = 0;
};

// Pixels are stored as 0xFFRRGGBB: the unused top byte of X8R8G8B8 is always written as 0xFF.
inline constexpr DWORD OpaqueBits = 0xFF000000u;

// Fills rect (clipped to the target by the caller) of the colour buffer.
void FillColor(const RenderTarget& target, const RECT& rect, DWORD color);

// Fills rect of the depth buffer with the 16-bit code of depth (0 nearest, 1 farthest).
void FillDepth(const RenderTarget& target, const RECT& rect, float depth);

// The 16-bit code of depth 1, the farthest; depth 0 has code 0.
inline constexpr float FarthestDepthCode = 65535.0f;

// The 16-bit code of a depth in [0, 1] (values outside are clamped): round(depth * 65535). Written so
// that a NaN depth gives 0 instead of an undefined conversion.
inline WORD QuantizeDepth(float depth) {
    const float clamped = depth > 0.0f ? std::min(depth, 1.0f) : 0.0f;
    return static_cast<WORD>(clamped * FarthestDepthCode + 0.5f);
}

} // namespace felvaro::ref
