// The Direct3D object: the adapters are the window system's screens; devices of each type are made here.
#pragma once

#include "d3d/ReferenceCounted.h"
#include "d3d/d3d8.h"
#include "d3d/gl/GlDriver.h"

#include <optional>

// Which device types a user lets the program have (FELVARO_DEVICE): by default the hardware device only
// on a hardware OpenGL driver; "hal" takes any OpenGL driver, software ones too; "ref" only the software
// device.
enum class DeviceChoice { Automatic, Hardware, Software };

DeviceChoice ReadDeviceChoice();

class CDirect3D8 final : public felvaro::ReferenceCounted<IDirect3D8> {
public:
    CDirect3D8() = default;

    UINT GetAdapterCount() override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE checkType, D3DFORMAT displayFormat,
                            D3DFORMAT backBufferFormat, BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS8* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override;

    // The OpenGL driver, asked the first time the hardware device is. D3DERR_NOTAVAILABLE when the
    // hardware device is not to be had (no usable driver, a software one not asked for, or not allowed).
    HRESULT HardwareAvailability();
    const felvaro::gl::DriverInfo& Driver();
    DeviceChoice Choice() const { return m_choice; }

private:
    ~CDirect3D8() override = default;

    bool IsAdapter(UINT adapter) const;

    DeviceChoice m_choice = ReadDeviceChoice();
    std::optional<felvaro::gl::DriverInfo> m_driver;
};

// The display format of a desktop with this many bits a pixel; D3DFMT_UNKNOWN for depths without one.
D3DFORMAT DisplayFormatFromBits(DWORD bitsPerPixel);
