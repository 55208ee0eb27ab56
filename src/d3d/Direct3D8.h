// The Direct3D object: the adapters are the window system's screens; devices of each type are made by
// that type's entry in the table of device types.
#pragma once

#include "d3d/d3d8.h"
#include "d3d/device/DeviceChoice.h"
#include "d3d/device/DeviceType.h"
#include "d3d/device/ReferenceCounted.h"

#include <memory>

class CDirect3D8 final : public felvaro::device::ReferenceCounted<IDirect3D8> {
public:
    // Offers the device types the choice allows. Check IsComplete before use.
    explicit CDirect3D8(DeviceChoice choice);

    // FALSE when the table of device types could not be made (out of memory).
    bool IsComplete() const { return m_hardware != nullptr && m_software != nullptr; }

    UINT GetAdapterCount() override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE checkType, D3DFORMAT displayFormat,
                            D3DFORMAT backBufferFormat, BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS8* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override;

private:
    ~CDirect3D8() override = default;

    bool IsAdapter(UINT adapter) const;
    // The entry of a type in the table; null for a type without one.
    felvaro::device::DeviceType* EntryOf(D3DDEVTYPE type) const;
    // The entry of a type that is available now; null with *result D3DERR_NOTAVAILABLE for a known type
    // that is not (or has no entry: D3DDEVTYPE_SW, no pluggable software device is registered), and
    // D3DERR_INVALIDCALL for an unknown type.
    felvaro::device::DeviceType* AvailableType(D3DDEVTYPE type, HRESULT* result) const;

    std::unique_ptr<felvaro::device::DeviceType> m_hardware;
    std::unique_ptr<felvaro::device::DeviceType> m_software;
};

// The display format of a desktop with this many bits a pixel; D3DFMT_UNKNOWN for depths without one.
D3DFORMAT DisplayFormatFromBits(DWORD bitsPerPixel);
