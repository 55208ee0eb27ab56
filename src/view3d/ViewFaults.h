// The calls of the 3D view that the fault plan in force can make fail or put a test's function in.
#pragma once

#include "d3d/device/DeviceFaults.h"
#include "view3d/Direct3DCreateHook.h"

namespace ViewFaults {

// The view builds on the devices: its points take the slots after theirs.
inline constexpr FaultRange Range = FaultRange::After(DeviceFaults::Range, 1);

// A view's Direct3DCreate8 returns null; a stand-in is called in place of the platform's.
inline constexpr StandInPoint<DIRECT3DCREATE8PROC> Direct3DCreate = Range.StandIn<DIRECT3DCREATE8PROC>(0);

static_assert(Range.HoldsEachOnce({Direct3DCreate}));

} // namespace ViewFaults
