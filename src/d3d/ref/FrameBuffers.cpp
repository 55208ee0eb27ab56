#include "d3d/ref/FrameBuffers.h"

#include "d3d/d3d8.h"

#include <new>

namespace felvaro::ref {

HRESULT FrameBuffers::Allocate(UINT width, UINT height, bool withDepth) {
    const size_t pixels = static_cast<size_t>(width) * height;
    std::unique_ptr<DWORD[]> color(new (std::nothrow) DWORD[pixels]());
    std::unique_ptr<WORD[]> depth(withDepth ? new (std::nothrow) WORD[pixels]() : nullptr);
    if (!color || (withDepth && !depth)) {
        return E_OUTOFMEMORY;
    }
    m_color = std::move(color);
    m_depth = std::move(depth);
    m_width = width;
    m_height = height;
    return D3D_OK;
}

RenderTarget FrameBuffers::Target() const {
    RenderTarget target;
    target.Color = m_color.get();
    target.ColorPitch = m_width;
    target.Depth = m_depth.get();
    target.DepthPitch = m_width;
    target.Width = m_width;
    target.Height = m_height;
    return target;
}

} // namespace felvaro::ref
