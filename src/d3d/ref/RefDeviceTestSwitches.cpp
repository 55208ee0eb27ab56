/*
 * Hands out one shared record by mutable reference; a reset overwrites it in place, so references
 * stay valid.
 */
#include "d3d/ref/RefDeviceTestSwitches.h"

namespace {

RefDeviceTestSwitches g_refDeviceTestSwitches;

} // namespace

RefDeviceTestSwitches& GetRefDeviceTestSwitches() {
    return g_refDeviceTestSwitches;
}

void ResetRefDeviceTestSwitches() {
    g_refDeviceTestSwitches = RefDeviceTestSwitches{};
}
