// The calls of the cube scene that the fault plan in force can make fail or put a test's function in.
#pragma once

#include "scene/SceneRandom.h"
#include "view3d/ViewFaults.h"

namespace SceneFaults {

// The scene builds on the view: its points take the slots after the view's.
inline constexpr FaultRange Range = FaultRange::After(ViewFaults::Range, 2);

// Each heap block the scene allocates: out of memory.
inline constexpr FaultPoint Allocation = Range.Point(0);
// Only a stand-in: the light's draws of 0..32767.
inline constexpr StandInPoint<SCENERANDOMPROC> Random = Range.StandIn<SCENERANDOMPROC>(1);

static_assert(Range.HoldsEachOnce({Allocation, Random}));

} // namespace SceneFaults
