// The OpenGL device beside the software device: the same call stream (see device/DeviceCallStream.h) made
// on each, both checked as the software device's fuzzer checks it, and then compared: every call answers
// with the same code on both, and every frame that only Clear drew is the same pixel for pixel. Frames
// with draws are not compared: the two rasterisers agree only within a tolerance, on well-formed scenes.
// Both devices are kept for the process and reset at the start of each run.
#include "device/DeviceCallStream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what, size_t at) {
    std::fprintf(stderr, "gl_device_fuzzer: %s (at %zu)\n", what, at);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    // The OpenGL device counts as hardware only on a hardware driver; here it is wanted on any driver.
    setenv("FELVARO_DEVICE", "hal", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace felvaro::fuzz;
    const StreamOutcome software =
        RunDeviceCallStream(D3DDEVTYPE_REF, DeviceLifetime::ResetEachRun, data, size);
    const StreamOutcome hardware =
        RunDeviceCallStream(D3DDEVTYPE_HAL, DeviceLifetime::ResetEachRun, data, size);
    if (!hardware.created) {
        // Legitimate where no OpenGL context can be had; the software device was still checked.
        static bool told = false;
        if (!told) {
            std::fprintf(stderr, "gl_device_fuzzer: no OpenGL device here; only the software device runs\n");
            told = true;
        }
        return 0;
    }
    if (software.results.size() != hardware.results.size() ||
        software.frames.size() != hardware.frames.size()) {
        Fail("the two devices ran different call streams", 0);
    }
    for (size_t at = 0; at < software.results.size(); ++at) {
        if (software.results[at] != hardware.results[at]) {
            std::fprintf(stderr, "software 0x%08lX, OpenGL 0x%08lX\n",
                         static_cast<unsigned long>(software.results[at]),
                         static_cast<unsigned long>(hardware.results[at]));
            Fail("a call answered differently on the two devices", at);
        }
    }
    for (size_t at = 0; at < software.frames.size(); ++at) {
        const PresentedFrame& a = software.frames[at];
        const PresentedFrame& b = hardware.frames[at];
        // A back buffer of another size than the window's is presented scaled by the OpenGL device.
        if (!a.clearedOnly || !b.clearedOnly || a.frame.widthPx != b.frame.widthPx ||
            a.frame.heightPx != b.frame.heightPx) {
            continue;
        }
        for (size_t pixel = 0; pixel < a.frame.pixels.size(); ++pixel) {
            if ((a.frame.pixels[pixel] & 0xFFFFFF) != (b.frame.pixels[pixel] & 0xFFFFFF)) {
                std::fprintf(stderr, "pixel %zu: software 0x%06lX, OpenGL 0x%06lX\n", pixel,
                             static_cast<unsigned long>(a.frame.pixels[pixel] & 0xFFFFFF),
                             static_cast<unsigned long>(b.frame.pixels[pixel] & 0xFFFFFF));
                Fail("a frame drawn only by Clear differs between the devices", at);
            }
        }
    }
    return 0;
}
