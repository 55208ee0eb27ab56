// The software device driven by a decoded call stream (see device/DeviceCallStream.h): no fault, no read
// or write outside a buffer, no hang, every call answering as its checks say, and Clear touching no pixel
// outside its rectangles.
#include "device/DeviceCallStream.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    felvaro::fuzz::RunDeviceCallStream(D3DDEVTYPE_REF, felvaro::fuzz::DeviceLifetime::NewEachRun, data, size);
    return 0;
}
