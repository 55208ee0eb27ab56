// A byte stream decoded into a sequence of device calls (render states, lights, materials, matrices with
// NaN, infinities and denormals, viewports, vertex and index data, draws, Clear rectangles, Reset,
// Present), made on a device of either type through the graphics API alone. A shadow of the device's
// state says how each call must answer; a call that answers otherwise, or a Clear that changes a pixel
// outside its rectangles, aborts the run with the call's description.
#pragma once

#include "d3d/d3d8.h"
#include "win32/headless/HeadlessHost.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace felvaro::fuzz {

struct PresentedFrame {
    HeadlessHost::Frame frame;
    bool clearedOnly = false; // a Clear filled the whole back buffer, and nothing has drawn since
};

// What a run did, for comparing two devices given the same stream.
struct StreamOutcome {
    bool created = false;
    std::vector<HRESULT> results;       // every call's result code, in order
    std::vector<PresentedFrame> frames; // every frame presented, in order
};

// The headless host with one window and the Direct3D object, made once per process.
struct DeviceHarness {
    HeadlessHost* host = nullptr;
    HWND window = nullptr;
    IDirect3D8* direct3D = nullptr;
    IDirect3DDevice8* kept[2] = {}; // the software and the OpenGL device kept between runs
};
DeviceHarness& GetDeviceHarness();

enum class DeviceLifetime {
    NewEachRun,   // a device made for the run and released at its end
    ResetEachRun, // one device of the type kept for the process, reset at the start of each run (the
                  // OpenGL device takes far longer to make than a run takes)
};

// Decodes the stream and makes its calls on a device of the type.
StreamOutcome RunDeviceCallStream(D3DDEVTYPE type, DeviceLifetime lifetime, const uint8_t* data, size_t size);

} // namespace felvaro::fuzz
