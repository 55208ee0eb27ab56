/*
 * Owns zeroed colour and depth memory and decides, step by step, whether colour goes there or into
 * pixels lent by the window. Allocate makes the own memory the current target; FollowWindow then
 * asks the window for its pixels and has Follow switch the shown pointer, pitch and version.
 * Target hands out that pointer and pitch together with the depth buffer. It returns bare
 * pointers, so a RenderTarget taken before a switch or another Allocate no longer describes the
 * current memory.
 */
#include "d3d/ref/FrameBuffers.h"

#include "d3d/d3d8.h"
#include "d3d/device/DeviceFaults.h"
#include "win32/surface.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace felvaro::ref {

namespace {

// Makes the whole pages of a buffer present now, in one request, where some are not yet: fresh pages
// would otherwise each trap into the system at their first write. Memory calloc hands out again is
// usually present already, and asking for it page by page would cost more than it saves. Where the system
// cannot, the pages come one fault at a time as before.
template <typename T> void MakePresent(const ZeroedBuffer<T>& buffer, size_t count) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    static const auto pageBytes = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t>(buffer.get());
    // Rounds the start up and the end down to whole pages, leaving out partial pages shared with
    // other heap data: with 4096-byte pages, 0x5000 bytes at 0x1010 give 0x2000 to 0x6000.
    const uintptr_t first = (start + pageBytes - 1) & ~(pageBytes - 1);
    const uintptr_t end = (start + count * sizeof(T)) & ~(pageBytes - 1);
    if (buffer == nullptr || end <= first) {
        return;
    }
    void* const pages = reinterpret_cast<void*>(first);
    std::vector<unsigned char> present((end - first) / pageBytes);
    const bool allPresent =
        mincore(pages, end - first, present.data()) == 0 &&
        std::all_of(present.begin(), present.end(), [](unsigned char page) { return page & 1; });
    if (!allPresent) {
        madvise(pages, end - first, MADV_POPULATE_WRITE);
    }
#else
    (void)buffer;
    (void)count;
#endif
}

template <typename T> ZeroedBuffer<T> AllocateZeroed(size_t count) {
    if (FaultFires(DeviceFaults::Allocation)) {
        return nullptr;
    }
    // A count of 0 still asks for one element, since calloc may return null for none and Allocate
    // would take that for a failure.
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
    m_colorPresent = false;
    MakePresent(m_depth, pixels);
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
    if (GetWindowPixels(window, &lent)) {
        return Follow(&lent);
    }
    // Both values are read before Follow(nullptr), which points the colour back at the own memory
    // and resets the version to 0.
    const bool drewIntoWindow = DrawsIntoWindow();
    const UINT_PTR version = m_shownVersion;
    const bool changed = Follow(nullptr);
    const bool tookBack =
        drewIntoWindow && ReadLentWindowPixels(window, version, m_color.get(), m_width, m_height,
                                               m_width * static_cast<UINT>(sizeof(DWORD)));
    return changed && !tookBack;
}

bool FrameBuffers::Follow(const WINDOWPIXELS* lent) {
    // The pitch must be whole pixels and cover a row: at width 640, 2560 bytes pass as 640 pixels,
    // while 2562 are refused and the own memory is used.
    const bool lends = m_color != nullptr && lent != nullptr && lent->Pixels != nullptr &&
                       lent->WidthPx == m_width && lent->HeightPx == m_height &&
                       lent->PitchBytes % sizeof(DWORD) == 0 && lent->PitchBytes / sizeof(DWORD) >= m_width;
    DWORD* color = lends ? lent->Pixels : m_color.get();
    const UINT pitch = lends ? lent->PitchBytes / static_cast<UINT>(sizeof(DWORD)) : m_width;
    const UINT_PTR version = lends ? lent->Version : 0;
    if (!lends && !m_colorPresent) {
        MakePresent(m_color, static_cast<size_t>(m_width) * m_height);
        m_colorPresent = true;
    }
    // Comparing the version catches window memory that changed while its address and pitch stayed
    // the same.
    const bool changed = color != m_shownColor || pitch != m_shownPitch || version != m_shownVersion;
    m_shownColor = color;
    m_shownPitch = pitch;
    m_shownVersion = version;
    return changed;
}

} // namespace felvaro::ref
