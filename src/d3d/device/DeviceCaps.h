// What every device type can do alike: the capabilities of the pipeline both compute, and the answers to
// format questions.
#pragma once

#include "d3d/d3d8.h"

namespace felvaro::device {

// The record every device type starts from: the states, operations, formats and limits of the pipeline.
// The device type, what runs in hardware and the guard band are left for each type to fill in.
void FillCommonDeviceCaps(UINT adapter, D3DCAPS8* caps);

// The texturing caps both devices share once they sample textures, for a device to add to its record
// with the number of stages it combines (and as many simultaneous textures): perspective-correct,
// projected, mipmapped textures of any size; point and linear filters for minification, magnification
// and between levels; every address mode; every stage operation but bump mapping and premodulation;
// D3DTA_TEMP; coordinates generated in camera space.
void FillCommonTextureCaps(D3DCAPS8* caps, DWORD stages);

// D3D_OK when the devices support checkFormat for usage and resourceType on a display of
// adapterFormat; D3DERR_NOTAVAILABLE when it does not; D3DERR_INVALIDCALL for values that mean nothing.
HRESULT CheckCommonDeviceFormat(D3DFORMAT adapterFormat, DWORD usage, D3DRESOURCETYPE resourceType,
                                D3DFORMAT checkFormat);

// D3D_OK for a windowed back buffer of the display's own format, on a display of a format the devices open
// on (IsDisplayFormat: X8R8G8B8, R5G6B5, X1R5G5B5); D3DERR_NOTAVAILABLE otherwise.
HRESULT CheckCommonDeviceType(D3DFORMAT displayFormat, D3DFORMAT backBufferFormat, BOOL windowed);

// Whether a D16 depth buffer may be used (the test switch can refuse it).
bool IsD16DepthAvailable();

} // namespace felvaro::device
