// The device types a program lets its Direct3D objects offer: a program passes its user's choice here
// (felvaro's --device option), before it makes the objects.
#pragma once

#include "d3d/device/DeviceChoice.h"

// Direct3D objects made from now on offer the device types of choice.
void Direct3DSetDeviceChoice(DeviceChoice choice);

// Forgets the choice set, so that the environment's counts again.
void Direct3DResetDeviceChoice();

// The choice in force: the one set last, or else the FELVARO_DEVICE environment variable's ("hal" or
// "ref"), or else Automatic.
DeviceChoice Direct3DGetDeviceChoice();
