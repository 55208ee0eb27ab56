#include "scene/SceneAllocation.h"

namespace {

// Allocations still to go before the one that fails; 0 = no failure planned.
unsigned s_allocationsUntilFailure = 0;

} // namespace

void FailSceneAllocation(unsigned nth) {
    s_allocationsUntilFailure = nth;
}

bool TakeSceneAllocationFailure() {
    if (s_allocationsUntilFailure == 0) {
        return false;
    }
    --s_allocationsUntilFailure;
    return s_allocationsUntilFailure == 0;
}
