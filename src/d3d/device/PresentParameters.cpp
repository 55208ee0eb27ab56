/*
 * Checks the presentation parameters for a windowed device and resolves them to a window, a size
 * and a depth flag. ResolvePresentParameters runs the checks from cheap to dependent: the pointer,
 * the mode, the window, then the values, and it fills the setup only once they have passed.
 */
#include "d3d/device/PresentParameters.h"

#include "d3d/device/DeviceLimits.h"
#include "d3d/device/DeviceCaps.h"
#include "win32/windows.h"

#include <algorithm>

namespace felvaro::device {

namespace {

bool IsValidSwapEffect(D3DSWAPEFFECT effect) {
    switch (effect) {
    case D3DSWAPEFFECT_DISCARD:
    case D3DSWAPEFFECT_FLIP:
    case D3DSWAPEFFECT_COPY:
    case D3DSWAPEFFECT_COPY_VSYNC:
        return true;
    default:
        return false;
    }
}

// Without an automatic depth buffer the format is ignored, so a leftover value there does not fail
// the call.
bool IsValidDepthRequest(const D3DPRESENT_PARAMETERS& parameters) {
    if (!parameters.EnableAutoDepthStencil) {
        return true;
    }
    return parameters.AutoDepthStencilFormat == D3DFMT_D16 && IsD16DepthAvailable();
}

// A width or height of 0 passes, as it stands for the client size. The only flag accepted is the
// lockable back buffer.
bool AreWindowedValuesValid(const D3DPRESENT_PARAMETERS& parameters) {
    return IsDisplayFormat(parameters.BackBufferFormat) &&
           parameters.BackBufferCount <= D3DPRESENT_BACK_BUFFERS_MAX &&
           parameters.MultiSampleType == D3DMULTISAMPLE_NONE && IsValidSwapEffect(parameters.SwapEffect) &&
           (parameters.Flags & ~D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) == 0 &&
           parameters.FullScreen_RefreshRateInHz == 0 &&
           parameters.FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_DEFAULT &&
           parameters.BackBufferWidth <= MaxTargetSize && parameters.BackBufferHeight <= MaxTargetSize;
}

} // namespace

HRESULT ResolvePresentParameters(const D3DPRESENT_PARAMETERS* parameters, HWND focusWindow,
                                 PresentSetup* setup) {
    if (parameters == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Tested before the other values, so a full-screen request gets D3DERR_NOTAVAILABLE even if
    // its other values are wrong too.
    if (!parameters->Windowed) {
        return D3DERR_NOTAVAILABLE;
    }
    const HWND window = parameters->hDeviceWindow != nullptr ? parameters->hDeviceWindow : focusWindow;
    if (window == nullptr || !IsWindow(window) || !AreWindowedValuesValid(*parameters) ||
        !IsValidDepthRequest(*parameters)) {
        return D3DERR_INVALIDCALL;
    }
    RECT client{};
    if (!GetClientRect(window, &client)) {
        return D3DERR_INVALIDCALL;
    }
    // A client rectangle starts at (0, 0), so right and bottom are its width and height. The lower
    // bound is applied while the extent is still signed: 0 becomes 1. Explicit sizes skip this
    // clamp because they were already checked against MaxTargetSize.
    const auto clientSize = [](LONG extent) {
        return std::clamp<UINT>(static_cast<UINT>(std::max<LONG>(extent, 1)), 1u, MaxTargetSize);
    };
    setup->Window = window;
    setup->Width = parameters->BackBufferWidth != 0 ? parameters->BackBufferWidth : clientSize(client.right);
    setup->Height =
        parameters->BackBufferHeight != 0 ? parameters->BackBufferHeight : clientSize(client.bottom);
    setup->Depth = parameters->EnableAutoDepthStencil != FALSE;
    return D3D_OK;
}

void UpdatePresentParameters(D3DPRESENT_PARAMETERS* parameters) {
    if (parameters->BackBufferCount == 0) {
        parameters->BackBufferCount = 1;
    }
}

} // namespace felvaro::device
