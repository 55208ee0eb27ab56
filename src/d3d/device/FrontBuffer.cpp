/*
 * Builds a desktop-sized image in which only the device window's client area holds real pixels.
 * CopyFrontBuffer blackens the image, finds where the client area meets the screen, and then
 * either reads the window straight into place or goes through a temporary copy when part of it
 * lies off screen.
 */
#include "d3d/device/FrontBuffer.h"

#include "d3d/device/DeviceFaults.h"
#include "win32/surface.h"
#include "win32/windows.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace felvaro::device {

namespace {

constexpr DWORD OpaqueBlack = 0xFF000000u;

DWORD* PixelAt(BYTE* image, UINT pitchBytes, LONG x, LONG y) {
    // The pitch is in bytes, so the row offset is added before the cast; x then counts whole
    // pixels.
    return reinterpret_cast<DWORD*>(image + static_cast<size_t>(y) * pitchBytes) + x;
}

} // namespace

// A client area wholly on the screen is read straight into the image; one that reaches beyond its edges
// is read whole first, and its visible part copied.
HRESULT CopyFrontBuffer(HWND window, BYTE* image, UINT widthPx, UINT heightPx, UINT pitchBytes) {
    // Filling first means that every later return, including the failures, leaves no pixel of the
    // image unset.
    for (UINT y = 0; y < heightPx; ++y) {
        DWORD* row = PixelAt(image, pitchBytes, 0, static_cast<LONG>(y));
        std::fill(row, row + widthPx, OpaqueBlack);
    }
    RECT client{};
    POINT origin{0, 0};
    if (!GetClientRect(window, &client) || !ClientToScreen(window, &origin)) {
        return D3DERR_NOTAVAILABLE;
    }
    if (client.right <= 0 || client.bottom <= 0) {
        return D3D_OK; // a window without a client area shows nothing on the desktop
    }
    const UINT clientWidth = static_cast<UINT>(client.right);
    const UINT clientHeight = static_cast<UINT>(client.bottom);
    // The client rectangle clipped to the image. A 100 by 50 client area at (-10, 20) on a 640 by
    // 480 screen gives left 0, top 20, right 90, bottom 70; the width of 90 differs from 100, so
    // the direct read is not used.
    const RECT shown{std::max<LONG>(origin.x, 0), std::max<LONG>(origin.y, 0),
                     std::min<LONG>(origin.x + client.right, static_cast<LONG>(widthPx)),
                     std::min<LONG>(origin.y + client.bottom, static_cast<LONG>(heightPx))};
    if (shown.left >= shown.right || shown.top >= shown.bottom) {
        return D3D_OK;
    }
    const bool wholeOnScreen =
        shown.right - shown.left == client.right && shown.bottom - shown.top == client.bottom;
    if (wholeOnScreen) {
        return ReadWindowPixels(window, PixelAt(image, pitchBytes, shown.left, shown.top), clientWidth,
                                clientHeight, pitchBytes)
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;
    }
    std::unique_ptr<DWORD[]> whole(
        NewArrayOrFail<DWORD>(DeviceFaults::Allocation, static_cast<size_t>(clientWidth) * clientHeight));
    if (whole == nullptr) {
        return E_OUTOFMEMORY;
    }
    if (!ReadWindowPixels(window, whole.get(), clientWidth, clientHeight, clientWidth * sizeof(DWORD))) {
        return D3DERR_NOTAVAILABLE;
    }
    // Screen coordinates minus origin give client coordinates. In the example above, row 20 starts
    // at client row 0, pixel 0 - (-10) = 10, and 90 pixels are copied.
    for (LONG y = shown.top; y < shown.bottom; ++y) {
        const DWORD* from =
            whole.get() + static_cast<size_t>(y - origin.y) * clientWidth + (shown.left - origin.x);
        std::memcpy(PixelAt(image, pitchBytes, shown.left, y), from,
                    static_cast<size_t>(shown.right - shown.left) * sizeof(DWORD));
    }
    return D3D_OK;
}

} // namespace felvaro::device
