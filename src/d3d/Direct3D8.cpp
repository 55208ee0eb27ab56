#include "d3d/Direct3D8.h"

#include "d3d/HalDevice.h"
#include "d3d/ref/RefCaps.h"
#include "d3d/ref/RefDevice.h"
#include "win32/surface.h"

#include <new>

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) {
        return nullptr;
    }
    return new (std::nothrow) CDirect3D8();
}

D3DFORMAT DisplayFormatFromBits(DWORD bitsPerPixel) {
    switch (bitsPerPixel) {
    case 32:
    case 24:
        return D3DFMT_X8R8G8B8;
    case 16:
        return D3DFMT_R5G6B5;
    case 15:
        return D3DFMT_X1R5G5B5;
    default:
        return D3DFMT_UNKNOWN;
    }
}

bool CDirect3D8::IsAdapter(UINT adapter) const {
    return adapter < GetScreenCount();
}

UINT CDirect3D8::GetAdapterCount() {
    return GetScreenCount();
}

HRESULT CDirect3D8::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    DISPLAYMODEINFO info{};
    if (mode == nullptr || !IsAdapter(adapter) || !GetScreenDisplayMode(adapter, &info)) {
        return D3DERR_INVALIDCALL;
    }
    *mode = {info.Width, info.Height, info.RefreshRate, DisplayFormatFromBits(info.BitsPerPixel)};
    return D3D_OK;
}

HRESULT CDirect3D8::CheckDeviceType(UINT adapter, D3DDEVTYPE checkType, D3DFORMAT displayFormat,
                                    D3DFORMAT backBufferFormat, BOOL windowed) {
    if (!IsAdapter(adapter)) {
        return D3DERR_INVALIDCALL;
    }
    switch (checkType) {
    case D3DDEVTYPE_REF:
        return felvaro::ref::CheckRefDeviceType(displayFormat, backBufferFormat, windowed);
    case D3DDEVTYPE_HAL:
        return CheckHalDeviceType(displayFormat, backBufferFormat, windowed);
    case D3DDEVTYPE_SW:
        return D3DERR_NOTAVAILABLE; // no pluggable software device is registered
    default:
        return D3DERR_INVALIDCALL;
    }
}

HRESULT CDirect3D8::CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                      DWORD usage, D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
    if (!IsAdapter(adapter)) {
        return D3DERR_INVALIDCALL;
    }
    switch (deviceType) {
    case D3DDEVTYPE_REF:
        return felvaro::ref::CheckRefDeviceFormat(adapterFormat, usage, resourceType, checkFormat);
    case D3DDEVTYPE_HAL:
        return CheckHalDeviceFormat(adapterFormat, usage, resourceType, checkFormat);
    case D3DDEVTYPE_SW:
        return D3DERR_NOTAVAILABLE;
    default:
        return D3DERR_INVALIDCALL;
    }
}

HRESULT CDirect3D8::GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS8* caps) {
    if (caps == nullptr || !IsAdapter(adapter)) {
        return D3DERR_INVALIDCALL;
    }
    switch (deviceType) {
    case D3DDEVTYPE_REF:
        felvaro::ref::FillRefDeviceCaps(adapter, caps);
        return D3D_OK;
    case D3DDEVTYPE_HAL:
        return GetHalDeviceCaps(adapter, caps);
    case D3DDEVTYPE_SW:
        return D3DERR_NOTAVAILABLE;
    default:
        return D3DERR_INVALIDCALL;
    }
}

HRESULT CDirect3D8::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) {
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *device = nullptr;
    if (!IsAdapter(adapter) || parameters == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    switch (deviceType) {
    case D3DDEVTYPE_REF:
        return felvaro::ref::CreateRefDevice(this, focusWindow, behaviorFlags, parameters, device);
    case D3DDEVTYPE_HAL:
        return CreateHalDevice(this, focusWindow, behaviorFlags, parameters, device);
    case D3DDEVTYPE_SW:
        return D3DERR_NOTAVAILABLE;
    default:
        return D3DERR_INVALIDCALL;
    }
}
