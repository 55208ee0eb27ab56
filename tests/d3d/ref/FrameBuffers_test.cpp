// The frame buffers' memory: which pages are present (held by the system for the process) and when, read
// with mincore. A page made present needs no fault at its first write; one never made present costs no
// memory.
#include "d3d/ref/FrameBuffers.h"

#include "d3d/d3d8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace felvaro::test {
namespace {

using ref::FrameBuffers;

#if defined(__linux__)

struct PageRange {
    uintptr_t First;
    uintptr_t End;
};

// The whole pages of [memory, memory + bytes).
PageRange WholePagesOf(const void* memory, size_t bytes) {
    const auto pageBytes = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (reinterpret_cast<uintptr_t>(memory) + pageBytes - 1) & ~(pageBytes - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(memory) + bytes) & ~(pageBytes - 1);
    return {first, end};
}

size_t WholePages(const void* memory, size_t bytes) {
    const PageRange range = WholePagesOf(memory, bytes);
    return (range.End - range.First) / static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// How many of the whole pages of [memory, memory + bytes) are present.
size_t PresentPages(const void* memory, size_t bytes) {
    const PageRange range = WholePagesOf(memory, bytes);
    std::vector<unsigned char> present(WholePages(memory, bytes));
    if (present.empty() ||
        mincore(reinterpret_cast<void*>(range.First), range.End - range.First, present.data()) != 0) {
        ADD_FAILURE() << "mincore failed";
        return 0;
    }
    size_t count = 0;
    for (unsigned char page : present) {
        count += page & 1;
    }
    return count;
}

constexpr UINT Width = 512;
constexpr UINT Height = 256;
constexpr size_t ColorBytes = size_t{Width} * Height * sizeof(DWORD);
constexpr size_t DepthBytes = size_t{Width} * Height * sizeof(WORD);

TEST(FrameBuffers, DepthPagesArePresentBeforeTheFirstClear) {
    FrameBuffers buffers;
    ASSERT_EQ(buffers.Allocate(Width, Height, true), D3D_OK);
    EXPECT_EQ(PresentPages(buffers.Target().Depth, DepthBytes),
              WholePages(buffers.Target().Depth, DepthBytes));
}

TEST(FrameBuffers, OwnColorTakesNoMemoryUntilAFrameIsDrawnThere) {
    FrameBuffers buffers;
    ASSERT_EQ(buffers.Allocate(Width, Height, true), D3D_OK);
    const DWORD* ownColor = buffers.OwnColor();
    EXPECT_EQ(PresentPages(ownColor, ColorBytes), 0u) << "new buffers";

    std::vector<DWORD> window(size_t{Width} * Height);
    const WINDOWPIXELS lent{window.data(), Width, Height, Width * sizeof(DWORD), 1};
    for (int step = 0; step < 3; ++step) {
        buffers.Follow(&lent);
        ASSERT_EQ(buffers.Target().Color, window.data());
    }
    EXPECT_EQ(PresentPages(ownColor, ColorBytes), 0u) << "while the window lends its memory";

    buffers.Follow(nullptr);
    ASSERT_EQ(buffers.Target().Color, ownColor);
    EXPECT_EQ(PresentPages(ownColor, ColorBytes), WholePages(ownColor, ColorBytes))
        << "drawn in the own memory";
}

#endif

} // namespace
} // namespace felvaro::test
