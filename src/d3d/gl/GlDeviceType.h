// The hardware (OpenGL) device type, as the Direct3D object's table of device types knows it.
#pragma once

#include "d3d/device/DeviceChoice.h"
#include "d3d/device/DeviceType.h"

#include <memory>

namespace felvaro::gl {

// Available on a usable OpenGL driver as the choice allows: a hardware driver by default, any driver when
// the hardware device was asked for by name, never when the software device was. The driver is asked
// once, the first time the type is.
std::unique_ptr<device::DeviceType> MakeGlDeviceType(DeviceChoice choice);

} // namespace felvaro::gl
