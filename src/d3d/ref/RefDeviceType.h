// The software device type, as the Direct3D object's table of device types knows it.
#pragma once

#include "d3d/device/DeviceType.h"

#include <memory>

namespace felvaro::ref {

// Always available: the software device needs nothing of the machine but a window.
std::unique_ptr<device::DeviceType> MakeRefDeviceType();

} // namespace felvaro::ref
