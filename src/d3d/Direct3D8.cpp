#include "d3d/Direct3D8.h"

#include "d3d/Direct3DDeviceChoice.h"
#include "d3d/gl/GlDeviceType.h"
#include "d3d/ref/RefDeviceType.h"
#include "win32/surface.h"

#include <cstdlib>
#include <new>
#include <optional>

namespace {

std::optional<DeviceChoice> s_deviceChoice; // set by the program; none: the environment's

} // namespace

void Direct3DSetDeviceChoice(DeviceChoice choice) {
    s_deviceChoice = choice;
}

void Direct3DResetDeviceChoice() {
    s_deviceChoice.reset();
}

// The one place the environment's choice is read: at each Direct3D object made, so a program that sets
// FELVARO_DEVICE before it makes one is heard.
DeviceChoice Direct3DGetDeviceChoice() {
    if (s_deviceChoice) {
        return *s_deviceChoice;
    }
    DeviceChoice choice = DeviceChoice::Automatic;
    ParseDeviceChoice(std::getenv("FELVARO_DEVICE"), &choice);
    return choice;
}

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) {
        return nullptr;
    }
    CDirect3D8* direct3D = new (std::nothrow) CDirect3D8(Direct3DGetDeviceChoice());
    if (direct3D != nullptr && !direct3D->IsComplete()) {
        direct3D->Release();
        return nullptr;
    }
    return direct3D;
}

CDirect3D8::CDirect3D8(DeviceChoice choice)
    : m_hardware(felvaro::gl::MakeGlDeviceType(choice)), m_software(felvaro::ref::MakeRefDeviceType()) {}

felvaro::device::DeviceType* CDirect3D8::EntryOf(D3DDEVTYPE type) const {
    switch (type) {
    case D3DDEVTYPE_HAL:
        return m_hardware.get();
    case D3DDEVTYPE_REF:
        return m_software.get();
    default:
        return nullptr;
    }
}

felvaro::device::DeviceType* CDirect3D8::AvailableType(D3DDEVTYPE type, HRESULT* result) const {
    felvaro::device::DeviceType* entry = EntryOf(type);
    if (entry == nullptr) {
        *result = type == D3DDEVTYPE_SW ? D3DERR_NOTAVAILABLE : D3DERR_INVALIDCALL;
        return nullptr;
    }
    *result = entry->Availability();
    return *result == D3D_OK ? entry : nullptr;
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
    // The screen count is asked for anew at each call. With two screens, 0 and 1 pass; with none,
    // every number fails.
    return adapter < GetScreenCount();
}

UINT CDirect3D8::GetAdapterCount() {
    return GetScreenCount();
}

HRESULT CDirect3D8::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    DISPLAYMODEINFO info{};
    // The checks run left to right, so the screen is queried only for a valid adapter, and *mode
    // is written only once the query has succeeded.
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
    HRESULT result = D3D_OK;
    felvaro::device::DeviceType* entry = AvailableType(checkType, &result);
    return entry != nullptr ? entry->CheckDeviceType(displayFormat, backBufferFormat, windowed) : result;
}

HRESULT CDirect3D8::CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                      DWORD usage, D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
    if (!IsAdapter(adapter)) {
        return D3DERR_INVALIDCALL;
    }
    HRESULT result = D3D_OK;
    felvaro::device::DeviceType* entry = AvailableType(deviceType, &result);
    return entry != nullptr ? entry->CheckDeviceFormat(adapterFormat, usage, resourceType, checkFormat)
                            : result;
}

// A type that is not available leaves the record untouched.
HRESULT CDirect3D8::GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS8* caps) {
    if (caps == nullptr || !IsAdapter(adapter)) {
        return D3DERR_INVALIDCALL;
    }
    HRESULT result = D3D_OK;
    felvaro::device::DeviceType* entry = AvailableType(deviceType, &result);
    if (entry != nullptr) {
        entry->FillCaps(adapter, caps);
    }
    return result;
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
    HRESULT result = D3D_OK;
    felvaro::device::DeviceType* entry = AvailableType(deviceType, &result);
    if (entry == nullptr) {
        if (felvaro::device::DeviceType* refused = EntryOf(deviceType)) {
            refused->ReportRefusedCreation(result);
        }
        return result;
    }
    return entry->CreateDevice(this, focusWindow, behaviorFlags, parameters, device);
}
