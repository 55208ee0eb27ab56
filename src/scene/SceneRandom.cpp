#include "scene/SceneRandom.h"
#include "scene/SceneFaults.h"

#include <cstdlib>

namespace {

inline constexpr unsigned long long DrawRange = 32768;

// rand() is uniform over 0..RAND_MAX. When RAND_MAX + 1 is a multiple of 32768, splitting that range
// into 32768 equal slices keeps every draw equally likely and every value from 0 to 32767 reachable.
// That holds for glibc (RAND_MAX = 2^31 - 1 = 65536 * 32768 - 1, so a slice is 65536 wide) and for
// generators whose RAND_MAX is 32767 (a slice of 1, the plain rand()). Dividing keeps the high bits,
// which are the better-mixed ones of an additive generator such as glibc's.
static_assert((RAND_MAX + 1ull) % DrawRange == 0, "RAND_MAX + 1 must be a multiple of 32768");
inline constexpr unsigned long long SliceWidth = (RAND_MAX + 1ull) / DrawRange;

int DrawFromCLibrary() {
    return static_cast<int>(static_cast<unsigned long long>(std::rand()) / SliceWidth);
}

} // namespace

int DrawSceneRandom() {
    if (auto replacement = FaultReplacement(SceneFaults::Random)) {
        return replacement();
    }
    return DrawFromCLibrary();
}
