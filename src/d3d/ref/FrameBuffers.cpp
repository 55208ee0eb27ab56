#include "d3d/ref/FrameBuffers.h"

#include "d3d/d3d8.h"
#include "d3d/device/DeviceFaults.h"
#include "win32/surface.h"

#include <algorithm>
#include <cstdlib>

namespace felvaro::ref {

namespace {

// Zeroed by calloc: a large buffer comes as fresh pages that the system zeroes when they are first
// touched, so a colour buffer never drawn in (while the window lends its memory) costs no memory.
template <typename T> ZeroedBuffer<T> AllocateZeroed(size_t count) {
    if (FaultFires(DeviceFaults::Allocation)) {
        return nullptr;
    }
    return ZeroedBuffer<T>(static_cast<T*>(std::calloc(std::max<size_t>(count, 1), sizeof(T))));
}

} // namespace

HRESULT FrameBuffers::Allocate(UINT width, UINT height, bool withDepth) {
    const size_t pixels = static_cast<size_t>(width) * height;
    ZeroedBuffer<DWORD> color = AllocateZeroed<DWORD>(pixels);
    ZeroedBuffer<WORD> depth = withDepth ? AllocateZeroed<WORD>(pixels) : nullptr;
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
