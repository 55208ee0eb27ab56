// Heap blocks of the cube scene, allocated without throwing, with a switch that lets tests make a
// chosen allocation fail.
#pragma once

#include <cstddef>
#include <new>

// Makes the scene allocation that comes nth from now fail (1 = the very next one), once; 0 turns the
// switch off. Process-wide; meant for tests, which turn it off again when they are done.
void FailSceneAllocation(unsigned nth);

// Counts one scene allocation against the switch: true when this one is to fail.
bool TakeSceneAllocationFailure();

// count value-initialised elements, or null when memory is short or the switch says so. Free with
// delete[].
template <class T> T* NewSceneArray(std::size_t count) {
    if (TakeSceneAllocationFailure()) {
        return nullptr;
    }
    return new (std::nothrow) T[count]();
}

// One value-initialised object, or null as above. Free with delete.
template <class T> T* NewSceneObject() {
    if (TakeSceneAllocationFailure()) {
        return nullptr;
    }
    return new (std::nothrow) T();
}
