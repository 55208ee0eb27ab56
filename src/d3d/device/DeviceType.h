// One device type as the Direct3D object sees it: whether it can be had, what it can do and how a device
// of it is made. Each device folder implements it once and names it in one small entry header.
#pragma once

#include "d3d/d3d8.h"

namespace felvaro::device {

class DeviceType {
public:
    virtual ~DeviceType() = default;

    // D3D_OK when devices of the type can be had on this machine now, D3DERR_NOTAVAILABLE otherwise.
    virtual HRESULT Availability() = 0;
    // The type is not available and a caller asked to create a device of it anyway: say why, if the user
    // asked for the type by name.
    virtual void ReportRefusedCreation(HRESULT /*availability*/) {}
    virtual HRESULT CheckDeviceType(D3DFORMAT displayFormat, D3DFORMAT backBufferFormat, BOOL windowed) = 0;
    virtual HRESULT CheckDeviceFormat(D3DFORMAT adapterFormat, DWORD usage, D3DRESOURCETYPE resourceType,
                                      D3DFORMAT checkFormat) = 0;
    virtual void FillCaps(UINT adapter, D3DCAPS8* caps) = 0;
    // Makes a device on adapter 0 that holds a reference on direct3D. On failure *device is null.
    virtual HRESULT CreateDevice(IDirect3D8* direct3D, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) = 0;
};

} // namespace felvaro::device
