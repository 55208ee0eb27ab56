// CopyRects between surfaces: which rectangles a call copies, their checks, and the copy of texels from
// one surface's memory to another's (no conversion, no stretching).
#pragma once

#include "d3d/device/Surface.h"

namespace felvaro::device {

// One rectangle of a copy: the source rectangle, and where its top-left corner lands.
struct CopyRegion {
    RECT Source{};
    POINT Destination{};
};

// The region of rectangle index of a CopyRects call: null rects copy the whole source as one rectangle,
// null points copy each rectangle to the same place.
CopyRegion CopyRegionAt(const Surface& source, const RECT* rects, const POINT* points, UINT index);
// How many regions the call copies.
UINT CopyRegionCount(const RECT* rects, UINT count);

// D3DERR_INVALIDCALL when the surfaces differ in format, have a format without texels in memory (a depth
// format), either is locked, or a region is empty or reaches outside either surface.
HRESULT CheckCopyRects(const Surface& source, const RECT* rects, UINT count, const Surface& destination,
                       const POINT* points);

// The destination rectangle of a region.
RECT DestinationRect(const CopyRegion& region);

// Copies the region's texels between the surfaces' memory; the two may be one surface and the rectangles
// may overlap (rows are copied in the order that reads each before it is written).
void CopyTexels(const Surface& source, const CopyRegion& region, Surface& destination);

} // namespace felvaro::device
