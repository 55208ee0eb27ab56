// Checking the presentation parameters of device creation and reset, and what they resolve to.
#pragma once

#include "d3d/d3d8.h"

namespace felvaro::device {

struct PresentSetup {
    HWND Window = nullptr; // the device window: hDeviceWindow, or the focus window when that is null
    UINT Width = 0;
    UINT Height = 0;
    bool Depth = false;
};

// D3DERR_INVALIDCALL for parameters that are wrong (no window, an unknown swap effect, multisampling,
// too many back buffers, a back-buffer format that is not a display format (X8R8G8B8, R5G6B5, X1R5G5B5:
// the devices draw at 32 bits a pixel whatever it is), a depth format other than an available
// D3DFMT_D16, full-screen rates in windowed mode, a size beyond the device's limit); D3DERR_NOTAVAILABLE
// for full-screen mode. A zero width or height takes the device window's client size (at least one
// pixel, so a minimised window keeps a usable device).
HRESULT ResolvePresentParameters(const D3DPRESENT_PARAMETERS* parameters, HWND focusWindow,
                                 PresentSetup* setup);

// What creation and reset write back into the caller's record: a back-buffer count of 0 becomes 1. The
// size is left as given, so that a record with size 0 keeps following the window's client size at every
// reset.
void UpdatePresentParameters(D3DPRESENT_PARAMETERS* parameters);

} // namespace felvaro::device
