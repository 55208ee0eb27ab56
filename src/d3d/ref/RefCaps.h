// What the software device can do: the common pipeline, drawn with a guard band.
#pragma once

#include "d3d/d3d8.h"

namespace felvaro::ref {

void FillRefDeviceCaps(UINT adapter, D3DCAPS8* caps);

} // namespace felvaro::ref
