/*
 * Answers the program's questions about display adapters and device types, and creates devices.
 * Each public method that takes an adapter number checks it first; those that also take a device
 * type then look it up in one table, whose row supplies the functions that do the work. The lookup
 * also asks whether the type can be had now, so a row's functions run only after that check has
 * passed. For the hardware type this rests on the user's choice, read once when the object is
 * built, and on a driver probe made at most once and kept in the object.
 */
#include "d3d/Direct3D8.h"

#include "d3d/gl/GlDevice.h"
#include "d3d/ref/RefCaps.h"
#include "d3d/ref/RefDevice.h"
#include "win32/surface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// How each device type is checked, described and created. A type without a row (D3DDEVTYPE_SW: no
// pluggable software device is registered) is not available.
struct DeviceTypeEntry {
    D3DDEVTYPE Type;
    // D3D_OK when devices of the type can be had on this machine now.
    HRESULT (*Availability)(CDirect3D8& direct3D);
    // The adapter is not passed to the two checks, because the calling methods have already
    // validated it and the answer does not depend on which screen it is.
    HRESULT(*CheckType)
    (CDirect3D8& direct3D, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat, BOOL windowed);
    HRESULT(*CheckFormat)
    (CDirect3D8& direct3D, D3DFORMAT adapterFormat, DWORD usage, D3DRESOURCETYPE resourceType,
     D3DFORMAT checkFormat);
    // Returns nothing because filling cannot fail: by the time a row is found, the availability
    // check has succeeded.
    void (*FillCaps)(CDirect3D8& direct3D, UINT adapter, D3DCAPS8* caps);
    HRESULT(*Create)
    (CDirect3D8& direct3D, HWND focusWindow, DWORD behaviorFlags, D3DPRESENT_PARAMETERS* parameters,
     IDirect3DDevice8** device);
};

HRESULT AlwaysAvailable(CDirect3D8& /*direct3D*/) {
    return D3D_OK;
}

HRESULT CheckRefType(CDirect3D8& /*direct3D*/, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                     BOOL windowed) {
    return felvaro::ref::CheckRefDeviceType(displayFormat, backBufferFormat, windowed);
}

HRESULT CheckRefFormat(CDirect3D8& /*direct3D*/, D3DFORMAT adapterFormat, DWORD usage,
                       D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
    return felvaro::ref::CheckRefDeviceFormat(adapterFormat, usage, resourceType, checkFormat);
}

void FillRefCaps(CDirect3D8& /*direct3D*/, UINT adapter, D3DCAPS8* caps) {
    felvaro::ref::FillRefDeviceCaps(adapter, caps);
}

HRESULT CreateRef(CDirect3D8& direct3D, HWND focusWindow, DWORD behaviorFlags,
                  D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) {
    return felvaro::ref::CreateRefDevice(&direct3D, focusWindow, behaviorFlags, parameters, device);
}

HRESULT HardwareAvailability(CDirect3D8& direct3D) {
    return direct3D.HardwareAvailability();
}

// The hardware device draws what the software device draws, so it takes the same formats, as far as
// the driver has them.
HRESULT CheckHalFormat(CDirect3D8& direct3D, D3DFORMAT adapterFormat, DWORD usage,
                       D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
    const HRESULT result =
        felvaro::ref::CheckRefDeviceFormat(adapterFormat, usage, resourceType, checkFormat);
    // Only D16 needs the driver's word; the software device's answer stands for other formats. The
    // driver has already been probed here, since this row is reached only after
    // HardwareAvailability succeeded.
    if (result == D3D_OK && checkFormat == D3DFMT_D16 && !direct3D.Driver().Depth16) {
        return D3DERR_NOTAVAILABLE;
    }
    return result;
}

void FillHalCaps(CDirect3D8& /*direct3D*/, UINT adapter, D3DCAPS8* caps) {
    felvaro::gl::FillGlDeviceCaps(adapter, caps);
}

// A device the user asked for by name that cannot be had says so on the standard error.
void ReportForcedHardwareFailure(CDirect3D8& direct3D, HRESULT result) {
    // Under the automatic choice a failure stays silent, because doing without the hardware device
    // is then an ordinary outcome that the returned code already conveys.
    if (direct3D.Choice() == DeviceChoice::Hardware) {
        std::fprintf(stderr, "the OpenGL device cannot be opened (%s, 0x%X); the software device is used\n",
                     direct3D.Driver().Renderer.c_str(), static_cast<unsigned>(result));
    }
}

HRESULT CreateHal(CDirect3D8& direct3D, HWND focusWindow, DWORD behaviorFlags,
                  D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) {
    const HRESULT result =
        felvaro::gl::CreateGlDevice(&direct3D, focusWindow, behaviorFlags, parameters, device);
    // Reached when the driver passed the probe but the device itself could not be made, so the
    // message in CreateDevice for a missing row does not also appear.
    if (result != D3D_OK) {
        ReportForcedHardwareFailure(direct3D, result);
    }
    return result;
}

