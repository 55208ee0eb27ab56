// What ValidateDevice checks alike on every device: the stage and sampler states against the device's caps.
#pragma once

#include "d3d/d3d8.h"
#include "d3d/device/DeviceSettings.h"

namespace felvaro::device {

// D3D_OK when a device with caps draws settings' active stages, else the published error of the first
// stage state it cannot honour:
//   D3DERR_TOOMANYOPERATIONS        more active stages than MaxTextureBlendStages, or more textures
//                                   bound to them than MaxSimultaneousTextures
//   D3DERR_UNSUPPORTEDCOLOROPERATION / ALPHAOPERATION   an operation without its TextureOpCaps bit
//                                   (ALPHAOP DISABLE on an active stage, which the platform leaves
//                                   undefined, is taken: both devices pass the current alpha on there)
//   D3DERR_UNSUPPORTEDCOLORARG / ALPHAARG   D3DTA_TEMP (or RESULTARG TEMP) without D3DPMISCCAPS_TSSARGTEMP
//   D3DERR_UNSUPPORTEDTEXTUREFILTER a filter of a stage with a texture without its TextureFilterCaps bit
//                                   (MAG and MIN filters NONE never)
//   D3DERR_CONFLICTINGRENDERSTATE   an address mode without its TextureAddressCaps bit, coordinates
//                                   generated without D3DVTXPCAPS_TEXGEN, D3DTTFF_PROJECTED without
//                                   D3DPTEXTURECAPS_PROJECTED
HRESULT ValidateStageStates(const DeviceSettings& settings, const D3DCAPS8& caps);

// The TextureOpCaps bit of a D3DTOP_ operation (0 for a value that is none).
DWORD TextureOpCap(DWORD operation);

} // namespace felvaro::device
