// Vertex formats with texture coordinates: the offset and size of each set, and the vertex size, from the
// count and the per-set size bits.
#include "d3d/device/VertexFormat.h"

#include "d3d/d3d8.h"

#include <gtest/gtest.h>

#include <vector>

namespace felvaro::test {
namespace {

// Checks the layout and the separate size function against the same table, so that the two cannot
// drift apart.
TEST(VertexFormatTest, TextureCoordinateSetsFollowTheColoursWithTheirOwnSizes) {
    struct Case {
        const char* Name;
        DWORD Fvf;
        UINT Size;
        // Bytes from the start of the vertex, one entry for each set present; Floats has the
        // matching number of floats.
        std::vector<int> Offsets;
        std::vector<BYTE> Floats;
    };
    // In MixedSizes the position and two colours take 12 + 4 + 4 = 20 bytes. Set 0 has one float
    // and ends at 24, set 1 has no size bits and so gets two floats, ending at 32, and set 2 has
    // four, ending at 48.
    const Case cases[] = {
        {"NoSets", D3DFVF_XYZ | D3DFVF_DIFFUSE, 16, {}, {}},
        {"OneSetOfTwo", D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32, {24}, {2}},
        {"MixedSizes",
         D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX3 | D3DFVF_TEXCOORDSIZE1(0) |
             D3DFVF_TEXCOORDSIZE4(2),
         20 + 4 + 8 + 16,
         {20, 24, 32},
         {1, 2, 4}},
        {"SizeBitsPastTheCountIgnored",
         D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0) | D3DFVF_TEXCOORDSIZE1(5),
         24,
         {12},
         {3}},
        {"EightSets",
         D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_TEX8 | D3DFVF_TEXCOORDSIZE3(7),
         16 + 7 * 8 + 12,
         {16, 24, 32, 40, 48, 56, 64, 72},
         {2, 2, 2, 2, 2, 2, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        device::VertexLayout layout;
        ASSERT_TRUE(device::DescribeVertexFormat(c.Fvf, &layout));
        EXPECT_EQ(layout.Size, c.Size);
        EXPECT_EQ(device::VertexFormatSize(c.Fvf), c.Size);
        ASSERT_EQ(layout.TexCoordSets, c.Offsets.size());
        // Absent sets are checked too: they must have offset -1 and size 0.
        for (UINT set = 0; set < 8; ++set) {
            EXPECT_EQ(layout.TexCoordOffset[set], set < c.Offsets.size() ? c.Offsets[set] : -1)
                << "set " << set;
            EXPECT_EQ(layout.TexCoordSize[set], set < c.Floats.size() ? c.Floats[set] : 0) << "set " << set;
        }
    }
    device::VertexLayout layout;
    // The set count sits in the bits from 0x100 up, so 0x900 asks for nine sets where eight is the
    // most.
    EXPECT_FALSE(device::DescribeVertexFormat(D3DFVF_XYZ | 0x900, &layout)) << "nine sets";
}

} // namespace
} // namespace felvaro::test
