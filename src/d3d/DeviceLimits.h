// The limits every device type of this graphics layer checks its calls against and reports in its
// capabilities, so that a program sees the same rules on each.
#pragma once

#include "win32/windef.h"

namespace felvaro {

inline constexpr UINT MaxPrimitiveCount = 0x00FFFFFF; // primitives in one draw
inline constexpr UINT MaxVertexIndex = 0x00FFFFFF;
inline constexpr UINT MaxStreamStride = 255; // bytes between vertices of a stream
inline constexpr UINT MaxActiveLights = 8;   // lights enabled at once
inline constexpr UINT MaxTargetSize = 8192;  // pixels on either side of a back buffer
inline constexpr UINT TextureStageCount = 8; // stages a program may address (only the first one works)

} // namespace felvaro
