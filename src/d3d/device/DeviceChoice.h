// Which device types a user lets a program have: by default the hardware device only on a hardware OpenGL
// driver; "hal" takes any OpenGL driver, software ones too; "ref" only the software device.
#pragma once

#include <cstring>

enum class DeviceChoice { Automatic, Hardware, Software };

// "hal" or "ref" to the choice it names; FALSE (and *choice untouched) for any other text.
inline bool ParseDeviceChoice(const char* name, DeviceChoice* choice) {
    if (name == nullptr) {
        return false;
    }
    if (std::strcmp(name, "hal") == 0) {
        *choice = DeviceChoice::Hardware;
    } else if (std::strcmp(name, "ref") == 0) {
        *choice = DeviceChoice::Software;
    } else {
        return false;
    }
    return true;
}
