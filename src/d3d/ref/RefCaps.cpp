#include "d3d/ref/RefCaps.h"

#include "d3d/device/DeviceCaps.h"
#include "d3d/device/DeviceLimits.h"
#include "d3d/device/GuardBand.h"

namespace felvaro::ref {

namespace {

// Every operation of the stage combiners but those the software device does not have: the bump-mapping
// ones and PREMODULATE.
constexpr DWORD RefTextureOps =
    D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 | D3DTEXOPCAPS_MODULATE |
    D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD | D3DTEXOPCAPS_ADDSIGNED |
    D3DTEXOPCAPS_ADDSIGNED2X | D3DTEXOPCAPS_SUBTRACT | D3DTEXOPCAPS_ADDSMOOTH |
    D3DTEXOPCAPS_BLENDDIFFUSEALPHA | D3DTEXOPCAPS_BLENDTEXTUREALPHA | D3DTEXOPCAPS_BLENDFACTORALPHA |
    D3DTEXOPCAPS_BLENDTEXTUREALPHAPM | D3DTEXOPCAPS_BLENDCURRENTALPHA | D3DTEXOPCAPS_MODULATEALPHA_ADDCOLOR |
    D3DTEXOPCAPS_MODULATECOLOR_ADDALPHA | D3DTEXOPCAPS_MODULATEINVALPHA_ADDCOLOR |
    D3DTEXOPCAPS_MODULATEINVCOLOR_ADDALPHA | D3DTEXOPCAPS_DOTPRODUCT3 | D3DTEXOPCAPS_MULTIPLYADD |
    D3DTEXOPCAPS_LERP;

} // namespace

// The rasteriser's fixed-point range takes every vertex inside the guard band without clipping. Textures
// of any size the core takes are sampled whole (no power-of-two rule), perspective-correct, with their
// alpha, projected coordinates and mip levels; point and linear filtering within and between levels
// (not anisotropic); every address mode, each axis its own; all eight stages and textures, with the
// temporary register; coordinates generated in camera space.
void FillRefDeviceCaps(UINT adapter, D3DCAPS8* caps) {
    device::FillCommonDeviceCaps(adapter, caps);
    caps->DeviceType = D3DDEVTYPE_REF;
    caps->TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                        D3DPTEXTURECAPS_MIPMAP;
    caps->TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                              D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR |
                              D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    caps->TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                               D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV |
                               D3DPTADDRESSCAPS_MIRRORONCE;
    caps->TextureOpCaps = RefTextureOps;
    caps->MaxTextureBlendStages = device::MaxTextureStages;
    caps->MaxSimultaneousTextures = device::MaxTextureStages;
    caps->MaxAnisotropy = 1;
    caps->PrimitiveMiscCaps |= D3DPMISCCAPS_TSSARGTEMP;
    caps->VertexProcessingCaps |= D3DVTXPCAPS_TEXGEN;
    caps->RasterCaps |= D3DPRASTERCAPS_GUARDBAND;
    caps->GuardBandLeft = device::GuardBandMinPx;
    caps->GuardBandTop = device::GuardBandMinPx;
    caps->GuardBandRight = device::GuardBandMaxPx;
    caps->GuardBandBottom = device::GuardBandMaxPx;
}

} // namespace felvaro::ref
