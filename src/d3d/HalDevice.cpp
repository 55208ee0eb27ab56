#include "d3d/HalDevice.h"

// No hardware device is built into the program yet: every question about it answers D3DERR_NOTAVAILABLE
// (and leaves the capability record untouched), so the program falls back on the software device. A
// hardware device plugs in here.

HRESULT GetHalDeviceCaps(UINT /*adapter*/, D3DCAPS8* /*caps*/) {
    return D3DERR_NOTAVAILABLE;
}

HRESULT CheckHalDeviceType(D3DFORMAT /*displayFormat*/, D3DFORMAT /*backBufferFormat*/, BOOL /*windowed*/) {
    return D3DERR_NOTAVAILABLE;
}

HRESULT CheckHalDeviceFormat(D3DFORMAT /*adapterFormat*/, DWORD /*usage*/, D3DRESOURCETYPE /*resourceType*/,
                             D3DFORMAT /*checkFormat*/) {
    return D3DERR_NOTAVAILABLE;
}

HRESULT CreateHalDevice(IDirect3D8* /*direct3D*/, HWND /*focusWindow*/, DWORD /*behaviorFlags*/,
                        D3DPRESENT_PARAMETERS* /*parameters*/, IDirect3DDevice8** device) {
    *device = nullptr;
    return D3DERR_NOTAVAILABLE;
}
