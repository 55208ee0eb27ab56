#include "d3d/gl/GlDeviceType.h"

#include "d3d/device/DeviceCaps.h"
#include "d3d/gl/GlDevice.h"
#include "d3d/gl/GlDriver.h"
#include "win32/surface.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>

namespace felvaro::gl {

namespace {

class GlDeviceType final : public device::DeviceType {
public:
    explicit GlDeviceType(DeviceChoice choice) : m_choice(choice) {}

    // Behind a software rasteriser the software device is faster, and where the window system's OpenGL
    // windows may stay blank the software device is the safe one: there the hardware device is offered
    // only when asked for by name.
    HRESULT Availability() override {
        if (m_choice == DeviceChoice::Software || !IsDisplayAvailable() ||
            (m_choice == DeviceChoice::Automatic &&
             (!MayHaveGraphicsHardware() || !OpenGLWindowsShowEverywhere()))) {
            return D3DERR_NOTAVAILABLE;
        }
        const DriverInfo& driver = Driver();
        if (!driver.Usable || (driver.Software && m_choice != DeviceChoice::Hardware)) {
            return D3DERR_NOTAVAILABLE;
        }
        return D3D_OK;
    }

    void ReportRefusedCreation(HRESULT availability) override { ReportForcedFailure(availability); }

    HRESULT CheckDeviceType(D3DFORMAT displayFormat, D3DFORMAT backBufferFormat, BOOL windowed) override {
        return device::CheckCommonDeviceType(displayFormat, backBufferFormat, windowed);
    }

    // The hardware device draws what every device draws, so it takes the same formats, as far as the
    // driver has them.
    HRESULT CheckDeviceFormat(D3DFORMAT adapterFormat, DWORD usage, D3DRESOURCETYPE resourceType,
                              D3DFORMAT checkFormat) override {
        const HRESULT result =
            device::CheckCommonDeviceFormat(adapterFormat, usage, resourceType, checkFormat);
        if (result == D3D_OK && checkFormat == D3DFMT_D16 && !Driver().Depth16) {
            return D3DERR_NOTAVAILABLE;
        }
        return result;
    }

    void FillCaps(UINT adapter, D3DCAPS8* caps) override {
        FillGlDeviceCaps(adapter, Driver().Textures, caps);
    }

    HRESULT CreateDevice(IDirect3D8* direct3D, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override {
        const HRESULT result = CreateGlDevice(direct3D, focusWindow, behaviorFlags, parameters, device);
        if (result != D3D_OK) {
            ReportForcedFailure(result);
        }
        return result;
    }

private:
    const DriverInfo& Driver() {
        if (!m_driver) {
            m_driver = ProbeDriver();
        }
        return *m_driver;
    }

    // A device the user asked for by name that cannot be had says so on the standard error.
    void ReportForcedFailure(HRESULT result) {
        if (m_choice == DeviceChoice::Hardware) {
            std::fprintf(
                stderr, "%s: the OpenGL device cannot be opened (%s, 0x%X); the software device is used\n",
                program_invocation_short_name, Driver().Renderer.c_str(), static_cast<unsigned>(result));
        }
    }

    const DeviceChoice m_choice;
    std::optional<DriverInfo> m_driver;
};

} // namespace

std::unique_ptr<device::DeviceType> MakeGlDeviceType(DeviceChoice choice) {
    return std::unique_ptr<device::DeviceType>(new (std::nothrow) GlDeviceType(choice));
}

} // namespace felvaro::gl
