// The back buffer and the depth buffer of a software device.
#pragma once

#include "d3d/ref/RenderTarget.h"

#include <memory>

namespace felvaro::ref {

class FrameBuffers {
public:
    // New buffers of the given size (contents undefined until cleared). E_OUTOFMEMORY leaves the old
    // buffers in place.
    HRESULT Allocate(UINT width, UINT height, bool withDepth);

    RenderTarget Target() const;
    UINT Width() const { return m_width; }
    UINT Height() const { return m_height; }
    bool HasDepth() const { return m_depth != nullptr; }

private:
    std::unique_ptr<DWORD[]> m_color;
    std::unique_ptr<WORD[]> m_depth;
    UINT m_width = 0;
    UINT m_height = 0;
};

} // namespace felvaro::ref
