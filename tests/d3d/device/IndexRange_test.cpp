// The index scan of draws, on both paths: runs of every length around the vector width, at any alignment,
// with the extremes of each index size anywhere in the run.
#include "d3d/device/IndexRange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace felvaro::test {
namespace {

using device::IndexRange;

template <typename Index> std::vector<BYTE> Pack(const std::vector<Index>& indices, size_t misalignment) {
    std::vector<BYTE> bytes(misalignment + indices.size() * sizeof(Index) + 1);
    if (!indices.empty()) {
        std::memcpy(bytes.data() + misalignment, indices.data(), indices.size() * sizeof(Index));
    }
    return bytes;
}

template <typename Index> void ExpectBothPathsFindTheRange(const std::vector<Index>& indices) {
    IndexRange expected;
    if (!indices.empty()) {
        expected.Smallest = *std::min_element(indices.begin(), indices.end());
        expected.Largest = *std::max_element(indices.begin(), indices.end());
    }
    for (size_t misalignment : {0u, 1u, 2u}) {
        const std::vector<BYTE> bytes = Pack(indices, misalignment);
        const UINT count = static_cast<UINT>(indices.size());
        const BYTE* first = bytes.data() + misalignment;
        for (const auto& [name, range] :
             {std::pair{"vector", device::ScanIndexRange(first, sizeof(Index), count)},
              std::pair{"scalar", device::ScanIndexRangeScalar(first, sizeof(Index), count)}}) {
            SCOPED_TRACE(std::string(name) + " path, " + std::to_string(count) + " indices, misaligned by " +
                         std::to_string(misalignment));
            EXPECT_EQ(range.Smallest, expected.Smallest);
            EXPECT_EQ(range.Largest, expected.Largest);
        }
    }
}

// Middling values everywhere, then the extremes (which a signed compare would get wrong) one at a time at
// each place: inside the vector part, in the tail, at either end.
template <typename Index> void CheckEveryLengthAndPlace(Index largestIndex) {
    for (size_t count = 0; count <= 70; ++count) {
        std::vector<Index> indices(count);
        for (size_t position = 0; position < count; ++position) {
            indices[position] = static_cast<Index>(1000 + (position * 7919) % 500);
        }
        ExpectBothPathsFindTheRange(indices);
        for (size_t place = 0; place < count; place += 5) {
            for (Index extreme : {Index{0}, largestIndex}) {
                std::vector<Index> changed = indices;
                changed[place] = extreme;
                changed[count - 1 - place] = extreme == 0 ? largestIndex : Index{0};
                ExpectBothPathsFindTheRange(changed);
            }
        }
    }
}

TEST(IndexRange, ScanFindsSmallestAndLargestOfSixteenBitIndices) {
    CheckEveryLengthAndPlace<WORD>(0xFFFF);
}

TEST(IndexRange, ScanFindsSmallestAndLargestOfThirtyTwoBitIndices) {
    CheckEveryLengthAndPlace<DWORD>(0xFFFFFFFFu);
}

TEST(IndexRange, InsideMeansWithinTheVertexRange) {
    const IndexRange range{4, 9};
    EXPECT_TRUE(range.IsInside(4, 6));
    EXPECT_TRUE(range.IsInside(0, 10));
    EXPECT_FALSE(range.IsInside(5, 100)) << "smallest below the first vertex";
    EXPECT_FALSE(range.IsInside(4, 5)) << "largest beyond the last vertex";
    EXPECT_TRUE((IndexRange{0xFFFFFFFFu, 0xFFFFFFFFu}.IsInside(0xFFFFFFF0u, 0x10)))
        << "no overflow at the top";
    EXPECT_TRUE(IndexRange{}.IsInside(7, 1)) << "no indices are inside any range";
}

} // namespace
} // namespace felvaro::test
