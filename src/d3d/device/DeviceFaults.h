// The calls of the graphics devices that the fault plan in force can make fail. What a failure does,
// and what its result means, is said at each.
#pragma once

#include "win32/WindowSystemFaults.h"

// Whether the machine has a graphics device node (see felvaro::gl::MayHaveGraphicsHardware).
typedef bool (*GRAPHICSDEVICENODEPROC)();

namespace DeviceFaults {

// The devices build on the window system: their points take the slots after its.
inline constexpr FaultRange Range = FaultRange::After(WindowSystemFaults::Range, 8);

// The devices treat D3DFMT_D16 depth as unsupported.
inline constexpr FaultPoint DepthFormatD16 = Range.Point(0);
// IDirect3DDevice8::Reset fails with the result and leaves the device lost.
inline constexpr FaultPoint Reset = Range.Point(1);
// Present fails with the result (D3DERR_DEVICELOST also loses the device).
inline constexpr FaultPoint Present = Range.Point(2);
// Lock of a vertex or index buffer fails with the result.
inline constexpr FaultPoint BufferLock = Range.Point(3);
// CreateVertexBuffer fails with the result.
inline constexpr FaultPoint CreateVertexBuffer = Range.Point(4);
// CreateIndexBuffer fails with the result.
inline constexpr FaultPoint CreateIndexBuffer = Range.Point(5);
// Each heap block a device allocates for itself, its buffers and frames: out of memory.
inline constexpr FaultPoint Allocation = Range.Point(6);
// Only a stand-in: the OpenGL device type's look for a graphics device node, answered in place of the
// machine's (so that a machine without one can run the branch of one with a software driver).
inline constexpr StandInPoint<GRAPHICSDEVICENODEPROC> GraphicsDeviceNode =
    Range.StandIn<GRAPHICSDEVICENODEPROC>(7);

static_assert(Range.HoldsEachOnce({DepthFormatD16, Reset, Present, BufferLock, CreateVertexBuffer,
                                   CreateIndexBuffer, Allocation, GraphicsDeviceNode}));

} // namespace DeviceFaults
