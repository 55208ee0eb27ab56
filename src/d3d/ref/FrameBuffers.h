// The back buffer and the depth buffer of a software device. The colour is drawn into the memory the
// device's window is shown from while the window lends it (see GetWindowPixels), so that presenting needs
// no copy, and into the buffers' own memory otherwise.
#pragma once

#include "d3d/ref/RenderTarget.h"
#include "win32/surface.h"

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace felvaro::ref {

struct FreeMemory {
    void operator()(void* memory) const { std::free(memory); }
};
template <typename T> using ZeroedBuffer = std::unique_ptr<T[], FreeMemory>;

class FrameBuffers {
public:
    // New buffers of the given size (all zero until drawn). E_OUTOFMEMORY leaves the old
    // buffers in place. Fresh pages cost a fault each when first written, a frame's first clear being
    // the first write of every page: the depth buffer's pages are made present at once, in one request to
    // the system; the own colour memory's only when a frame is first drawn there, so that it costs no
    // memory while the window lends its own.
    HRESULT Allocate(UINT width, UINT height, bool withDepth);

    RenderTarget Target() const;

    // Before each step of a frame (a clear, a draw, a present): draws the colour where window lends its
    // memory now, or into the own memory. TRUE when the colour memory no longer holds what was drawn
    // last (another memory, or the window's memory changed meanwhile): its contents are then unknown.
    // When the paint that lent the window's memory has ended, the frame drawn there is taken back into
    // the own memory, while the window still holds it: the frame outlives its present, at the cost of one
    // copy only when a step comes outside the paints.
    bool FollowWindow(HWND window);
    // The same with the memory the window lends now (null: none).
    bool Follow(const WINDOWPIXELS* lent);
    // Whether the colour is drawn into memory the window lends.
    bool DrawsIntoWindow() const { return m_shownColor != m_color.get(); }
    // The buffers' own colour memory, for a copy of part of the frame.
    DWORD* OwnColor() const { return m_color.get(); }
    UINT Width() const { return m_width; }
    UINT Height() const { return m_height; }
    bool HasDepth() const { return m_depth != nullptr; }

private:
    ZeroedBuffer<DWORD> m_color;
    ZeroedBuffer<WORD> m_depth;
    bool m_colorPresent = false; // the own colour memory's pages were made present
    // Where the colour is drawn: the own memory, or the window's with its pitch (in pixels) and version.
    DWORD* m_shownColor = nullptr;
    UINT m_shownPitch = 0;
    UINT_PTR m_shownVersion = 0;
    UINT m_width = 0;
    UINT m_height = 0;
};

} // namespace felvaro::ref
