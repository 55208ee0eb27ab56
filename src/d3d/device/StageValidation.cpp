/*
 * Checks a device's texture stage states against its caps and changes neither. ValidateStageStates
 * tests the stage and texture limits first, then takes the active stages in ascending order
 * through their operations and arguments and, where a texture is bound, their coordinates, filters
 * and address modes. The first failure becomes the result. Helpers turn a state's value into the
 * caps bit it needs, giving 0 for a value they do not know.
 */
#include "d3d/device/StageValidation.h"

namespace felvaro::device {

namespace {

bool UsesTemp(DWORD argument) {
    // The mask drops modifier bits such as D3DTA_COMPLEMENT, so a complemented TEMP still counts
    // as TEMP.
    return (argument & D3DTA_SELECTMASK) == D3DTA_TEMP;
}

// The arguments an operation reads: two, three for MULTIPLYADD and LERP, none for DISABLE.
bool ReadsTemp(DWORD operation, DWORD arg0, DWORD arg1, DWORD arg2) {
    switch (operation) {
    case D3DTOP_DISABLE:
        return false;
    case D3DTOP_SELECTARG1:
        return UsesTemp(arg1);
    case D3DTOP_SELECTARG2:
        return UsesTemp(arg2);
    case D3DTOP_MULTIPLYADD:
    case D3DTOP_LERP:
        return UsesTemp(arg0) || UsesTemp(arg1) || UsesTemp(arg2);
    // Other operations count as reading two arguments, so a TEMP left in arg0 does not matter to
    // them.
    default:
        return UsesTemp(arg1) || UsesTemp(arg2);
    }
}

DWORD MagFilterCap(DWORD filter) {
    switch (filter) {
    case D3DTEXF_POINT:
        return D3DPTFILTERCAPS_MAGFPOINT;
    case D3DTEXF_LINEAR:
        return D3DPTFILTERCAPS_MAGFLINEAR;
    case D3DTEXF_ANISOTROPIC:
        return D3DPTFILTERCAPS_MAGFANISOTROPIC;
    case D3DTEXF_FLATCUBIC:
        return D3DPTFILTERCAPS_MAGFAFLATCUBIC;
    case D3DTEXF_GAUSSIANCUBIC:
        return D3DPTFILTERCAPS_MAGFGAUSSIANCUBIC;
    default:
        return 0;
    }
}

DWORD MinFilterCap(DWORD filter) {
    switch (filter) {
    case D3DTEXF_POINT:
        return D3DPTFILTERCAPS_MINFPOINT;
    case D3DTEXF_LINEAR:
        return D3DPTFILTERCAPS_MINFLINEAR;
    case D3DTEXF_ANISOTROPIC:
        return D3DPTFILTERCAPS_MINFANISOTROPIC;
    default:
        return 0;
    }
}

bool IsMipFilterAllowed(DWORD filter, DWORD caps) {
    switch (filter) {
    // NONE needs no caps bit. That is why mip filters do not go through HasCap, which would refuse
    // a bit of 0.
    case D3DTEXF_NONE:
        return true;
    case D3DTEXF_POINT:
        return (caps & D3DPTFILTERCAPS_MIPFPOINT) != 0;
    case D3DTEXF_LINEAR:
        return (caps & D3DPTFILTERCAPS_MIPFLINEAR) != 0;
    default:
        return false;
    }
}

DWORD AddressCap(DWORD address) {
    switch (address) {
    case D3DTADDRESS_WRAP:
        return D3DPTADDRESSCAPS_WRAP;
    case D3DTADDRESS_MIRROR:
        return D3DPTADDRESSCAPS_MIRROR;
    case D3DTADDRESS_CLAMP:
        return D3DPTADDRESSCAPS_CLAMP;
    case D3DTADDRESS_BORDER:
        return D3DPTADDRESSCAPS_BORDER;
    case D3DTADDRESS_MIRRORONCE:
        return D3DPTADDRESSCAPS_MIRRORONCE;
    default:
        return 0;
    }
}

bool HasCap(DWORD caps, DWORD bit) {
    // A bit of 0 stands for an unknown value; without the first test, (caps & 0) == 0 would accept
    // it.
    return bit != 0 && (caps & bit) == bit;
}

HRESULT ValidateCombiner(const TextureStageStates& stage, const D3DCAPS8& caps) {
    if (!HasCap(caps.TextureOpCaps, TextureOpCap(stage.ColorOp))) {
        return D3DERR_UNSUPPORTEDCOLOROPERATION;
    }
    if (!HasCap(caps.TextureOpCaps, TextureOpCap(stage.AlphaOp))) {
        return D3DERR_UNSUPPORTEDALPHAOPERATION;
    }
    const bool temp = (caps.PrimitiveMiscCaps & D3DPMISCCAPS_TSSARGTEMP) != 0;
    // TEMP as the stage's destination is reported as a colour argument error, before the alpha
    // arguments are looked at.
    if (!temp && (ReadsTemp(stage.ColorOp, stage.ColorArg0, stage.ColorArg1, stage.ColorArg2) ||
                  UsesTemp(stage.ResultArg))) {
        return D3DERR_UNSUPPORTEDCOLORARG;
    }
    if (!temp && ReadsTemp(stage.AlphaOp, stage.AlphaArg0, stage.AlphaArg1, stage.AlphaArg2)) {
        return D3DERR_UNSUPPORTEDALPHAARG;
    }
    return D3D_OK;
}

HRESULT ValidateCoordinates(const TextureStageStates& stage, const D3DCAPS8& caps) {
    // The high 16 bits choose how coordinates are generated, the low 16 bits name a coordinate
    // set: 0x00010002 needs TEXGEN, while 0x00000002 only picks set 2.
    if ((stage.TexCoordIndex & 0xFFFF0000u) != D3DTSS_TCI_PASSTHRU &&
        !(caps.VertexProcessingCaps & D3DVTXPCAPS_TEXGEN)) {
        return D3DERR_CONFLICTINGRENDERSTATE;
    }
    if ((stage.TextureTransformFlags & D3DTTFF_PROJECTED) &&
        !(caps.TextureCaps & D3DPTEXTURECAPS_PROJECTED)) {
        return D3DERR_CONFLICTINGRENDERSTATE;
    }
    return D3D_OK;
}

HRESULT ValidateSampler(const TextureStageStates& stage, const D3DCAPS8& caps) {
    if (!HasCap(caps.TextureFilterCaps, MagFilterCap(stage.MagFilter)) ||
        !HasCap(caps.TextureFilterCaps, MinFilterCap(stage.MinFilter)) ||
        !IsMipFilterAllowed(stage.MipFilter, caps.TextureFilterCaps)) {
        return D3DERR_UNSUPPORTEDTEXTUREFILTER;
    }
    for (const DWORD address : {stage.AddressU, stage.AddressV, stage.AddressW}) {
        if (!HasCap(caps.TextureAddressCaps, AddressCap(address))) {
            return D3DERR_CONFLICTINGRENDERSTATE;
        }
    }
    return D3D_OK;
}

} // namespace

DWORD TextureOpCap(DWORD operation) {
    // Operations are numbered from 1 and their caps bits follow the same order: D3DTOP_MODULATE,
    // 4, gives 1 << 3, which is D3DTEXOPCAPS_MODULATE, 8. The range test also keeps the shift
    // count between 0 and 25.
    return operation >= D3DTOP_DISABLE && operation <= D3DTOP_LERP ? 1u << (operation - 1) : 0;
}

HRESULT ValidateStageStates(const DeviceSettings& settings, const D3DCAPS8& caps) {
    const UINT active = ActiveStageCount(settings);
    UINT textures = 0;
    for (UINT index = 0; index < active; ++index) {
        // Only textures on active stages count: with three active stages, textures on 0 and 2 make
        // two.
        textures += settings.Textures[index] != nullptr ? 1 : 0;
    }
    if (active > caps.MaxTextureBlendStages || textures > caps.MaxSimultaneousTextures) {
        return D3DERR_TOOMANYOPERATIONS;
    }
    for (UINT index = 0; index < active; ++index) {
        const TextureStageStates& stage = settings.Stages[index];
        HRESULT result = ValidateCombiner(stage, caps);
        // Without a texture the stage samples nothing, so its coordinate and sampler states may
        // hold values the caps lack.
        if (result == D3D_OK && settings.Textures[index] != nullptr) {
            result = ValidateCoordinates(stage, caps);
            if (result == D3D_OK) {
                result = ValidateSampler(stage, caps);
            }
        }
        if (result != D3D_OK) {
            return result;
        }
    }
    return D3D_OK;
}

} // namespace felvaro::device
