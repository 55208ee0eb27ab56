// Process-wide fault switches of the software device, for tests. Tests reset them with
// ResetRefDeviceTestSwitches() before (or after) each case.
#pragma once

#include "win32/windef.h"

struct RefDeviceTestSwitches {
    // CheckDeviceFormat refuses D3DFMT_D16 depth-stencil surfaces, and devices cannot be created with one.
    BOOL RefuseD16Depth = FALSE;
    // When non-zero, the next Reset of any software device fails with this code (and leaves the device
    // lost); the switch then returns to 0.
    HRESULT FailNextReset = S_OK;
};

RefDeviceTestSwitches& GetRefDeviceTestSwitches();
void ResetRefDeviceTestSwitches();
