// The device choice a test makes for the Direct3D objects it creates, taken back when the scope ends, so
// that no test leaves a choice to the next. The test program links the graphics layer (felvaro_d3d).
#pragma once

#include "d3d/Direct3DDeviceChoice.h"

#include <gtest/gtest.h>

namespace felvaro::test {

class DeviceChoiceScope {
public:
    explicit DeviceChoiceScope(DeviceChoice choice) { Direct3DSetDeviceChoice(choice); }
    // "hal" or "ref", as the program's --device option takes them.
    explicit DeviceChoiceScope(const char* name) {
        DeviceChoice choice = DeviceChoice::Automatic;
        EXPECT_TRUE(ParseDeviceChoice(name, &choice)) << name;
        Direct3DSetDeviceChoice(choice);
    }
    ~DeviceChoiceScope() { Direct3DResetDeviceChoice(); }
    DeviceChoiceScope(const DeviceChoiceScope&) = delete;
    DeviceChoiceScope& operator=(const DeviceChoiceScope&) = delete;
};

} // namespace felvaro::test
