// The Direct3D object: the adapters are the window system's screens; devices of each type are made here.
#pragma once

#include "d3d/ReferenceCounted.h"
#include "d3d/d3d8.h"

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

private:
    ~CDirect3D8() override = default;

    bool IsAdapter(UINT adapter) const;
};

// The display format of a desktop with this many bits a pixel; D3DFMT_UNKNOWN for depths without one.
D3DFORMAT DisplayFormatFromBits(DWORD bitsPerPixel);
