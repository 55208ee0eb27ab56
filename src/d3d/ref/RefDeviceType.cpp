/*
 * Adapts the software device to the DeviceType interface. The object has no state of its own:
 * format questions go to the common checks in device, capabilities to FillRefDeviceCaps and
 * creation to CreateRefDevice, whose results come back unchanged.
 */
#include "d3d/ref/RefDeviceType.h"

#include "d3d/device/DeviceCaps.h"
#include "d3d/ref/RefCaps.h"
#include "d3d/ref/RefDevice.h"

#include <new>

namespace felvaro::ref {

namespace {

class RefDeviceType final : public device::DeviceType {
public:
    HRESULT Availability() override { return D3D_OK; }
    HRESULT CheckDeviceType(D3DFORMAT displayFormat, D3DFORMAT backBufferFormat, BOOL windowed) override {
        return device::CheckCommonDeviceType(displayFormat, backBufferFormat, windowed);
    }
    HRESULT CheckDeviceFormat(D3DFORMAT adapterFormat, DWORD usage, D3DRESOURCETYPE resourceType,
                              D3DFORMAT checkFormat) override {
        return device::CheckCommonDeviceFormat(adapterFormat, usage, resourceType, checkFormat);
    }
    void FillCaps(UINT adapter, D3DCAPS8* caps) override { FillRefDeviceCaps(adapter, caps); }
    HRESULT CreateDevice(IDirect3D8* direct3D, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override {
        return CreateRefDevice(direct3D, focusWindow, behaviorFlags, parameters, device);
    }
};

} // namespace

std::unique_ptr<device::DeviceType> MakeRefDeviceType() {
    // When memory runs out, nothrow makes this an empty pointer instead of an exception, so a
    // caller has to test the result before using it.
    return std::unique_ptr<device::DeviceType>(new (std::nothrow) RefDeviceType());
}

} // namespace felvaro::ref
