// Heap blocks of the cube scene, allocated without throwing. The fault plan in force can make any of
// them fail (FaultPoint::SceneAllocation), as a short memory would.
#pragma once

#include "faults/FaultPlan.h"

#include <cstddef>

// count value-initialised elements, or null when memory is short. Free with delete[].
template <class T> T* NewSceneArray(std::size_t count) {
    return NewArrayOrFail<T>(FaultPoint::SceneAllocation, count);
}

// One value-initialised object, or null as above. Free with delete.
template <class T> T* NewSceneObject() {
    return NewOrFail<T>(FaultPoint::SceneAllocation);
}
