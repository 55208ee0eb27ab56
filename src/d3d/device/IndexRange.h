// The smallest and largest of a run of 16- or 32-bit indices, which a draw checks against its vertex range.
#pragma once

#include "win32/windef.h"

namespace felvaro::device {

// Smallest > Largest for no indices at all.
struct IndexRange {
    UINT Smallest = 0xFFFFFFFFu;
    UINT Largest = 0;

    bool IsInside(UINT first, UINT count) const;
};

// The range of count indices of indexSize bytes (2 or 4) from indices, which need not be aligned. One pass,
// 32 bytes at a time with AVX2 where the processor has it.
IndexRange ScanIndexRange(const BYTE* indices, UINT indexSize, UINT count);
// The same one index at a time, on any processor.
IndexRange ScanIndexRangeScalar(const BYTE* indices, UINT indexSize, UINT count);

// The range of the indices in both.
IndexRange MergeIndexRanges(const IndexRange& a, const IndexRange& b);

} // namespace felvaro::device
