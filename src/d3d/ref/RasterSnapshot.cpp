/*
 * Builds a draw's raster snapshot from the device settings and target.
 */
#include "d3d/ref/RasterSnapshot.h"

namespace felvaro::ref {

RasterSnapshot MakeRasterSnapshot(const DeviceSettings& state, const RenderTarget& target) {
    RasterSnapshot snapshot;
    // Assigns only the base part, so Kernel stays Scalar and Stages null until the caller sets
    // them.
    static_cast<device::RasterSnapshot&>(snapshot) =
        device::MakeRasterSnapshot(state, target.Width, target.Height, target.Depth != nullptr);
    return snapshot;
}

} // namespace felvaro::ref