// Entries are matched to the struct's fields by position, so a new field needs a value at the same
// place in both rows. Both types share CheckRefType and differ in the other functions.
constexpr DeviceTypeEntry DeviceTypes[] = {
    {D3DDEVTYPE_HAL, HardwareAvailability, CheckRefType, CheckHalFormat, FillHalCaps, CreateHal},
    {D3DDEVTYPE_REF, AlwaysAvailable, CheckRefType, CheckRefFormat, FillRefCaps, CreateRef},
};

// The row of a type; null with *result D3DERR_NOTAVAILABLE for a known type without a row or one that is
// not available now, D3DERR_INVALIDCALL for an unknown type.
const DeviceTypeEntry* FindDeviceType(CDirect3D8& direct3D, D3DDEVTYPE type, HRESULT* result) {
    for (const DeviceTypeEntry& entry : DeviceTypes) {
        if (entry.Type == type) {
            *result = entry.Availability(direct3D);
            // The availability code goes out through *result in both cases, so a caller holding a
            // row can also rely on *result being D3D_OK.
            return *result == D3D_OK ? &entry : nullptr;
        }
    }
    *result = type == D3DDEVTYPE_SW ? D3DERR_NOTAVAILABLE : D3DERR_INVALIDCALL;
    return nullptr;
}

} // namespace

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) {
        return nullptr;
    }
    // Out of memory yields null instead of an exception. The new object already counts one
    // reference, which the caller gives back with Release.
    return new (std::nothrow) CDirect3D8();
}

DeviceChoice ReadDeviceChoice() {
    // An unset variable gives null, which must be tested before strcmp. The match is exact and
    // case-sensitive: "HAL" or an empty value falls through to Automatic.
    const char* value = std::getenv("FELVARO_DEVICE");
    if (value != nullptr && std::strcmp(value, "hal") == 0) {
        return DeviceChoice::Hardware;
    }
    if (value != nullptr && std::strcmp(value, "ref") == 0) {
        return DeviceChoice::Software;
    }
    return DeviceChoice::Automatic;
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

const felvaro::gl::DriverInfo& CDirect3D8::Driver() {
    // The probe's result is kept whether or not the driver is usable, so a failed probe is not
    // repeated. The returned reference points into this object and lasts as long as it does.
    if (!m_driver) {
        m_driver = felvaro::gl::ProbeDriver();
    }
    return *m_driver;
}

// Behind a software rasteriser the software device is faster, so the hardware device is offered there
// only when asked for by name.
HRESULT CDirect3D8::HardwareAvailability() {
    // The cheap refusals come first so that Driver() does not start a probe when the user chose
    // "ref", when there is no display, or when the automatic choice sees no sign of graphics
    // hardware.
    if (m_choice == DeviceChoice::Software || !IsDisplayAvailable() ||
        (m_choice == DeviceChoice::Automatic && !felvaro::gl::MayHaveGraphicsHardware())) {
        return D3DERR_NOTAVAILABLE;
    }
    const felvaro::gl::DriverInfo& driver = Driver();
    // A usable software driver is refused under Automatic but accepted under Hardware; an unusable
    // one is refused under both.
    if (!driver.Usable || (driver.Software && m_choice != DeviceChoice::Hardware)) {
        return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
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
    const DeviceTypeEntry* entry = FindDeviceType(*this, checkType, &result);
    // Without a row, the lookup's own code is the answer: D3DDEVTYPE_SW gives D3DERR_NOTAVAILABLE,
    // while a value such as 7 gives D3DERR_INVALIDCALL.
    return entry != nullptr ? entry->CheckType(*this, displayFormat, backBufferFormat, windowed) : result;
}

HRESULT CDirect3D8::CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                      DWORD usage, D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
    if (!IsAdapter(adapter)) {
        return D3DERR_INVALIDCALL;
    }
    HRESULT result = D3D_OK;
    const DeviceTypeEntry* entry = FindDeviceType(*this, deviceType, &result);
    return entry != nullptr ? entry->CheckFormat(*this, adapterFormat, usage, resourceType, checkFormat)
                            : result;
}

// A type that is not available leaves the record untouched.
HRESULT CDirect3D8::GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS8* caps) {
    if (caps == nullptr || !IsAdapter(adapter)) {
        return D3DERR_INVALIDCALL;
    }
    HRESULT result = D3D_OK;
    const DeviceTypeEntry* entry = FindDeviceType(*this, deviceType, &result);
    if (entry != nullptr) {
        entry->FillCaps(*this, adapter, caps);
    }
    return result;
}

HRESULT CDirect3D8::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) {
    // This test stands alone because the out-pointer must be cleared before any other check can
    // fail; later error returns then leave the caller with null.
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *device = nullptr;
    if (!IsAdapter(adapter) || parameters == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    HRESULT result = D3D_OK;
    const DeviceTypeEntry* entry = FindDeviceType(*this, deviceType, &result);
    // With no row CreateHal never runs, so the forced-hardware message has to be given here. No
    // other type is tried: the caller gets the error and must itself ask for D3DDEVTYPE_REF.
    if (entry == nullptr && deviceType == D3DDEVTYPE_HAL) {
        ReportForcedHardwareFailure(*this, result);
    }
    return entry != nullptr ? entry->Create(*this, focusWindow, behaviorFlags, parameters, device) : result;
}
