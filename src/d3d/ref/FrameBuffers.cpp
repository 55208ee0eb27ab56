#include "d3d/ref/FrameBuffers.h"

#include "d3d/d3d8.h"
#include "win32/surface.h"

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
    m_shownColor = m_color.get();
    m_shownPitch = width;
    m_shownVersion = 0;
    m_width = width;
    m_height = height;
    return D3D_OK;
}

RenderTarget FrameBuffers::Target() const {
    RenderTarget target;
    target.Color = m_shownColor;
    target.ColorPitch = m_shownPitch;
    target.Depth = m_depth.get();
    target.DepthPitch = m_width;
    target.Width = m_width;
    target.Height = m_height;
    return target;
}

bool FrameBuffers::FollowWindow(HWND window) {
    WINDOWPIXELS lent{};
    const bool lends = m_color != nullptr && GetWindowPixels(window, &lent) && lent.Pixels != nullptr &&
                       lent.WidthPx == m_width && lent.HeightPx == m_height &&
                       lent.PitchBytes % sizeof(DWORD) == 0 && lent.PitchBytes / sizeof(DWORD) >= m_width;
    DWORD* color = lends ? lent.Pixels : m_color.get();
    const UINT pitch = lends ? lent.PitchBytes / static_cast<UINT>(sizeof(DWORD)) : m_width;
    const UINT_PTR version = lends ? lent.Version : 0;
    const bool changed = color != m_shownColor || pitch != m_shownPitch || version != m_shownVersion;
    m_shownColor = color;
    m_shownPitch = pitch;
    m_shownVersion = version;
    return changed;
}

} // namespace felvaro::ref
