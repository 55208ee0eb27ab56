#include "d3d/ref/RasterSnapshot.h"

namespace felvaro::ref {

RasterSnapshot MakeRasterSnapshot(const DeviceSettings& state, const RenderTarget& target) {
    return {device::MakeRasterSnapshot(state, target.Width, target.Height, target.Depth != nullptr)};
}

} // namespace felvaro::ref
