/*
 * Fills in the capability record and answers format questions for the devices.
 * FillCommonDeviceCaps clears the record and writes a baseline without texture sampling;
 * FillCommonTextureCaps then extends some fields and replaces others, so it has to run second.
 * CheckCommonDeviceFormat sorts a request by resource type first and by format afterwards, and
 * CheckCommonDeviceType admits windowed back buffers in the desktop's format. Nothing is
 * remembered between calls, but the fault plan can withdraw D16 depth.
 */
#include "d3d/device/DeviceCaps.h"

#include "d3d/device/DeviceLimits.h"
#include "d3d/device/LightTable.h"
#include "d3d/device/DeviceFaults.h"
#include "d3d/device/TextureFormat.h"

namespace felvaro::device {

namespace {

constexpr DWORD AllDepthTests = D3DPCMPCAPS_NEVER | D3DPCMPCAPS_LESS | D3DPCMPCAPS_EQUAL |
                                D3DPCMPCAPS_LESSEQUAL | D3DPCMPCAPS_GREATER | D3DPCMPCAPS_NOTEQUAL |
                                D3DPCMPCAPS_GREATEREQUAL | D3DPCMPCAPS_ALWAYS;

// A bit outside this set makes a format query invalid; a known bit that does not suit the resource
// only makes the format unavailable.
constexpr DWORD KnownUsages = D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_WRITEONLY |
                              D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DONOTCLIP | D3DUSAGE_POINTS |
                              D3DUSAGE_RTPATCHES | D3DUSAGE_NPATCHES | D3DUSAGE_DYNAMIC;

// Relies on the resource types being numbered in one run. Volume and cube types pass here and are
// turned down later as unavailable.
bool IsKnownResourceType(D3DRESOURCETYPE type) {
    return type >= D3DRTYPE_SURFACE && type <= D3DRTYPE_INDEXBUFFER;
}

} // namespace

bool IsD16DepthAvailable() {
    return !FaultFires(DeviceFaults::DepthFormatD16);
}

// The whole record is overwritten, so fields not set here read zero until the device type fills
// them, and anything stored in it beforehand is lost.
void FillCommonDeviceCaps(UINT adapter, D3DCAPS8* caps) {
    *caps = D3DCAPS8{};
    caps->AdapterOrdinal = adapter;
    caps->Caps2 = D3DCAPS2_CANRENDERWINDOWED | D3DCAPS2_DYNAMICTEXTURES;
    caps->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE;
    caps->DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY;
    caps->PrimitiveMiscCaps =
        D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
    caps->RasterCaps = D3DPRASTERCAPS_ZTEST;
    caps->ZCmpCaps = AllDepthTests;
    caps->ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB;
    caps->LineCaps = D3DLINECAPS_ZTEST;
    caps->MaxTextureWidth = MaxTextureSize;
    caps->MaxTextureHeight = MaxTextureSize;
    caps->MaxVertexW = 1e10f;
    caps->FVFCaps = 8; // texture coordinate sets a vertex may carry
    // A baseline for a single stage with no texture to sample; FillCommonTextureCaps replaces this
    // mask and the two stage counts below.
    caps->TextureOpCaps =
        D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 | D3DTEXOPCAPS_MODULATE;
    caps->MaxTextureBlendStages = 1;
    caps->MaxSimultaneousTextures = 0;
    caps->VertexProcessingCaps =
        D3DVTXPCAPS_DIRECTIONALLIGHTS | D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
    caps->MaxActiveLights = MaxActiveLights;
    caps->MaxPointSize = 1.0f;
    caps->MaxPrimitiveCount = MaxPrimitiveCount;
    caps->MaxVertexIndex = MaxVertexIndex;
    caps->MaxStreams = 1;
    caps->MaxStreamStride = MaxStreamStride;
}

// PrimitiveMiscCaps and VertexProcessingCaps are extended with OR, so the baseline must already be
// in the record, while the operation mask is replaced. The mask is built from its highest bit:
// LERP is 0x02000000, so twice that less one is 0x03FFFFFF, from which three operations are taken
// out.
void FillCommonTextureCaps(D3DCAPS8* caps, DWORD stages) {
    // POW2 is left out, so unless a device adds it, IsTextureSizeAllowed takes sides such as 300 x
    // 200 with any number of levels.
    caps->TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP |
                        D3DPTEXTURECAPS_PROJECTED | D3DPTEXTURECAPS_TEXREPEATNOTSCALEDBYSIZE;
    caps->TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                              D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR |
                              D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR;
    caps->TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                               D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_MIRRORONCE |
                               D3DPTADDRESSCAPS_INDEPENDENTUV;
    // Every operation from DISABLE to LERP, one bit each in their order.
    caps->TextureOpCaps =
        ((DWORD{D3DTEXOPCAPS_LERP} << 1) - 1) &
        ~(D3DTEXOPCAPS_BUMPENVMAP | D3DTEXOPCAPS_BUMPENVMAPLUMINANCE | D3DTEXOPCAPS_PREMODULATE);
    caps->PrimitiveMiscCaps |= D3DPMISCCAPS_TSSARGTEMP;
    caps->VertexProcessingCaps |= D3DVTXPCAPS_TEXGEN;
    caps->MaxTextureBlendStages = stages;
    caps->MaxSimultaneousTextures = stages;
    caps->MaxAnisotropy = 1;
}

HRESULT CheckCommonDeviceFormat(D3DFORMAT adapterFormat, DWORD usage, D3DRESOURCETYPE resourceType,
                                D3DFORMAT checkFormat) {
    if ((usage & ~KnownUsages) != 0 || !IsKnownResourceType(resourceType)) {
        return D3DERR_INVALIDCALL;
    }
    if (!IsDisplayFormat(adapterFormat)) {
        return D3DERR_NOTAVAILABLE;
    }
    // This branch returns either way, so the switch below sees no texture requests.
    // D3DUSAGE_DYNAMIC is the one usage a texture may carry.
    if (resourceType == D3DRTYPE_TEXTURE) {
        // Textures are sampled, never drawn into: no render-target or depth textures.
        return TexelBytes(checkFormat) != 0 && (usage & ~D3DUSAGE_DYNAMIC) == 0 ? D3D_OK
                                                                                : D3DERR_NOTAVAILABLE;
    }
    // Usage must be exactly zero: the same format asked for as a render target goes on to the
    // stricter switch.
    if (resourceType == D3DRTYPE_SURFACE && usage == 0 && TexelBytes(checkFormat) != 0) {
        // An image surface: memory the devices copy frames and texels to and from, of any texel format.
        return D3D_OK;
    }
    switch (checkFormat) {
    // The equality demands the depth-stencil bit and no other beside it.
    case D3DFMT_D16:
        return usage == D3DUSAGE_DEPTHSTENCIL && resourceType == D3DRTYPE_SURFACE && IsD16DepthAvailable()
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;
    // On an R5G6B5 desktop an R5G6B5 render target is accepted, while X1R5G5B5 is refused, being
    // neither X8R8G8B8 nor the desktop's own format.
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
        // X8R8G8B8 on every desktop; a 16-bit format as the back buffer of a desktop of that format.
        return (usage & ~D3DUSAGE_RENDERTARGET) == 0 && resourceType == D3DRTYPE_SURFACE &&
                       (checkFormat == D3DFMT_X8R8G8B8 || checkFormat == adapterFormat)
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;
    // Only the two drawing usages are excluded; known bits such as WRITEONLY and DYNAMIC are
    // accepted.
    case D3DFMT_INDEX16:
    case D3DFMT_INDEX32:
        return resourceType == D3DRTYPE_INDEXBUFFER &&
                       (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) == 0
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;
    case D3DFMT_VERTEXDATA:
        return resourceType == D3DRTYPE_VERTEXBUFFER &&
                       (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) == 0
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;
    default:
        return D3DERR_NOTAVAILABLE;
    }
}

// The display format alone is looked up, since the equality carries that answer over to the back
// buffer. An R5G6B5 back buffer on an X8R8G8B8 desktop is therefore not available.
HRESULT CheckCommonDeviceType(D3DFORMAT displayFormat, D3DFORMAT backBufferFormat, BOOL windowed) {
    return windowed && IsDisplayFormat(displayFormat) && backBufferFormat == displayFormat
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
}

} // namespace felvaro::device
