#include "d3d/ref/RefCaps.h"

#include "d3d/device/DeviceCaps.h"
#include "d3d/device/GuardBand.h"
#include "d3d/device/PixelOperations.h"

namespace felvaro::ref {

// The rasteriser's fixed-point range takes every vertex inside the guard band without clipping.
void FillRefDeviceCaps(UINT adapter, D3DCAPS8* caps) {
    device::FillCommonDeviceCaps(adapter, caps);
    caps->DeviceType = D3DDEVTYPE_REF;
    caps->RasterCaps |= D3DPRASTERCAPS_GUARDBAND;
    device::AddPixelOperationCaps(caps);
    caps->GuardBandLeft = device::GuardBandMinPx;
    caps->GuardBandTop = device::GuardBandMinPx;
    caps->GuardBandRight = device::GuardBandMaxPx;
    caps->GuardBandBottom = device::GuardBandMaxPx;
}

} // namespace felvaro::ref
