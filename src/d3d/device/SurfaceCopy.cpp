/*
 * Works out the rectangles of a copy between two surfaces, checks them and moves the texels row by
 * row. CheckCopyRects has to succeed before CopyTexels, which tests nothing itself. CopyTexels
 * touches only memory, so the destination's owner learns of the change when Surface::Written is
 * called afterwards.
 */
#include "d3d/device/SurfaceCopy.h"

#include "d3d/device/TextureFormat.h"

#include <cstring>

namespace felvaro::device {

namespace {

bool IsInside(const RECT& rect, const RECT& whole) {
    return rect.left >= whole.left && rect.top >= whole.top && rect.right <= whole.right &&
           rect.bottom <= whole.bottom && rect.left < rect.right && rect.top < rect.bottom;
}

} // namespace

UINT CopyRegionCount(const RECT* rects, UINT count) {
    // Null rects mean one region whatever count says. An array with a count of 0 gives no regions,
    // and CheckCopyRects then tests only formats and locks.
    return rects == nullptr ? 1 : count;
}

CopyRegion CopyRegionAt(const Surface& source, const RECT* rects, const POINT* points, UINT index) {
    CopyRegion region;
    region.Source = rects != nullptr ? rects[index] : source.Whole();
    region.Destination = points != nullptr ? points[index] : POINT{region.Source.left, region.Source.top};
    return region;
}

RECT DestinationRect(const CopyRegion& region) {
    // Computed in 64 bits so that a point far outside cannot wrap into the surface.
    const auto right =
        static_cast<long long>(region.Destination.x) + (region.Source.right - region.Source.left);
    const auto bottom =
        static_cast<long long>(region.Destination.y) + (region.Source.bottom - region.Source.top);
    const auto clamp = [](long long value) {
        // A width of 32 at x 0x7FFFFFF0 ends at 0x80000010 and is cut to 0x7FFFFFFF, still past
        // the right edge of any narrower surface, so IsInside refuses it.
        return static_cast<LONG>(value > 0x7FFFFFFF ? 0x7FFFFFFF : value);
    };
    return RECT{region.Destination.x, region.Destination.y, clamp(right), clamp(bottom)};
}

HRESULT CheckCopyRects(const Surface& source, const RECT* rects, UINT count, const Surface& destination,
                       const POINT* points) {
    if (source.Format() != destination.Format() || TexelBytes(source.Format()) == 0 || source.IsLocked() ||
        destination.IsLocked()) {
        return D3DERR_INVALIDCALL;
    }
    const UINT regions = CopyRegionCount(rects, count);
    for (UINT index = 0; index < regions; ++index) {
        const CopyRegion region = CopyRegionAt(source, rects, points, index);
        // The source goes first: DestinationRect subtracts its edges, and the short circuit keeps
        // unchecked ones, whose difference could overflow, away from it.
        if (!IsInside(region.Source, source.Whole()) ||
            !IsInside(DestinationRect(region), destination.Whole())) {
            return D3DERR_INVALIDCALL;
        }
    }
    return D3D_OK;
}

void CopyTexels(const Surface& source, const CopyRegion& region, Surface& destination) {
    // One texel size serves both surfaces because CheckCopyRects demands equal formats. The
    // pitches can still differ, so each side steps by its own.
    const UINT texelBytes = TexelBytes(source.Format());
    const size_t rowBytes = static_cast<size_t>(region.Source.right - region.Source.left) * texelBytes;
    const LONG rows = region.Source.bottom - region.Source.top;
    const BYTE* from = source.Bytes() + static_cast<size_t>(region.Source.top) * source.Pitch() +
                       static_cast<size_t>(region.Source.left) * texelBytes;
    BYTE* to = destination.Bytes() + static_cast<size_t>(region.Destination.y) * destination.Pitch() +
               static_cast<size_t>(region.Destination.x) * texelBytes;
    // Within one surface a copy downwards goes from the last row up, so no row is overwritten unread.
    const bool upwards = &source == &destination && region.Destination.y > region.Source.top;
    for (LONG step = 0; step < rows; ++step) {
        // Moving rows 0 to 2 down to rows 1 to 3 runs 2, 1, 0; starting at 0 would overwrite row 1
        // before it was read. memmove covers overlap within a row.
        const LONG row = upwards ? rows - 1 - step : step;
        std::memmove(to + static_cast<size_t>(row) * destination.Pitch(),
                     from + static_cast<size_t>(row) * source.Pitch(), rowBytes);
    }
}

} // namespace felvaro::device
