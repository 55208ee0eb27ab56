// The hardware device type (D3DDEVTYPE_HAL). The Direct3D object asks these functions about it.
#pragma once

#include "d3d/d3d8.h"

HRESULT GetHalDeviceCaps(UINT adapter, D3DCAPS8* caps);
HRESULT CheckHalDeviceType(D3DFORMAT displayFormat, D3DFORMAT backBufferFormat, BOOL windowed);
HRESULT CheckHalDeviceFormat(D3DFORMAT adapterFormat, DWORD usage, D3DRESOURCETYPE resourceType,
                             D3DFORMAT checkFormat);
// On failure *device is null.
HRESULT CreateHalDevice(IDirect3D8* direct3D, HWND focusWindow, DWORD behaviorFlags,
                        D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device);
