#include "d3d/ref/RefCaps.h"

#include "d3d/device/DeviceCaps.h"
#include "d3d/device/DeviceLimits.h"
#include "d3d/device/GuardBand.h"

namespace felvaro::ref {

// The rasteriser's fixed-point range takes every vertex inside the guard band without clipping. Textures
// of any size the core takes are sampled whole (no power-of-two rule), perspective-correct, with their
// alpha, projected coordinates and mip levels; point and linear filtering within and between levels
// (not anisotropic); every address mode, each axis its own; all eight stages and textures, with the
// temporary register; coordinates generated in camera space.
void FillRefDeviceCaps(UINT adapter, D3DCAPS8* caps) {
    device::FillCommonDeviceCaps(adapter, caps);
    caps->DeviceType = D3DDEVTYPE_REF;
    device::FillCommonTextureCaps(caps, device::MaxTextureStages);
    caps->RasterCaps |= D3DPRASTERCAPS_GUARDBAND;
    caps->GuardBandLeft = device::GuardBandMinPx;
    caps->GuardBandTop = device::GuardBandMinPx;
    caps->GuardBandRight = device::GuardBandMaxPx;
    caps->GuardBandBottom = device::GuardBandMaxPx;
}

} // namespace felvaro::ref
