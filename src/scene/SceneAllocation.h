// Heap blocks of the cube scene, allocated without throwing. The fault plan in force can make any of
// them fail (SceneFaults::Allocation), as a short memory would.
#pragma once

#include "scene/SceneFaults.h"

#include <cstddef>

// count value-initialised elements, or null when memory is short. Free with delete[].
template <class T> T* NewSceneArray(std::size_t count) {
    return NewArrayOrFail<T>(SceneFaults::Allocation, count);
}

// One value-initialised object, or null as above. Free with delete.
template <class T> T* NewSceneObject() {
    return NewOrFail<T>(SceneFaults::Allocation);
}
