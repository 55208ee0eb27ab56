// Both devices through their interfaces: reference counts, scenes, clears, drawing from buffers, invalid
// calls, device loss and reset. Pixels are read from the frames presented into the window.
#include "d3d/d3d8.h"

#include "DeviceFixture.h"
#include "d3d/device/DeviceFaults.h"
#include "d3d/ref/RefDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace felvaro::test {
namespace {

// Tests compare whole 32-bit pixels with these values, so the alpha byte counts as well and is
// 0xFF in each. Grey mostly serves as the cleared background: it differs from the drawn colours
// and also from the 0 that Pixel gives when there is no frame or the position lies outside it.
constexpr D3DCOLOR Red = 0xFFFF0000u;
constexpr D3DCOLOR Green = 0xFF00FF00u;
constexpr D3DCOLOR Blue = 0xFF0000FFu;
constexpr D3DCOLOR Grey = 0xFF545454u;

// Two triangles, clockwise on screen, covering the whole window at depth z.
std::vector<ColoredVertex> FullQuad(float z, D3DCOLOR color) {
    // The corners at 1.5 lie outside the visible [-1, 1], so the outer edges fall at -4 and 20 in
    // a 16-pixel window and cut no visible pixel. The shared diagonal runs along x + y = 16.
    // Vertices 0 to 2 make the top-left half and 3 to 5 the bottom-right half; tests that recolour
    // or draw one half rely on that order.
    return {{-1.5f, -1.5f, z, color}, {-1.5f, 1.5f, z, color}, {1.5f, 1.5f, z, color},
            {-1.5f, -1.5f, z, color}, {1.5f, 1.5f, z, color},  {1.5f, -1.5f, z, color}};
}

using DeviceTest = EachDeviceFixture;

// Each DeviceTest runs once per device, with the device in its name, such as
// Devices/DeviceTest.LockChecksItsRange/Software. EachDeviceFixture hands the parameter to the
// fixture through DeviceType, so the device already exists when a test body starts.
INSTANTIATE_TEST_SUITE_P(Devices, DeviceTest, ::testing::Values(D3DDEVTYPE_REF, D3DDEVTYPE_HAL),
                         [](const auto& info) { return std::string(DeviceTypeName(info.param)); });

// AddRef and Release answer the new count, so the test reads a count by taking a reference and
// giving it back. The fixture holds one reference on the Direct3D object and the device a second,
// which is why one more makes 3.
TEST_P(DeviceTest, ReferencesFollowThePlatform) {
    // The device holds the Direct3D object; a buffer holds the device.
    EXPECT_EQ(m_direct3D->AddRef(), 3u);
    // The probing reference goes back at once; the counts expected further down, and the release
    // in TearDown, rely on it.
    m_direct3D->Release();
    IDirect3DVertexBuffer8* buffer = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(192, 0, LitFvf, D3DPOOL_MANAGED, &buffer), D3D_OK);
    // One reference is the fixture's, one is the buffer's and the third is this probe.
    EXPECT_EQ(m_device->AddRef(), 3u);
    m_device->Release();
    IDirect3DDevice8* owner = nullptr;
    ASSERT_EQ(buffer->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, m_device);
    // GetDevice gave out a counted reference, which raised the count from 2 to 3. Dropping it
    // leaves the fixture's and the buffer's.
    EXPECT_EQ(owner->Release(), 2u);
    IDirect3D8* direct3D = nullptr;
    ASSERT_EQ(m_device->GetDirect3D(&direct3D), D3D_OK);
    EXPECT_EQ(direct3D, m_direct3D);
    // GetDirect3D counts in the same way: after this release the fixture's and the device's
    // references are left.
    EXPECT_EQ(direct3D->Release(), 2u);
    // The buffer must go before the device here: while it lives it holds a device reference, and
    // the next Release would answer 1 instead of 0.
    EXPECT_EQ(buffer->Release(), 0u);
    EXPECT_EQ(m_device->Release(), 0u) << "the last release frees the device";
    // TearDown releases a device that is not null, so the pointer to the freed device has to be
    // cleared.
    m_device = nullptr;
    // The count was 2 with the device alive. With its reference gone the fixture's alone remains,
    // and the probe makes 2 again.
    EXPECT_EQ(m_direct3D->AddRef(), 2u) << "and with it the device's reference on the Direct3D object";
    m_direct3D->Release();
}

TEST_P(DeviceTest, DeviceOutlivesItsLastReferenceOnlyThroughItsBuffers) {
    IDirect3DIndexBuffer8* indices = nullptr;
    ASSERT_EQ(m_device->CreateIndexBuffer(72, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices), D3D_OK);
    // This drops the fixture's reference. The 1 that is left belongs to the index buffer, so the
    // device is still there although the test has no pointer to it any more.
    EXPECT_EQ(m_device->Release(), 1u);
    m_device = nullptr;
    D3DINDEXBUFFER_DESC desc{};
    // The buffer must go on answering while it is the last holder of its device.
    ASSERT_EQ(indices->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, 72u);
    EXPECT_EQ(desc.Format, D3DFMT_INDEX16);
    // The buffer's last reference goes, and with it the reference it held on the device, so
    // nothing is left for TearDown but the Direct3D object.
    EXPECT_EQ(indices->Release(), 0u);
}

TEST_P(DeviceTest, ClearFillsTheViewportOrTheGivenRectanglesInside) {
    ASSERT_EQ(ClearAll(Grey), D3D_OK);
    // The corners are left, top, right and bottom, with right and bottom exclusive. The first
    // rectangle covers columns 2 to 4 and rows 3 to 5, nine pixels. The second runs on to 40, but
    // the target ends at 16, so columns and rows 14 and 15 are what it can fill.
    const D3DRECT rects[2] = {{2, 3, 5, 6}, {14, 14, 40, 40}};
    ASSERT_EQ(m_device->Clear(2, rects, D3DCLEAR_TARGET, Red, 1.0f, 0), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    for (int y = 0; y < WindowSize; ++y) {
        for (int x = 0; x < WindowSize; ++x) {
            const bool inFirst = x >= 2 && x < 5 && y >= 3 && y < 6;
            const bool inSecond = x >= 14 && y >= 14;
            // Checking the grey pixels as well as the red ones shows a rectangle that is one pixel
            // too large, not just one too small.
            EXPECT_EQ(Pixel(x, y), inFirst || inSecond ? Red : Grey) << x << "," << y;
        }
    }
}

TEST_P(DeviceTest, ClearedDepthDecidesWhatDrawsNext) {
    UseScreenSpaceColors();
    BindVertices(FullQuad(0.5f, Green), ColoredFvf);
    // The quad lies at 0.5 and the default comparison is less-or-equal, so against a cleared depth
    // of 0.4 it fails everywhere. With 0.6 below, the same quad passes.
    ASSERT_EQ(ClearAll(Grey, 0.4f), D3D_OK);
    ASSERT_EQ(DrawList(0, 2), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    EXPECT_EQ(Pixel(8, 8), Grey) << "behind the cleared depth";
    // The second clear resets the depth as well as the colour. Without it the 0.4 would still be
    // there and the green quad would stay hidden.
    ASSERT_EQ(ClearAll(Grey, 0.6f), D3D_OK);
    ASSERT_EQ(DrawList(0, 2), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    EXPECT_EQ(Pixel(8, 8), Green);
}

// A whole clear after draws leaves nothing of them, in colour or in depth, however little or much the
// draws covered, also after a clear of part of the target and with a new clear colour.
TEST_P(DeviceTest, WholeClearsLeaveNothingOfEarlierDraws) {
    UseScreenSpaceColors();
    std::vector<ColoredVertex> vertices = {
        {-0.9f, 0.1f, 0.2f, Red},   {-0.9f, 0.9f, 0.2f, Red}, {-0.1f, 0.9f, 0.2f, Red}, // near, top left
        {0.1f, -0.9f, 0.2f, Red},   {0.1f, -0.1f, 0.2f, Red}, {0.9f, -0.1f, 0.2f, Red}, // near, bottom right
        {-0.5f, -0.5f, -0.5f, Red}, {-0.5f, 0.5f, 0.5f, Red}, {0.5f, 0.5f, 1.5f, Red},  // across near and far
    };
    // The list now has single triangles at vertices 0, 3 and 6, and the quad will start at 9. At
    // 0.8 the quad is in front of a cleared depth of 1 but behind the triangles at 0.2, so depth
    // left over from one of them would show as pixels that do not turn green.
    const std::vector<ColoredVertex> farQuad = FullQuad(0.8f, Green);
    vertices.insert(vertices.end(), farQuad.begin(), farQuad.end());
    BindVertices(vertices, ColoredFvf);
    const auto expectEverywhere = [&](DWORD color, const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(Present(), D3D_OK);
        // Wrong pixels are counted and reported once, since a failed clear could otherwise print
        // up to 256 messages.
        int wrong = 0;
        for (int y = 0; y < WindowSize; ++y) {
            for (int x = 0; x < WindowSize; ++x) {
                wrong += Pixel(x, y) != color ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << "pixels of another colour; (4, 4) is " << std::hex << Pixel(4, 4);
    };
    // The second and third clear repeat the colour of the one before, each after a draw in another
    // corner. What the first triangle left must be gone as well as what the second one did.
    ASSERT_EQ(ClearAll(Grey), D3D_OK);
    ASSERT_EQ(DrawList(0, 1), D3D_OK);
    ASSERT_EQ(ClearAll(Grey), D3D_OK);
    ASSERT_EQ(DrawList(3, 1), D3D_OK);
    ASSERT_EQ(ClearAll(Grey), D3D_OK);
    expectEverywhere(Grey, "after two frames of near triangles");
    // There is no clear before this draw. The quad is tested against the depth that the last clear
    // left, which is how leftovers in depth become visible.
    ASSERT_EQ(DrawList(9, 2), D3D_OK);
    expectEverywhere(Green, "a far quad over the cleared depth");

    const D3DRECT part = {2, 2, 9, 9};
    // These red pixels come from a clear and not from a draw, so a device that looks back at draws
    // alone to decide what the next whole clear rewrites would miss them.
    ASSERT_EQ(m_device->Clear(1, &part, D3DCLEAR_TARGET, Red, 1.0f, 0), D3D_OK);
    ASSERT_EQ(ClearAll(Grey), D3D_OK);
    expectEverywhere(Grey, "after a part cleared to another colour");
    // The corners lie at depths -0.5, 0.5 and 1.5, so the triangle is cut by the near plane at 0
    // and the far plane at 1.
    ASSERT_EQ(DrawList(6, 1), D3D_OK);
    ASSERT_EQ(ClearAll(Grey), D3D_OK);
    expectEverywhere(Grey, "after a triangle that needed clipping");
    ASSERT_EQ(DrawList(0, 1), D3D_OK);
    // With another colour the pixels that no draw touched have to change as well, so rewriting
    // just the drawn area is not enough here.
    ASSERT_EQ(ClearAll(Blue), D3D_OK);
    expectEverywhere(Blue, "with a new colour");
}

TEST_P(DeviceTest, ColourAndDepthClearWithoutDepthBufferStillClearsTheColour) {
    // The fixture's device goes first, and CreateDevice then stores the new one in m_device, where
    // the helpers use it and TearDown releases it.
    m_device->Release();
    // FALSE asks for no automatic depth buffer and leaves its format unknown.
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(m_window, FALSE);
    ASSERT_EQ(m_direct3D->CreateDevice(0, D3DDEVTYPE_REF, m_window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                       &parameters, &m_device),
              D3D_OK);
    // ClearAll asks for colour and depth together. The missing depth buffer must neither fail the
    // call nor stop the colour from being cleared.
    EXPECT_EQ(ClearAll(Blue), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    EXPECT_EQ(Pixel(3, 3), Blue);
}

TEST_P(DeviceTest, DrawsVertexColoursWithTheDefaultCulling) {
    UseScreenSpaceColors();
    // A clockwise triangle on the left half, and the same one wound counter-clockwise on the right half.
    BindVertices(std::vector<ColoredVertex>{{-1, -1, 0.5f, Red},
                                            {-1, 1, 0.5f, Red},
                                            {0, 1, 0.5f, Red},
                                            {0, -1, 0.5f, Green},
                                            {1, 1, 0.5f, Green},
                                            {0, 1, 0.5f, Green}},
                 ColoredFvf);
    ASSERT_EQ(ClearAll(Grey), D3D_OK);
    ASSERT_EQ(DrawList(0, 2), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    // The left triangle has its corners at pixels (0, 16), (0, 0) and (8, 0), the right one at (8,
    // 16), (16, 0) and (8, 0). The two sampled pixels lie well inside them.
    EXPECT_EQ(Pixel(1, 2), Red);
    EXPECT_EQ(Pixel(10, 2), Grey) << "counter-clockwise triangles are culled by default";
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    // Nothing is cleared in between: the red triangle passes again at equal depth, and the green
    // one still meets the cleared depth of 1 because it was culled before.
    ASSERT_EQ(DrawList(0, 2), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    EXPECT_EQ(Pixel(10, 2), Green);
}

TEST_P(DeviceTest, IndexedDrawUsesTheBaseVertexIndex) {
    UseScreenSpaceColors();
    std::vector<ColoredVertex> vertices = FullQuad(0.5f, Red);
    const std::vector<ColoredVertex> green = FullQuad(0.5f, Green);
    vertices.insert(vertices.end(), green.begin(), green.end()); // green quad at vertices 6..11
    BindVertices(vertices, ColoredFvf);
    // The base vertex index 6 is added to each index after it is read, so index 0 fetches vertex 6
    // and index 5 vertex 11. Ignoring it would draw the red quad.
    ASSERT_NE(BindIndices({0, 1, 2, 3, 4, 5}, 6), nullptr);
    ASSERT_EQ(ClearAll(Grey), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    // The lowest index 0 and the vertex count 6 describe the indices before the base is added.
    // Adding the base to them here would describe 6 to 11, which the indices 0 to 5 do not lie in.
    EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 6, 0, 2), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    EXPECT_EQ(Pixel(8, 8), Green);
}

// The draw checks the indices it reads, as they are after the last lock, and no others: an index outside
// the vertex range elsewhere in the buffer does not matter, a lock of part of the buffer can bring one in
// or take it out again.
TEST_P(DeviceTest, IndexCheckSeesEveryLockAndOnlyTheDrawnIndices) {
    UseScreenSpaceColors();
    BindVertices(FullQuad(0.5f, Red), ColoredFvf);
    // The stream has vertices 0 to 5, and the 9 at position 6 is the one index that no vertex
    // belongs to.
    IDirect3DIndexBuffer8* buffer = BindIndices({0, 1, 2, 3, 4, 5, 9}, 0);
    ASSERT_NE(buffer, nullptr);
    const auto overwrite = [&](UINT position, WORD index) {
        BYTE* data = nullptr;
        // The lock covers just the two bytes of one index, so the device learns of a change to
        // that part of the buffer and no more.
        ASSERT_EQ(buffer->Lock(position * sizeof(WORD), sizeof(WORD), &data, 0), D3D_OK);
        std::memcpy(data, &index, sizeof index);
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
    };
    const auto draw = [&](UINT startIndex, UINT triangles = 2) {
        // The allowed indices are 0 to 5. Two triangles read six positions from startIndex on:
        // draw(0) reads positions 0 to 5, and draw(1) reads 1 to 6 and so meets the 9.
        return m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 6, startIndex, triangles);
    };
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    EXPECT_EQ(draw(0), D3D_OK) << "index 9 lies outside the drawn indices";
    EXPECT_EQ(draw(1), D3DERR_INVALIDCALL) << "index 9 is drawn";
    // This writes the value that is there already. A device that took a lock as a sign that the
    // buffer is in order again would now let the 9 through.
    overwrite(0, 0);
    EXPECT_EQ(draw(1), D3DERR_INVALIDCALL) << "a lock elsewhere leaves index 9 in";
    // Position 6 changes from 9 to 5, so positions 1 to 6 are within range.
    overwrite(6, 5);
    EXPECT_EQ(draw(1), D3D_OK) << "the lock took index 9 out";
    // Index 6 is one past the highest allowed index, 5, and position 2 is among those that draw(0)
    // reads.
    overwrite(2, 6);
    EXPECT_EQ(draw(0), D3DERR_INVALIDCALL) << "the lock brought index 6 in";
    // One triangle from position 3 reads positions 3 to 5 and passes by the bad index at position
    // 2.
    EXPECT_EQ(draw(3, 1), D3D_OK);
    // Position 2 gets its first value back, so the same draw that was just refused must work
    // again.
    overwrite(2, 2);
    EXPECT_EQ(draw(0), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
}

TEST_P(DeviceTest, StripsAndFansCoverTheSameQuad) {
    // Default culling stays on. The strip's second triangle, vertices 1, 2 and 3, is
    // counter-clockwise as listed, so a device that does not turn the winding of every second
    // strip triangle would lose half of the quad. The fan's triangles, 0 1 2 and 0 2 3, are both
    // clockwise as they stand.
    UseScreenSpaceColors();
    // A strip (bottom-left, top-left, bottom-right, top-right) and a fan around the bottom-left corner,
    // both clockwise on screen.
    const std::vector<ColoredVertex> strip = {{-1.5f, -1.5f, 0.5f, Red},
                                              {-1.5f, 1.5f, 0.5f, Red},
                                              {1.5f, -1.5f, 0.5f, Red},
                                              {1.5f, 1.5f, 0.5f, Red}};
    const std::vector<ColoredVertex> fan = {{-1.5f, -1.5f, 0.5f, Green},
                                            {-1.5f, 1.5f, 0.5f, Green},
                                            {1.5f, 1.5f, 0.5f, Green},
                                            {1.5f, -1.5f, 0.5f, Green}};
    for (const auto& [type, vertices] :
         {std::pair{D3DPT_TRIANGLESTRIP, strip}, std::pair{D3DPT_TRIANGLEFAN, fan}}) {
        SCOPED_TRACE(type);
        BindVertices(vertices, ColoredFvf);
        // The clear removes the strip's picture before the fan is drawn, so pixels that the fan
        // leaves out show as grey and do not pass for drawn.
        ASSERT_EQ(ClearAll(Grey), D3D_OK);
        ASSERT_EQ(m_device->BeginScene(), D3D_OK);
        EXPECT_EQ(m_device->DrawPrimitive(type, 0, 2), D3D_OK);
        ASSERT_EQ(m_device->EndScene(), D3D_OK);
        ASSERT_EQ(Present(), D3D_OK);
        for (int y = 0; y < WindowSize; ++y) {
            for (int x = 0; x < WindowSize; ++x) {
                ASSERT_EQ(Pixel(x, y), vertices[0].Color) << x << "," << y;
            }
        }
    }
}

// A buffer written again after it was drawn is drawn with its new contents, however it was written: the
// whole of it, part of it, in nested locks, in two locks with no draw between them, between two draws of
// one scene, frame after frame (an animation); its indices too. The quad's first triangle covers the
// window's top-left half (x + y < 16), its second the bottom-right half.
TEST_P(DeviceTest, BufferWrittenAfterADrawIsDrawnWithItsNewContents) {
    UseScreenSpaceColors();
    constexpr UINT VertexBytes = sizeof(ColoredVertex);
    IDirect3DVertexBuffer8* buffer = BindVertices(FullQuad(0.5f, Red), ColoredFvf);
    // Vertex colours of [first, first + count) become color, through one lock of just those vertices.
    const auto recolor = [&](UINT first, UINT count, D3DCOLOR color) {
        BYTE* data = nullptr;
        ASSERT_EQ(buffer->Lock(first * VertexBytes, count * VertexBytes, &data, 0), D3D_OK);
        for (UINT index = 0; index < count; ++index) {
            // Lock answered a pointer to vertex first, not to the start of the buffer, so the loop
            // counts from 0.
            reinterpret_cast<ColoredVertex*>(data)[index].Color = color;
        }
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
    };
    const auto expectHalves = [&](D3DCOLOR topLeft, D3DCOLOR bottomRight, const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(Present(), D3D_OK);
        // Two pixels are taken from each half, one far from the diagonal x + y = 16 and one near
        // it: sums 2 and 14 for the top left, 28 and 18 for the bottom right.
        EXPECT_EQ(Pixel(1, 1), topLeft);
        EXPECT_EQ(Pixel(12, 2), topLeft);
        EXPECT_EQ(Pixel(14, 14), bottomRight);
        EXPECT_EQ(Pixel(4, 14), bottomRight);
    };
    const auto drawFrame = [&] {
        // The clear resets the depth, so a frame depends on this draw alone. A half that was not
        // drawn would show grey.
        ASSERT_EQ(ClearAll(Grey), D3D_OK);
        ASSERT_EQ(DrawList(0, 2), D3D_OK);
    };
    drawFrame();
    expectHalves(Red, Red, "first draw");
    recolor(0, 6, Green);
    drawFrame();
    expectHalves(Green, Green, "the whole buffer written");
    // From here on the halves differ, which also shows a device that takes over the wrong part of
    // the buffer.
    recolor(3, 3, Blue);
    drawFrame();
    expectHalves(Green, Blue, "the second triangle written");
    recolor(0, 1, Red); // two locks before the next draw, of ranges apart
    recolor(5, 1, Red);
    // With the next line this completes the six vertices: 0, 5, 1 to 2, and 3 to 4. The expected
    // red everywhere needs the device to notice all four ranges, not just the last one or the
    // first.
    recolor(1, 2, Red);
    recolor(3, 2, Red);
    drawFrame();
    expectHalves(Red, Red, "four locks, no draw between them");
    {
        BYTE* outer = nullptr;
        BYTE* inner = nullptr;
        ASSERT_EQ(buffer->Lock(0, 3 * VertexBytes, &outer, 0), D3D_OK);
        // The second lock is taken while the first is open, and both pointers have to stay valid
        // at once. Two locks need two unlocks before the buffer may be drawn.
        ASSERT_EQ(buffer->Lock(3 * VertexBytes, 3 * VertexBytes, &inner, 0), D3D_OK);
        for (UINT index = 0; index < 3; ++index) {
            // The writes alternate between the two ranges while both locks are open, so the
            // contents are complete only after both unlocks.
            reinterpret_cast<ColoredVertex*>(outer)[index].Color = Blue;
            reinterpret_cast<ColoredVertex*>(inner)[index].Color = Green;
        }
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
    }
    drawFrame();
    expectHalves(Blue, Green, "nested locks");

    // One scene: the first triangle drawn, the buffer written, the second drawn.
    ASSERT_EQ(ClearAll(Grey), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    // The write falls between two draws of one frame, with no clear and no Present in between. The
    // top-left half must keep the blue it was drawn with, and the second draw must take the new
    // red.
    recolor(0, 6, Red);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    // Starting at vertex 3 draws the bottom-right half alone.
    ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 3, 1), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    expectHalves(Blue, Red, "written between two draws");

    // Each frame has a colour of its own, so a frame drawn with the vertices of the one before
    // would show.
    const D3DCOLOR frames[] = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u};
    for (D3DCOLOR color : frames) {
        recolor(0, 6, color);
        drawFrame();
        expectHalves(color, color, "an animation");
    }

    // The indices: the same two triangles, then the first one twice.
    IDirect3DIndexBuffer8* indices = BindIndices({0, 1, 2, 3, 4, 5}, 0);
    ASSERT_NE(indices, nullptr);
    // Two colours again, so that the picture tells which triangle an index list draws.
    recolor(0, 3, Red);
    recolor(3, 3, Green);
    const auto drawIndexed = [&] {
        ASSERT_EQ(ClearAll(Grey), D3D_OK);
        ASSERT_EQ(m_device->BeginScene(), D3D_OK);
        EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 6, 0, 2), D3D_OK);
        ASSERT_EQ(m_device->EndScene(), D3D_OK);
    };
    drawIndexed();
    expectHalves(Red, Green, "indexed");
    BYTE* data = nullptr;
    // Positions 3 to 5, bytes 6 to 11, belong to the second triangle. Once they repeat 0, 1, 2 the
    // first triangle is drawn twice and nothing covers the bottom-right half, which stays grey.
    ASSERT_EQ(indices->Lock(3 * sizeof(WORD), 3 * sizeof(WORD), &data, 0), D3D_OK);
    const WORD firstTriangle[] = {0, 1, 2};
    std::memcpy(data, firstTriangle, sizeof(firstTriangle));
    ASSERT_EQ(indices->Unlock(), D3D_OK);
    drawIndexed();
    expectHalves(Red, Grey, "the second triangle's indices written");
}

// Vertices of both colours in formats that put other fields before and after them. Each vertex is
// written here field by field in the platform's order (position, normal, point size, diffuse, specular,
// texture coordinates), and the picture's colour follows from the two colours by the pipeline's rules,
// so that a device reading a colour from the wrong place shows even where both devices agree.
TEST_P(DeviceTest, BothVertexColoursAreReadFromTheirPlaceInEveryFormat) {
    // The two colours differ in each of the three channels, so a swap of the colours or a read
    // from the wrong offset changes the picture. Their sum is 0x50, 0x50, 0x60 in red, green and
    // blue.
    constexpr D3DCOLOR Diffuse = 0xFF402010u;
    constexpr D3DCOLOR Specular = 0xFF103050u;
    const auto channelSum = [](D3DCOLOR a, D3DCOLOR b) {
        D3DCOLOR sum = 0xFF000000u;
        for (int shift : {0, 8, 16}) {
            // Specular is added to the diffuse colour channel by channel and stops at 0xFF,
            // without a carry into the next channel. For red that is 0x40 + 0x10 = 0x50.
            const DWORD channel = std::min<DWORD>(((a >> shift) & 0xFF) + ((b >> shift) & 0xFF), 0xFF);
            sum |= channel << shift;
        }
        return sum;
    };
    struct Format {
        const char* Name;
        DWORD Fvf;
    };
    const Format formats[] = {
        {"colours only", D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR},
        {"after a normal", D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR},
        {"after a normal and a point size",
         D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR},
        {"before two texture coordinate sets",
         D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | (2u << D3DFVF_TEXCOUNT_SHIFT)},
    };
    // One way to turn the two vertex colours into a pixel: the render states, the first texture
    // stage's argument and the colour that must come out.
    struct Mode {
        const char* Name;
        bool Lighting;
        BOOL SpecularEnable;
        DWORD StageArgument;
        D3DCOLOR Expected;
    };
    const Mode modes[] = {
        {"diffuse", false, FALSE, D3DTA_DIFFUSE, Diffuse},
        {"diffuse with specular added", false, TRUE, D3DTA_DIFFUSE, channelSum(Diffuse, Specular)},
        {"specular as the stage's argument", false, FALSE, D3DTA_SPECULAR, Specular},
        // White ambient light on an ambient material taken from the specular colour, no light: the
        // lit diffuse colour is the vertex's specular colour, the lit specular black.
        {"specular as the lit ambient material", true, TRUE, D3DTA_DIFFUSE, Specular},
    };
    const float corners[6][2] = {{-1.5f, -1.5f}, {-1.5f, 1.5f}, {1.5f, 1.5f},
                                 {-1.5f, -1.5f}, {1.5f, 1.5f},  {1.5f, -1.5f}};
    // The quad three times over, 18 vertices: enough for a device that processes vertices in groups to
    // take its grouped path for some and its one-by-one path for the rest, each drawn into the picture.
    constexpr UINT Copies = 3;
    for (const Format& format : formats) {
        SCOPED_TRACE(format.Name);
        // The number of coordinate sets stands in a bit field of the format: 2 for the last format
        // and 0 for the others. Each set is two floats.
        const UINT textureSets = (format.Fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
        std::vector<BYTE> bytes;
        // Appends the bytes of a value as they lie in memory. The type of the argument decides how
        // many: a double literal in place of a float would add eight bytes and shift every field
        // behind it.
        const auto put = [&bytes](const auto& value) {
            const auto* first = reinterpret_cast<const BYTE*>(&value);
            bytes.insert(bytes.end(), first, first + sizeof(value));
        };
        for (UINT copy = 0; copy < Copies; ++copy) {
            for (const auto& corner : corners) {
                put(corner[0]);
                put(corner[1]);
                put(0.5f);
                // A field is written just when its bit is in the format, in the platform's order.
                // A field too many or out of order would move the colours away from where the
                // device looks for them.
                if (format.Fvf & D3DFVF_NORMAL) {
                    put(0.0f);
                    put(0.0f);
                    put(-1.0f);
                }
                if (format.Fvf & D3DFVF_PSIZE) {
                    put(1.0f);
                }
                put(Diffuse);
                put(Specular);
                for (UINT set = 0; set < textureSets; ++set) {
                    put(0.25f);
                    put(0.75f);
                }
            }
        }
        // There are 18 vertices, so this is the size of one: 20 bytes for the colours only, 32
        // with a normal, 36 with a point size as well, and 48 with a normal and two coordinate
        // sets.
        const UINT stride = static_cast<UINT>(bytes.size() / (6 * Copies));
        IDirect3DVertexBuffer8* buffer = nullptr;
        ASSERT_EQ(m_device->CreateVertexBuffer(static_cast<UINT>(bytes.size()), 0, format.Fvf,
                                               D3DPOOL_MANAGED, &buffer),
                  D3D_OK);
        // BindVertices takes its stride from a C++ type, which these byte-built vertices do not
        // have, so the buffer is made here by hand. Adding it to the list lets TearDown release
        // it.
        m_vertexBuffers.push_back(buffer);
        BYTE* data = nullptr;
        ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, bytes.data(), bytes.size());
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
        ASSERT_EQ(m_device->SetStreamSource(0, buffer, stride), D3D_OK);
        ASSERT_EQ(m_device->SetVertexShader(format.Fvf), D3D_OK);
        for (const Mode& mode : modes) {
            SCOPED_TRACE(mode.Name);
            // Each mode sets the whole group of states, so nothing of the mode or format before it
            // carries over.
            ASSERT_EQ(m_device->SetRenderState(D3DRS_LIGHTING, mode.Lighting ? TRUE : FALSE), D3D_OK);
            ASSERT_EQ(m_device->SetRenderState(D3DRS_SPECULARENABLE, mode.SpecularEnable), D3D_OK);
            ASSERT_EQ(m_device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu), D3D_OK);
            // This source counts when lighting is on: the ambient material is then read from the
            // vertex's second colour, and white ambient light times that colour gives the colour
            // itself.
            ASSERT_EQ(m_device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR2), D3D_OK);
            ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
            ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_COLORARG1, mode.StageArgument), D3D_OK);
            ASSERT_EQ(ClearAll(Grey), D3D_OK);
            // The three copies of the quad lie at the same depth, and less-or-equal lets each
            // later one draw over the earlier. The last copy decides the picture, so a vertex
            // processed wrongly at the end of the list shows.
            ASSERT_EQ(DrawList(0, 2 * Copies), D3D_OK);
            ASSERT_EQ(Present(), D3D_OK);
            // One pixel from each triangle of the quad: the sums 4 and 25 lie on either side of
            // the diagonal at 16.
            for (const auto& [x, y] : {std::pair{2, 2}, std::pair{13, 12}}) {
                // Alpha is masked out, since the rules tested here are about the three colour
                // channels.
                EXPECT_EQ(Pixel(x, y) & 0xFFFFFFu, mode.Expected & 0xFFFFFFu)
                    << std::hex << "at " << x << "," << y << ": " << Pixel(x, y);
            }
        }
    }
}

// A lit face under a grey ambient level and a directional light at 60 degrees to its normal: every pixel
// has the colour of the lighting formula, ambient * Ma + cos 60 * Ld * Md.
TEST_P(DeviceTest, LitTriangleHasTheColourOfTheLightingFormula) {
    // One triangle is enough: it covers the half where x + y is below 16, and the pixels read
    // further down lie there.
    const float z = 0.5f;
    BindVertices(std::vector<LitVertex>{{-1.5f, -1.5f, z, 0, 0, -1},
                                        {-1.5f, 1.5f, z, 0, 0, -1},
                                        {1.5f, 1.5f, z, 0, 0, -1}},
                 LitFvf);
    D3DMATERIAL8 material{};
    material.Diffuse = material.Ambient = {0.6f, 0.6f, 1.0f, 1.0f};
    ASSERT_EQ(m_device->SetMaterial(&material), D3D_OK);
    // 0x33 of 255 is 0.2 in each channel.
    ASSERT_EQ(m_device->SetRenderState(D3DRS_AMBIENT, 0xFF333333u), D3D_OK);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0.5f, 0.75f, 0.25f, 0.0f};
    light.Direction = {0.0f, -0.8660254f, 0.5f}; // towards the face (+z) and downwards, 60 degrees off -N
    ASSERT_EQ(m_device->SetLight(0, &light), D3D_OK);
    ASSERT_EQ(m_device->LightEnable(0, TRUE), D3D_OK);
    ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE), D3D_OK);
    ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(ClearAll(0), D3D_OK);
    ASSERT_EQ(DrawList(0, 1), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    // The light's direction turned round is (0, 0.866, -0.5), and its product with the normal (0,
    // 0, -1) is 0.5.
    const double cosine = 0.5;
    const double ambient = 0x33 / 255.0;
    // Red, for example, is 0.2 * 0.6 + 0.5 * 0.5 * 0.6 = 0.27, which is 69 of 255. Green comes to
    // 0.345 or 88, and blue to 0.325 or 83. The clamp to 1 is part of the formula but does not act
    // on these values.
    const auto expected = [&](double lightChannel, double materialChannel) {
        return std::lround(
            std::min(1.0, ambient * materialChannel + cosine * lightChannel * materialChannel) * 255.0);
    };
    for (const auto& [x, y] : {std::pair{1, 14}, std::pair{2, 2}, std::pair{12, 1}}) {
        const DWORD pixel = Pixel(x, y);
        // One step of tolerance leaves room for a device that rounds at another point of the
        // calculation.
        EXPECT_NEAR(double((pixel >> 16) & 0xff), double(expected(0.5, 0.6)), 1.0) << x << "," << y;
        EXPECT_NEAR(double((pixel >> 8) & 0xff), double(expected(0.75, 0.6)), 1.0) << x << "," << y;
        EXPECT_NEAR(double(pixel & 0xff), double(expected(0.25, 1.0)), 1.0) << x << "," << y;
    }
}

TEST_P(DeviceTest, TriangleReachingBehindTheEyeIsClippedCleanly) {
    // A perspective projection (near 1, far 100, 90 degrees) and a triangle whose third vertex lies
    // behind the eye. The picture must be the part of the triangle in front of the near plane, projected:
    // computed here by clipping in camera space. The cut along the near plane crosses the window.
    const float n = 1.0f, f = 100.0f;
    D3DMATRIX projection{};
    projection._11 = 1.0f;
    projection._22 = 1.0f;
    // Depth comes out as z * f / (f - n) - n * f / (f - n), divided by z: 0 at the near plane and
    // 1 at the far one. The 1 in _34 makes w equal to z, so w is negative behind the eye.
    projection._33 = f / (f - n);
    projection._34 = 1.0f;
    projection._43 = -n * f / (f - n);
    ASSERT_EQ(m_device->SetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    UseScreenSpaceColors();
    struct P {
        double X, Y, Z;
    };
    // World and view are still identity, so the vertex positions are camera positions. The third
    // corner has z = -4; dividing by it without clipping would mirror the point to the other side
    // of the picture.
    const P camera[3] = {{-1.2, -2, 4}, {1.2, -2, 4}, {0, 3, -4}};
    std::vector<ColoredVertex> vertices;
    for (const P& p : camera) {
        vertices.push_back({float(p.X), float(p.Y), float(p.Z), Red});
    }
    BindVertices(vertices, ColoredFvf);
    ASSERT_EQ(ClearAll(Grey), D3D_OK);
    ASSERT_EQ(DrawList(0, 1), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);

    // Clip against z >= n, then project: x' = 8 + 8 x/z, y' = 8 - 8 y/z.
    std::vector<P> polygon;
    // The loop walks the three edges, keeps a corner that is in front and adds a cut point where
    // an edge crosses the plane. From (1.2, -2, 4) to (0, 3, -4), t is 3/8 and the cut is (0.75,
    // -0.125, 1); the edge back gives (-0.75, -0.125, 1). Four corners result.
    for (int index = 0; index < 3; ++index) {
        const P& a = camera[index];
        const P& b = camera[(index + 1) % 3];
        if (a.Z >= n) {
            polygon.push_back(a);
        }
        if ((a.Z >= n) != (b.Z >= n)) {
            const double t = (n - a.Z) / (b.Z - a.Z);
            polygon.push_back({a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y), n});
        }
    }
    std::vector<std::pair<double, double>> screen;
    for (const P& p : polygon) {
        // The four corners land at (5.6, 12), (10.4, 12), (14, 9) and (2, 9), so the cut along the
        // near plane is the upper side, in the middle of the window.
        screen.push_back({8.0 + 8.0 * p.X / p.Z, 8.0 - 8.0 * p.Y / p.Z});
    }
    int drawn = 0;
    for (int y = 0; y < WindowSize; ++y) {
        for (int x = 0; x < WindowSize; ++x) {
            // Signed distance to each edge; pixels within a hundredth of a pixel of an edge are not judged.
            double nearest = 1e9;
            int sign = 0;
            bool inside = true;
            for (size_t index = 0; index < screen.size(); ++index) {
                const auto [ax, ay] = screen[index];
                const auto [bx, by] = screen[(index + 1) % screen.size()];
                const double length = std::hypot(bx - ax, by - ay);
                // The cross product of the edge and the vector to the pixel, divided by the edge's
                // length, is the distance from the line through that edge. Its sign tells the
                // side.
                const double distance = ((bx - ax) * (y - ay) - (by - ay) * (x - ax)) / length;
                nearest = std::min(nearest, std::fabs(distance));
                const int side = distance > 0 ? 1 : -1;
                // The clipped triangle is convex, so a pixel is inside when it lies on the same
                // side of all edges. Comparing each side with the one before makes the test
                // independent of the winding; sign 0 stands for the first edge, which has nothing
                // to compare with.
                inside = inside && (sign == 0 || side == sign);
                sign = side;
            }
            // The distance is to the whole line, not just to the edge's stretch of it. The lines
            // at 9 and 12 run exactly through pixel rows, so these two rows are passed over
            // entirely.
            if (nearest < 0.01) {
                continue;
            }
            EXPECT_EQ(Pixel(x, y), inside ? Red : Grey) << x << "," << y;
            drawn += inside ? 1 : 0;
        }
    }
    // Rows 10 and 11 remain, with columns 4 to 12 and 5 to 11, which is 9 + 7 = 16 pixels. The
    // check makes sure that inside pixels were really judged, not just grey ones.
    EXPECT_GT(drawn, 15);
}

TEST_P(DeviceTest, NonFiniteVerticesAreNeverDrawn) {
    UseScreenSpaceColors();
    const float nan = std::nanf("");
    const float infinity = INFINITY;
    // Each triangle has two good corners and one bad one, first a NaN and then an infinity, so the
    // whole triangle has to go when one corner is not finite.
    BindVertices(std::vector<ColoredVertex>{{-1, -1, 0.5f, Red},
                                            {nan, 1, 0.5f, Red},
                                            {1, 1, 0.5f, Red},
                                            {-1, -1, 0.5f, Red},
                                            {-1, infinity, 0.5f, Red},
                                            {1, -1, 0.5f, Red}},
                 ColoredFvf);
    ASSERT_EQ(ClearAll(Grey), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    // The call succeeds: bad vertex values are no calling error, they just give no pixels.
    EXPECT_EQ(DrawList(0, 2), D3D_OK);
    // A world matrix full of infinities makes every position non-finite.
    D3DMATRIX world{};
    // The vertices are finite this time, and the infinities come in through the transform. A check
    // of the input positions alone would not find them.
    world._11 = world._22 = world._33 = world._44 = infinity;
    ASSERT_EQ(m_device->SetTransform(D3DTS_WORLD, &world), D3D_OK);
    BindVertices(FullQuad(0.5f, Red), ColoredFvf);
    EXPECT_EQ(DrawList(0, 2), D3D_OK);
    // One frame holds the results of both draws, so a red pixel from either fails the test.
    ASSERT_EQ(Present(), D3D_OK);
    for (int y = 0; y < WindowSize; ++y) {
        for (int x = 0; x < WindowSize; ++x) {
            ASSERT_EQ(Pixel(x, y), Grey) << x << "," << y;
        }
    }
}

// Window pixel (x, y) in the 16x16 window is the point (x / 8 - 1, 1 - y / 8) under identity transforms.
ColoredVertex AtPixel(float x, float y, D3DCOLOR color) {
    // This is the inverse of x' = 8 + 8 x and y' = 8 - 8 y. Pixel (4, 5) becomes (-0.5, 0.375),
    // and dividing by 8 keeps whole pixel positions exact in a float.
    return {x / 8.0f - 1.0f, 1.0f - y / 8.0f, 0.5f, color};
}

// A whole clear to the colour of the last one rewrites only what the draws since then may have written:
// the box of their vertices. Small triangles inside the window, each reaching furthest to one side, must
// leave nothing there.
TEST_P(DeviceTest, WholeClearAfterASmallDrawClearsEveryPixelItDrew) {
    UseScreenSpaceColors();
    // The four triangles do not all turn the same way, and culling would drop some of them.
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    struct Reach {
        const char* Side;
        std::vector<ColoredVertex> Triangle;
    };
    // In each triangle two corners form a short side and the third reaches far out to the named
    // side. The tips end between two pixels, at 11.6 or 3.4, so the box has to be rounded to whole
    // pixels there.
    const Reach reaches[] = {
        {"right", {AtPixel(4, 5, Red), AtPixel(4, 10, Red), AtPixel(11.6f, 7.5f, Red)}},
        {"left", {AtPixel(11, 5, Red), AtPixel(11, 10, Red), AtPixel(3.4f, 7.5f, Red)}},
        {"down", {AtPixel(5, 4, Red), AtPixel(10, 4, Red), AtPixel(7.5f, 11.6f, Red)}},
        {"up", {AtPixel(5, 11, Red), AtPixel(10, 11, Red), AtPixel(7.5f, 3.4f, Red)}},
    };
    for (const Reach& reach : reaches) {
        SCOPED_TRACE(reach.Side);
        BindVertices(reach.Triangle, ColoredFvf);
        ASSERT_EQ(ClearAll(Grey), D3D_OK);
        ASSERT_EQ(DrawList(0, 1), D3D_OK);
        ASSERT_EQ(Present(), D3D_OK);
        // Without this check a triangle that was not drawn at all would pass the test, since the
        // clear would have nothing to remove.
        ASSERT_GT(std::count(Frame()->pixels.begin(), Frame()->pixels.end(), Red), 10);
        // The same grey as the clear before the draw, which is the case in which a device may
        // rewrite just the drawn box.
        ASSERT_EQ(ClearAll(Grey), D3D_OK);
        ASSERT_EQ(Present(), D3D_OK);
        EXPECT_EQ(std::count(Frame()->pixels.begin(), Frame()->pixels.end(), Red), 0);
    }
}

// One drawing together with the picture it must give. Drawn answers for a pixel position whether
// it must be lit; the test compares lit pixels with Red, so the vertices have to be red.
struct PixelRule {
    const char* Name;
    D3DPRIMITIVETYPE Type;
    DWORD FillMode;
    std::vector<ColoredVertex> Vertices;
    UINT Primitives;
    std::function<bool(int, int)> Drawn;
};

class PointsAndLines : public DeviceFixture,
                       public ::testing::WithParamInterface<std::tuple<PixelRule, D3DDEVTYPE>> {
protected:
    // The parameter is a pair of rule and device type. The fixture's SetUp calls this to choose
    // the device, before the test body reads the rule.
    D3DDEVTYPE DeviceType() const override { return std::get<1>(GetParam()); }
};

TEST_P(PointsAndLines, LightExactlyTheExpectedPixels) {
    const PixelRule& rule = std::get<0>(GetParam());
    UseScreenSpaceColors();
    ASSERT_EQ(m_device->SetRenderState(D3DRS_FILLMODE, rule.FillMode), D3D_OK);
    BindVertices(rule.Vertices, ColoredFvf);
    ASSERT_EQ(ClearAll(Grey), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    // DrawList draws triangle lists alone, so the scene is written out here for the rule's own
    // primitive type.
    ASSERT_EQ(m_device->DrawPrimitive(rule.Type, 0, rule.Primitives), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    for (int y = 0; y < WindowSize; ++y) {
        for (int x = 0; x < WindowSize; ++x) {
            // Both directions are checked: a pixel missing from the line and a pixel too many both
            // fail.
            EXPECT_EQ(Pixel(x, y), rule.Drawn(x, y) ? Red : Grey) << x << "," << y;
        }
    }
}

// A clockwise triangle with corners on the pixels (2, 2), (12, 2) and (2, 12).
const std::vector<ColoredVertex> CornerTriangle = {AtPixel(2, 2, Red), AtPixel(12, 2, Red),
                                                   AtPixel(2, 12, Red)};

// Five rules times two devices give ten tests, named by rule and device, such as PointList_OpenGL.
INSTANTIATE_TEST_SUITE_P(
    Devices, PointsAndLines,
    ::testing::Combine(
        ::testing::Values(
            PixelRule{"WireframeDrawsTheEdgesOnly", D3DPT_TRIANGLELIST, D3DFILL_WIREFRAME, CornerTriangle, 1,
                      [](int x, int y) {
                          // Both end pixels belong to an edge, so the top one has 11 pixels, from
                          // 2 to 12.
                          const bool top = y == 2 && x >= 2 && x <= 12;
                          const bool left = x == 2 && y >= 2 && y <= 12;
                          // The slanted edge runs from (12, 2) to (2, 12), and the sum of x and y
                          // is 14 all along it.
                          const bool diagonal = x + y == 14 && x >= 2 && x <= 12;
                          return top || left || diagonal;
                      }},
            PixelRule{"PointFillDrawsTheCorners", D3DPT_TRIANGLELIST, D3DFILL_POINT, CornerTriangle, 1,
                      [](int x, int y) {
                          return (x == 2 && y == 2) || (x == 12 && y == 2) || (x == 2 && y == 12);
                      }},
            PixelRule{
                "LineListIncludesBothEnds",
                D3DPT_LINELIST,
                D3DFILL_SOLID,
                {AtPixel(1, 5, Red), AtPixel(10, 5, Red), AtPixel(7, 8, Red), AtPixel(7, 14, Red)},
                2,
                [](int x, int y) { return (y == 5 && x >= 1 && x <= 10) || (x == 7 && y >= 8 && y <= 14); }},
            PixelRule{"LineStripReachesOutOfTheWindow",
                      D3DPT_LINESTRIP,
                      D3DFILL_SOLID,
                      {AtPixel(-40, 3, Red), AtPixel(4, 3, Red), AtPixel(4, 90, Red)},
                      2,
                      [](int x, int y) { return (y == 3 && x <= 4) || (x == 4 && y >= 3); }},
            PixelRule{"PointList",
                      D3DPT_POINTLIST,
                      D3DFILL_SOLID,
                      {AtPixel(0, 0, Red), AtPixel(15, 15, Red), AtPixel(6, 9, Red), AtPixel(30, 9, Red)},
                      4,
                      [](int x, int y) {
                          // Four points are drawn but three are listed: the one at x = 30 lies
                          // outside the 16-pixel window and must light nothing.
                          return (x == 0 && y == 0) || (x == 15 && y == 15) || (x == 6 && y == 9);
                      }}),
        ::testing::Values(D3DDEVTYPE_REF, D3DDEVTYPE_HAL)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).Name) + "_" + DeviceTypeName(std::get<1>(info.param));
    });

// Large draws are shared among worker threads, small ones are not: the picture must not depend on it.
TEST_P(DeviceTest, SharedLargeDrawGivesThePictureOfTheSameTrianglesDrawnInSmallDraws) {
    UseScreenSpaceColors();
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    // 30000 small triangles at pseudo-random places, depths and colours, overlapping many times.
    constexpr UINT triangles = 30000;
    std::vector<ColoredVertex> vertices;
    UINT seed = 12345;
    const auto next = [&seed] {
        // A fixed seed gives the same triangles in each run, so a failure can be repeated. The
        // unsigned product wraps around, which is well defined.
        seed = seed * 1103515245u + 12345u;
        // Sixteen bits from the middle of the seed, scaled to 0 to 1 with both ends included.
        return static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    for (UINT index = 0; index < triangles; ++index) {
        const float x = next() * 2.2f - 1.1f;
        const float y = next() * 2.2f - 1.1f;
        const float z = next();
        const D3DCOLOR color = 0xFF000000u | static_cast<D3DCOLOR>(next() * 0xFFFFFF);
        vertices.push_back({x, y, z, color});
        // The values in braces are evaluated from left to right, so the order in which next is
        // called is fixed and the list does not depend on the compiler.
        vertices.push_back({x + next() * 0.4f - 0.2f, y + next() * 0.4f - 0.2f, z, color ^ 0x00FF00u});
        // The third corner has a depth of its own, so the triangles are tilted and cut through
        // each other. Which of them wins then differs from pixel to pixel.
        vertices.push_back({x + next() * 0.4f - 0.2f, y + next() * 0.4f - 0.2f, next(), color ^ 0x0000FFu});
    }
    BindVertices(vertices, ColoredFvf);
    ASSERT_EQ(ClearAll(Grey), D3D_OK);
    ASSERT_EQ(DrawList(0, triangles), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    // A copy, because the second Present replaces the frame.
    const std::vector<DWORD> shared = Frame()->pixels;

    ASSERT_EQ(ClearAll(Grey), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    // 300 draws of 100 triangles in the order of the large draw. The order matters where depths
    // are equal, since the later triangle wins there.
    for (UINT first = 0; first < triangles; first += 100) {
        ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, first * 3, 100), D3D_OK);
    }
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    EXPECT_EQ(Frame()->pixels, shared);
    // Two empty frames would also be equal, so at least one pixel must have been drawn.
    EXPECT_NE(std::count(shared.begin(), shared.end(), Grey), static_cast<long>(shared.size()));
}

// Whatever the vertices and transforms (huge, tiny, NaN, infinite), drawing stays inside the viewport and
// inside the buffers (the sanitizer build checks the latter).
TEST_P(DeviceTest, WildGeometryNeverDrawsOutsideTheViewport) {
    UINT seed = 777;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    const auto wild = [&] {
        // Each of the four special kinds comes up about once in eight. The other half are ordinary
        // numbers from -4 to just under 4, so that good and bad coordinates mix in one triangle.
        switch (next() % 8) {
        case 0:
            return std::nanf("");
        case 1:
            return (next() & 1) ? INFINITY : -INFINITY;
        case 2:
            return (next() & 1) ? 1e30f : -1e30f;
        case 3:
            // Results from 0 to about 6.6e-34, tiny enough that products of them vanish.
            return static_cast<float>(next()) * 1e-38f;
        default:
            return static_cast<float>(next()) / 8192.0f - 4.0f;
        }
    };
    std::vector<ColoredVertex> vertices;
    for (int index = 0; index < 3000; ++index) {
        // next gives 16 bits, so the red channel is 0 in each vertex and in each mixture of them.
        // A stray pixel can therefore not be mistaken for the red background.
        vertices.push_back({wild(), wild(), wild(), 0xFF000000u | next()});
    }
    BindVertices(vertices, ColoredFvf);
    // The clear comes before the viewport is set, because a clear fills the viewport alone and the
    // surroundings have to be red too.
    ASSERT_EQ(ClearAll(Red), D3D_OK);
    const D3DVIEWPORT8 viewport{3, 4, 9, 7, 0.0f, 1.0f};
    ASSERT_EQ(m_device->SetViewport(&viewport), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    // 24 rounds take each of the six primitive types through four draws, with the transforms and
    // states changing from round to round.
    for (int round = 0; round < 24; ++round) {
        D3DMATRIX matrix;
        // Walks through the sixteen floats of the matrix, from _11 up to and including _44. About
        // a third of them become wild values and the rest lie between -1 and 1.
        for (float* element = &matrix._11; element <= &matrix._44; ++element) {
            *element = (next() % 3 == 0) ? wild() : static_cast<float>(next()) / 32768.0f - 1.0f;
        }
        // World and projection take turns, so from the second round on both hold random matrices
        // and a vertex passes through two of them.
        m_device->SetTransform(round % 2 ? D3DTS_PROJECTION : D3DTS_WORLD, &matrix);
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE + round % 3);
        m_device->SetRenderState(D3DRS_FILLMODE, D3DFILL_POINT + round % 3);
        m_device->SetRenderState(D3DRS_SHADEMODE, round % 4 == 0 ? D3DSHADE_FLAT : D3DSHADE_GOURAUD);
        const D3DPRIMITIVETYPE type = static_cast<D3DPRIMITIVETYPE>(D3DPT_POINTLIST + round % 6);
        // 900 triangles of a list need the most vertices, 2700, and the stream has 3000. No round
        // can be refused for want of vertices, and success is expected whatever the values are.
        EXPECT_EQ(m_device->DrawPrimitive(type, 0, 900), D3D_OK);
    }
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    for (int y = 0; y < WindowSize; ++y) {
        for (int x = 0; x < WindowSize; ++x) {
            const bool inViewport = x >= 3 && x < 12 && y >= 4 && y < 11;
            // Inside the viewport, columns 3 to 11 and rows 4 to 10, any colour is accepted.
            if (!inViewport) {
                ASSERT_EQ(Pixel(x, y), Red) << x << "," << y;
            }
        }
    }
}

// One call that the device must refuse. Call may first make other calls to prepare the state, but
// what it returns has to be the answer of the refused one.
struct InvalidCall {
    const char* Name;
    std::function<HRESULT(IDirect3DDevice8*)> Call;
};

// DeviceType is not overridden, so these tests run on the fixture's default, the software device.
class RefDeviceRejects : public DeviceFixture, public ::testing::WithParamInterface<InvalidCall> {};

// Each call is made inside a scene, with a 6-vertex stream and a 6-index buffer bound.
TEST_P(RefDeviceRejects, WithInvalidCall) {
    UseScreenSpaceColors();
    BindVertices(FullQuad(0.5f, Red), ColoredFvf);
    ASSERT_NE(BindIndices({0, 1, 2, 3, 4, 5}, 0), nullptr);
    ASSERT_EQ(ClearAll(Grey), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    // The device arrives here with an open scene, six vertices of 16 bytes as stream 0 and the
    // indices 0 to 5. The cases count on these numbers.
    EXPECT_EQ(GetParam().Call(m_device), D3DERR_INVALIDCALL);
    // The scene must still be open after the refused call. This matters most for a second
    // BeginScene and for a Present inside the scene.
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    EXPECT_EQ(Pixel(8, 8), Grey) << "a rejected call draws nothing";
}

// The draws miss the bound buffers by a little. Two triangles from vertex 1 need 7 of 6 vertices;
// two triangles from index 3 need positions 3 to 8 of 6. A range of 5 vertices from 0 leaves out
// index 5, the same from 1 leaves out index 0, and a range of 7 is longer than the stream even
// though the indices fit.
INSTANTIATE_TEST_SUITE_P(
    RefDevice, RefDeviceRejects,
    ::testing::Values(
        InvalidCall{"VerticesBeyondTheStream", [](auto* d) { return d->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 2); }},
        InvalidCall{"HugeStartVertex",
                    [](auto* d) { return d->DrawPrimitive(D3DPT_TRIANGLELIST, 0xFFFFFFF0u, 2); }},
        InvalidCall{"ZeroPrimitives", [](auto* d) { return d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0); }},
        InvalidCall{"UnknownPrimitiveType", [](auto* d) { return d->DrawPrimitive((D3DPRIMITIVETYPE)9, 0, 1); }},
        InvalidCall{"IndicesBeyondTheIndexBuffer",
                    [](auto* d) { return d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 6, 3, 2); }},
        InvalidCall{"IndexOutsideTheVertexRange",
                    [](auto* d) { return d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 5, 0, 2); }},
        InvalidCall{"IndexBelowTheVertexRange",
                    [](auto* d) { return d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 5, 0, 2); }},
        InvalidCall{"VertexRangeBeyondTheStream",
                    [](auto* d) { return d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 7, 0, 2); }},
        InvalidCall{"BaseVertexIndexBeyondTheStream",
                    [](auto* d) {
                        IDirect3DIndexBuffer8* none = nullptr;
                        (void)none;
                        d->SetRenderState(D3DRS_LIGHTING, FALSE);
                        // The lowest index 4 and six vertices claim vertices 4 to 9, and the
                        // stream ends at 5.
                        return d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 6, 0, 2);
                    }},
        InvalidCall{"NoVertexFormat",
                    [](auto* d) {
                        // A transformed position together with a normal is a combination the
                        // platform does not allow. This first refusal is checked here, and the
                        // second one is returned to the test.
                        EXPECT_EQ(d->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_NORMAL), D3DERR_INVALIDCALL);
                        return d->SetVertexShader(0x12345);
                    }},
        InvalidCall{"StrideBelowTheVertexSize",
                    [](auto* d) {
                        // The format itself is valid and is accepted. Its vertex takes 12 + 12 + 4
                        // = 28 bytes while the bound stream has a stride of 16, so the draw is
                        // where the two meet and must fail.
                        d->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
                        return d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
                    }},
        InvalidCall{"SecondStream", [](auto* d) { return d->SetStreamSource(1, nullptr, 16); }},
        InvalidCall{"BeginSceneTwice", [](auto* d) { return d->BeginScene(); }},
        InvalidCall{"PresentInsideAScene", [](auto* d) { return d->Present(nullptr, nullptr, nullptr, nullptr); }},
        InvalidCall{"UnknownTransform",
                    [](auto* d) {
                        D3DMATRIX m{};
                        // 24 is one past the texture transforms, which take 16 to 23, and well
                        // below the world transform.
                        return d->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(24), &m);
                    }},
        InvalidCall{"NullMatrix", [](auto* d) { return d->SetTransform(D3DTS_VIEW, nullptr); }},
        InvalidCall{"UnknownRenderState", [](auto* d) { return d->SetRenderState((D3DRENDERSTATETYPE)1000, 0); }},
        InvalidCall{"BadCullMode", [](auto* d) { return d->SetRenderState(D3DRS_CULLMODE, 7); }},
        InvalidCall{"BlendFactorThatDoesNotExist",
                    [](auto* d) { return d->SetRenderState(D3DRS_SRCBLEND, 14); }},
        InvalidCall{"LightOfUnknownType",
                    [](auto* d) {
                        D3DLIGHT8 light{};
                        light.Type = (D3DLIGHTTYPE)7;
                        return d->SetLight(0, &light);
                    }},
        InvalidCall{"LightWithNegativeRange",
                    [](auto* d) {
                        D3DLIGHT8 light{};
                        light.Type = D3DLIGHT_POINT;
                        // The type is a valid one, so the range is the reason for the refusal.
                        light.Range = -1;
                        return d->SetLight(0, &light);
                    }},
        InvalidCall{"NinthActiveLight",
                    [](auto* d) {
                        for (DWORD index = 0; index < 8; ++index) {
                            // Lights 0 to 7 were not set before and can still be enabled. The
                            // limit is on how many are active at a time, not on which index is
                            // used.
                            EXPECT_EQ(d->LightEnable(index, TRUE), D3D_OK);
                        }
                        return d->LightEnable(8, TRUE);
                    }},
        InvalidCall{"GetLightNeverSet",
                    [](auto* d) {
                        D3DLIGHT8 light{};
                        // Light 5 was neither set nor enabled, so there is nothing to hand out.
                        return d->GetLight(5, &light);
                    }},
        InvalidCall{"TextureOnTheNinthStage", [](auto* d) { return d->SetTexture(8, nullptr); }},
        InvalidCall{"UnknownStageOperation",
                    [](auto* d) { return d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_LERP + 1); }},
        InvalidCall{"StageArgumentWithUnknownModifier",
                    [](auto* d) { return d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE | 0x40); }},
        InvalidCall{"NinthStage",
                    [](auto* d) { return d->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_DISABLE); }},
        InvalidCall{"ViewportOutsideTheBackBuffer",
                    [](auto* d) {
                        // Starting at 8 and 16 wide, the viewport would end at 24 in a back buffer
                        // of 16.
                        const D3DVIEWPORT8 viewport{8, 8, 16, 16, 0.0f, 1.0f};
                        return d->SetViewport(&viewport);
                    }},
        InvalidCall{"ClearOutOfRangeDepth",
                    [](auto* d) { return d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.5f, 0); }},
        InvalidCall{"ClearRectanglesMissing", [](auto* d) { return d->Clear(2, nullptr, D3DCLEAR_TARGET, 0, 1, 0); }},
        InvalidCall{"ClearStencilThatDoesNotExist",
                    [](auto* d) { return d->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1, 0); }},
        InvalidCall{"DynamicManagedBuffer",
                    [](auto* d) {
                        IDirect3DVertexBuffer8* buffer = nullptr;
                        return d->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_MANAGED, &buffer);
                    }},
        InvalidCall{"BufferSmallerThanOneVertex",
                    [](auto* d) {
                        IDirect3DVertexBuffer8* buffer = nullptr;
                        // A vertex with position and normal takes 24 bytes, four more than the
                        // buffer would have.
                        return d->CreateVertexBuffer(20, 0, LitFvf, D3DPOOL_MANAGED, &buffer);
                    }},
        InvalidCall{"UnknownIndexFormat",
                    [](auto* d) {
                        IDirect3DIndexBuffer8* buffer = nullptr;
                        // D16 is a depth format; indices are either 16 or 32 bits in an index
                        // format of their own.
                        return d->CreateIndexBuffer(64, 0, D3DFMT_D16, D3DPOOL_MANAGED, &buffer);
                    }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_P(DeviceTest, DrawingNeedsAnOpenSceneAndUnlockedBuffers) {
    UseScreenSpaceColors();
    IDirect3DVertexBuffer8* buffer = BindVertices(FullQuad(0.5f, Red), ColoredFvf);
    // The stream, format and states are in order at this point, so the missing scene is the one
    // thing wrong.
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3DERR_INVALIDCALL) << "outside a scene";
    // The refused draw must not have opened a scene, and an EndScene without a BeginScene is an
    // error too.
    EXPECT_EQ(m_device->EndScene(), D3DERR_INVALIDCALL);
    BYTE* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3DERR_INVALIDCALL)
        << "from a locked buffer";
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    // Nothing but the unlock has changed since the refused draw, which shows that the open lock
    // was its cause.
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    EXPECT_EQ(m_device->EndScene(), D3D_OK);
}

TEST_P(DeviceTest, LockChecksItsRange) {
    IDirect3DVertexBuffer8* buffer = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(192, 0, LitFvf, D3DPOOL_MANAGED, &buffer), D3D_OK);
    BYTE* whole = nullptr;
    BYTE* part = nullptr;
    EXPECT_EQ(buffer->Lock(0, 192, &whole, 0), D3D_OK);
    EXPECT_EQ(buffer->Lock(100, 0, &part, 0), D3D_OK) << "size 0 locks the rest";
    // Nested locks point into the same memory: the second starts 100 bytes after the first and
    // covers the remaining 92.
    EXPECT_EQ(part, whole + 100);
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    // Two locks are open and two unlocks close them. The third one below must be refused and not
    // counted.
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL) << "more unlocks than locks";
    // 100 + 93 is 193, one byte beyond the 192 of the buffer.
    EXPECT_EQ(buffer->Lock(100, 93, &part, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer->Lock(193, 0, &part, 0), D3DERR_INVALIDCALL);
    // In 32 bits the sum of offset and size wraps around to 0x10, which would look like a fine end
    // position. The range check has to see through that.
    EXPECT_EQ(buffer->Lock(0xFFFFFFF0u, 0x20, &part, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer->Lock(0, 0, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer->Lock(0, 0, &part, D3DLOCK_DISCARD), D3DERR_INVALIDCALL)
        << "discard needs a dynamic buffer";
    // This buffer is not in the fixture's list, so the test releases it. Otherwise it would keep
    // its reference on the device.
    buffer->Release();
}

TEST_P(DeviceTest, ReleasedBufferIsNoLongerBound) {
    UseScreenSpaceColors();
    IDirect3DVertexBuffer8* buffer = BindVertices(FullQuad(0.5f, Red), ColoredFvf);
    // The list is emptied because the test releases the buffer itself; TearDown would release it a
    // second time.
    m_vertexBuffers.clear();
    // A count of 0 with the buffer still bound shows that the binding does not count as a
    // reference. The device has to forget the buffer when it goes, or the draw below would read
    // freed memory.
    EXPECT_EQ(buffer->Release(), 0u);
    EXPECT_EQ(DrawList(0, 2), D3DERR_INVALIDCALL);
}

TEST_P(DeviceTest, ReleasedIndexBufferIsNoLongerBound) {
    UseScreenSpaceColors();
    BindVertices(FullQuad(0.5f, Red), ColoredFvf);
    IDirect3DIndexBuffer8* indices = BindIndices({0, 1, 2, 3, 4, 5}, 0);
    ASSERT_NE(indices, nullptr);
    m_indexBuffers.clear();
    // As with the vertex stream, the binding adds nothing to the count, so this release is the
    // last.
    EXPECT_EQ(indices->Release(), 0u);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    // The vertex stream is still bound and valid, so the missing index buffer is what the draw is
    // refused for.
    EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 6, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->EndScene(), D3D_OK);
}

TEST_P(DeviceTest, DisplayModeChangeLosesTheDeviceUntilReset) {
    ASSERT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
    ASSERT_EQ(ClearAll(Red), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    Host().SetDisplayMode(0, {1024, 768, 60, 32});
    // DEVICENOTRESET means that the device is lost but a Reset can bring it back at once, unlike
    // DEVICELOST.
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Clearing a lost device still succeeds; the loss shows when the frame is to be presented.
    ASSERT_EQ(ClearAll(Green), D3D_OK);
    EXPECT_EQ(Present(), D3DERR_DEVICELOST);
    // The one presented frame is the red one from before the change, and its pixels must still be
    // in the window.
    EXPECT_EQ(Host().PresentCount(m_window), 1) << "a lost device presents nothing";
    EXPECT_EQ(Pixel(4, 4), Red);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // The original parameters serve again, since their size of 0 leaves the back buffer size to
    // the window.
    ASSERT_EQ(m_device->Reset(&m_parameters), D3D_OK);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
    ASSERT_EQ(ClearAll(Green), D3D_OK);
    EXPECT_EQ(Present(), D3D_OK);
    EXPECT_EQ(Pixel(4, 4), Green);
}

TEST_P(DeviceTest, UnavailableDisplayKeepsTheDeviceLostAndThenResettable) {
    Host().SetDisplayAvailable(false);
    // With no display there is nothing to reset to, so the answer is DEVICELOST and the Reset
    // below is refused with the same code.
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(Present(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_device->Reset(&m_parameters), D3DERR_DEVICELOST);
    Host().SetDisplayAvailable(true);
    // The display coming back does not restore the device. It only makes the Reset possible that
    // the device now waits for.
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(m_device->Reset(&m_parameters), D3D_OK);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
}

TEST_P(DeviceTest, PlannedResetFailureLeavesTheDeviceLostUntilTheNextReset) {
    Host().SetDisplayMode(0, {1024, 768, 60, 32});
    // The plan makes the next Reset fail once with this result and is then used up, so the second
    // Reset goes through.
    Host().Faults().Fail(DeviceFaults::Reset, FaultRule::Once(1, E_OUTOFMEMORY));
    EXPECT_EQ(m_device->Reset(&m_parameters), E_OUTOFMEMORY);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET) << "still waiting for a reset";
    EXPECT_EQ(m_device->Reset(&m_parameters), D3D_OK);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
}

// Each planned failure answers the plan's result, gives out nothing and leaves the device usable.
TEST_P(DeviceTest, PlannedCallFailuresAnswerThePlansResultAndGiveOutNothing) {
    IDirect3DVertexBuffer8* vertices = nullptr;
    IDirect3DIndexBuffer8* indices = nullptr;
    Host().Faults().Fail(DeviceFaults::CreateVertexBuffer, FaultRule::Once(1, D3DERR_OUTOFVIDEOMEMORY));
    // The pointers start out null, so the check after each failed call shows that nothing was
    // stored in them.
    EXPECT_EQ(m_device->CreateVertexBuffer(64, 0, ColoredFvf, D3DPOOL_MANAGED, &vertices),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(vertices, nullptr);
    Host().Faults().Fail(DeviceFaults::CreateIndexBuffer, FaultRule::Once(1, E_OUTOFMEMORY));
    EXPECT_EQ(m_device->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices), E_OUTOFMEMORY);
    EXPECT_EQ(indices, nullptr);
    // Making a buffer takes at least two allocations, and each is made to fail in turn. In the
    // second round the first allocation has already succeeded, and still no half-made buffer may
    // come out.
    for (unsigned failing = 1; failing <= 2; ++failing) {
        SCOPED_TRACE("allocation " + std::to_string(failing) + " of a buffer fails");
        Host().Faults().Fail(DeviceFaults::Allocation, FaultRule::Once(failing));
        EXPECT_EQ(m_device->CreateVertexBuffer(64, 0, ColoredFvf, D3DPOOL_MANAGED, &vertices), E_OUTOFMEMORY);
        EXPECT_EQ(vertices, nullptr);
    }

    // That this works after four failed creations shows that the device is still usable.
    IDirect3DVertexBuffer8* buffer = BindVertices(FullQuad(0.5f, Red), ColoredFvf);
    Host().Faults().Fail(DeviceFaults::BufferLock, FaultRule::Once(1, D3DERR_INVALIDCALL));
    BYTE* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK) << "only the planned call fails";
    // One unlock is enough, since the failed lock does not count as open.
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
}

TEST_P(DeviceTest, PresentLostByThePlanWaitsForAReset) {
    ASSERT_EQ(ClearAll(Blue), D3D_OK);
    Host().Faults().Fail(DeviceFaults::Present, FaultRule::Once(1, D3DERR_DEVICELOST));
    EXPECT_EQ(Present(), D3DERR_DEVICELOST);
    // No frame was presented before the failed one, so the window has none at all.
    EXPECT_EQ(Frame(), nullptr) << "nothing was shown";
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    if (GetParam() == D3DDEVTYPE_REF) { // the OpenGL device keeps its frames in the driver, not the heap
        // The count starts at this point, so the first allocation that Reset makes is the one that
        // fails.
        Host().Faults().Fail(DeviceFaults::Allocation, FaultRule::Once(1));
        EXPECT_EQ(m_device->Reset(&m_parameters), E_OUTOFMEMORY) << "no memory for the new back buffer";
        EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    }
    // The failed attempt must leave the device in a state from which the same Reset works.
    ASSERT_EQ(m_device->Reset(&m_parameters), D3D_OK);
    ASSERT_EQ(ClearAll(Blue), D3D_OK);
    EXPECT_EQ(Present(), D3D_OK);
    EXPECT_EQ(Pixel(0, 0), Blue);
}

TEST_P(DeviceTest, DeviceThatCannotBeAllocatedIsNotCreated) {
    IDirect3DDevice8* device = nullptr;
    // The fixture's device was made before the plan was set, so the failure strikes this second
    // device.
    Host().Faults().Fail(DeviceFaults::Allocation, FaultRule::Once(1));
    const DWORD processing = GetParam() == D3DDEVTYPE_HAL ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                          : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    EXPECT_EQ(m_direct3D->CreateDevice(0, GetParam(), m_window, processing, &m_parameters, &device),
              E_OUTOFMEMORY);
    EXPECT_EQ(device, nullptr);
}

TEST_P(DeviceTest, ResetRestoresDefaultsTakesTheNewClientSizeAndKeepsManagedBuffers) {
    UseScreenSpaceColors();
    BindVertices(FullQuad(0.5f, Red), ColoredFvf);
    // The buffer's address is kept, because the reset drops the binding and the buffer has to be
    // bound again later.
    IDirect3DVertexBuffer8* buffer = m_vertexBuffers.back();
    // From here to the Reset states are moved away from their defaults, so that finding the
    // defaults afterwards means that Reset put them back.
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {0, 0, 1};
    ASSERT_EQ(m_device->SetLight(0, &light), D3D_OK);
    D3DMATRIX view{};
    // The other elements are 0, so the identity expected after the reset differs in _22 as well as
    // in _11.
    view._11 = 2;
    ASSERT_EQ(m_device->SetTransform(D3DTS_VIEW, &view), D3D_OK);

    // The size must change before the Reset, which reads the client area because the parameters
    // give a size of 0.
    Host().SetClientSize(m_window, 24, 12);
    ASSERT_EQ(m_device->Reset(&m_parameters), D3D_OK);

    struct Default {
        D3DRENDERSTATETYPE State;
        DWORD Value;
    };
    for (const Default& expected :
         {Default{D3DRS_LIGHTING, TRUE}, Default{D3DRS_AMBIENT, 0}, Default{D3DRS_CULLMODE, D3DCULL_CCW},
          Default{D3DRS_ZENABLE, D3DZB_TRUE}, Default{D3DRS_ZWRITEENABLE, TRUE},
          Default{D3DRS_ZFUNC, D3DCMP_LESSEQUAL}, Default{D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
          Default{D3DRS_FILLMODE, D3DFILL_SOLID}, Default{D3DRS_NORMALIZENORMALS, FALSE},
          Default{D3DRS_SPECULARENABLE, FALSE}}) {
        // The start value is none of the expected ones, so a call that reports success without
        // storing anything is caught.
        DWORD value = 0xDEADu;
        ASSERT_EQ(m_device->GetRenderState(expected.State, &value), D3D_OK);
        EXPECT_EQ(value, expected.Value) << "render state " << expected.State;
    }
    DWORD colorOp = 0;
    ASSERT_EQ(m_device->GetTextureStageState(0, D3DTSS_COLOROP, &colorOp), D3D_OK);
    // UseScreenSpaceColors had set this to SELECTARG1; the first stage's default is to modulate.
    EXPECT_EQ(colorOp, static_cast<DWORD>(D3DTOP_MODULATE));
    D3DLIGHT8 gone{};
    // After a reset a light that had been set is unknown again, and asking for it is an error as
    // if it had never been set.
    EXPECT_EQ(m_device->GetLight(0, &gone), D3DERR_INVALIDCALL);
    D3DMATRIX matrix{};
    ASSERT_EQ(m_device->GetTransform(D3DTS_VIEW, &matrix), D3D_OK);
    EXPECT_EQ(matrix._11, 1.0f);
    EXPECT_EQ(matrix._22, 1.0f);
    D3DVIEWPORT8 viewport{};
    ASSERT_EQ(m_device->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.Width, 24u);
    EXPECT_EQ(viewport.Height, 12u);
    EXPECT_EQ(viewport.MaxZ, 1.0f);

    // The managed buffer survives; bindings do not.
    UseScreenSpaceColors();
    // The states are ready for drawing again, so the lost binding of stream and format is why this
    // draw fails.
    EXPECT_EQ(DrawList(0, 2), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_device->SetStreamSource(0, buffer, sizeof(ColoredVertex)), D3D_OK);
    ASSERT_EQ(m_device->SetVertexShader(ColoredFvf), D3D_OK);
    ASSERT_EQ(ClearAll(Grey), D3D_OK);
    EXPECT_EQ(DrawList(0, 2), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    EXPECT_EQ(Frame()->widthPx, 24u);
    // Column 20 exists only in the new 24 by 12 target; in a frame of the old size Pixel would
    // answer 0. Red also shows that the buffer kept its vertices.
    EXPECT_EQ(Pixel(20, 10), Red);
}

TEST_P(DeviceTest, DefaultPoolBufferBlocksReset) {
    IDirect3DVertexBuffer8* buffer = nullptr;
    // A buffer in the default pool lives in the device's own memory and cannot be carried across a
    // reset.
    ASSERT_EQ(m_device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &buffer), D3D_OK);
    EXPECT_EQ(m_device->Reset(&m_parameters), D3DERR_INVALIDCALL);
    // The release is what makes the second Reset possible, and it also ends the test's ownership.
    buffer->Release();
    EXPECT_EQ(m_device->Reset(&m_parameters), D3D_OK);
}

// A reset of the OpenGL context loses the device once, then it waits for Reset, which gives it a new
// context; managed buffers keep their contents through it.
TEST_P(DeviceTest, LostOpenGLContextLosesTheDeviceUntilReset) {
    if (GetParam() != D3DDEVTYPE_HAL) {
        GTEST_SKIP() << "the software device has no context to lose";
    }
    UseScreenSpaceColors();
    BindVertices(FullQuad(0.5f, Red), ColoredFvf);
    Host().LoseOpenGLContexts();
    // The order of the two questions matters: the first one after the loss answers DEVICELOST, and
    // from then on the device asks for a reset.
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(Present(), D3DERR_DEVICELOST);
    ASSERT_EQ(m_device->Reset(&m_parameters), D3D_OK);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
    // Reset put the states back to their defaults and dropped the bindings, so all of it is set
    // again before drawing.
    UseScreenSpaceColors();
    ASSERT_EQ(m_device->SetStreamSource(0, m_vertexBuffers[0], sizeof(ColoredVertex)), D3D_OK);
    ASSERT_EQ(m_device->SetVertexShader(ColoredFvf), D3D_OK);
    ASSERT_EQ(ClearAll(Grey), D3D_OK);
    ASSERT_EQ(DrawList(0, 2), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    EXPECT_EQ(Pixel(8, 8), Red) << "the buffer was drawn from its kept bytes on the new context";
}

// The software device shares large draws among its threads: by chunks of vertices and primitives, then by
// bands of rows, and then the next large clear by stripes of rows; a draw of few triangles that cover many
// pixels, by bands of rows alone. Each scene is drawn with one thread and
// with several (so with bands of different heights), then a large rectangle is cleared and the scene drawn
// again; the frames must agree in every pixel and depth code.
struct SharedScene {
    // Draw runs inside a scene that is already open, and twice on the same device, so it must
    // neither begin nor end a scene, and it meets the states its first run left. It has to give
    // the same geometry each time, or frames could not be compared.
    const char* Name;
    std::function<void(IDirect3DDevice8*)> Draw;
};

class SharedDrawTest : public GraphicsFixture, public ::testing::WithParamInterface<SharedScene> {
protected:
    static constexpr int WidthPx = 1024;
    static constexpr int HeightPx = 576;

    // Copies of the back buffer's colours and 16-bit depths, which outlive the device they were
    // read from.
    struct Picture {
        std::vector<DWORD> Color;
        std::vector<WORD> Depth;
    };

    void TearDown() override {
        // The variable belongs to the process, so leaving it set would change the thread count for
        // tests that run later.
        unsetenv("FELVARO_THREADS");
        GraphicsFixture::TearDown();
    }

    // Gives the picture of the scene drawn by a new software device with the given number of
    // threads. The variable is set before the device is made, so no device from an earlier count
    // is reused. When no device can be made the picture is empty, which the caller sees by its
    // size.
    Picture DrawWithThreads(const char* threads) {
        setenv("FELVARO_THREADS", threads, 1);
        Host().SetClientSize(m_window, WidthPx, HeightPx);
        D3DPRESENT_PARAMETERS parameters = WindowedParameters(m_window);
        IDirect3DDevice8* device = nullptr;
        EXPECT_EQ(m_direct3D->CreateDevice(0, D3DDEVTYPE_REF, m_window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                           &parameters, &device),
                  D3D_OK);
        Picture picture;
        if (device == nullptr) {
            return picture;
        }
        EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Grey, 1.0f, 0), D3D_OK);
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        GetParam().Draw(device);
        // The clear leaves a border of 16 columns and 8 rows, where the first drawing stays in
        // view. Inside it the depth is reset to 0.75, so parts of the second drawing that lie
        // further away are hidden.
        const D3DRECT inner{16, 8, WidthPx - 16, HeightPx - 8};
        EXPECT_EQ(device->Clear(1, &inner, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Blue, 0.75f, 0), D3D_OK);
        GetParam().Draw(device);
        EXPECT_EQ(device->EndScene(), D3D_OK);
        // The cast holds because the device was made with the software type above. Reading the
        // back buffer directly also gives the depths, which a presented frame does not have.
        const ref::RenderTarget target = static_cast<ref::CRefDevice*>(device)->BackBuffer();
        const size_t pixels = static_cast<size_t>(target.Width) * target.Height;
        // The copy is made while the device is still held, since the target's pointers lead into
        // its memory.
        picture.Color.assign(target.Color, target.Color + pixels);
        picture.Depth.assign(target.Depth, target.Depth + pixels);
        device->Release();
        return picture;
    }
};

// Pseudo-random numbers in [0, 1), the same on every run.
class Sequence {
public:
    float Next() {
        m_seed = m_seed * 1103515245u + 12345u;
        // Dividing by 65536 keeps the largest result, 65535 / 65536, below 1.
        return static_cast<float>((m_seed >> 8) & 0xFFFF) / 65536.0f;
    }
    float Between(float low, float high) { return low + (high - low) * Next(); }

private:
    // Each new Sequence starts from this value, so a scene built afresh for each thread count
    // consists of the same triangles.
    UINT m_seed = 2024;
};

// Triangles of up to a fifth of the target across (times size), so that most cross band edges,
// overlapping many times. Pairs share a plane, so the depth test's ties decide some pixels by drawing order.
// Each triangle lies at one depth, or with sloped its third corner at a depth of its own.
std::vector<ColoredVertex> ScatteredTriangles(UINT count, float nearestZ, float size = 1.0f,
                                              bool sloped = false) {
    Sequence random;
    std::vector<ColoredVertex> vertices;
    // Triangles are made in pairs, so an odd count would give one more than asked for.
    for (UINT index = 0; index < count; index += 2) {
        const float x = random.Between(-1.1f, 1.1f);
        const float y = random.Between(-1.1f, 1.1f);
        const float z = random.Between(nearestZ, 1.0f);
        const D3DCOLOR color = 0xFF000000u | static_cast<D3DCOLOR>(random.Next() * 0xFFFFFF);
        // Both triangles of a pair start from the same corner, depth and colour. Without sloped
        // they lie flat at that depth, so where they overlap the depths are equal and the one
        // drawn later wins. Bands drawn out of order would show there.
        for (int copy = 0; copy < 2; ++copy) {
            vertices.push_back({x, y, z, color});
            vertices.push_back({x + size * random.Between(-0.2f, 0.2f),
                                y + size * random.Between(-0.4f, 0.4f), z, color ^ 0x00FF00u});
            // A random number for the third depth is taken only with sloped. The two kinds of list
            // therefore part ways after the first triangle, even with the same other arguments.
            vertices.push_back({x + size * random.Between(-0.4f, 0.4f),
                                y + size * random.Between(-0.2f, 0.2f),
                                sloped ? random.Between(nearestZ, 1.0f) : z, color ^ 0x0000FFu});
        }
    }
    return vertices;
}

// An overload of the fixture's helper for plain bytes. The caller gets the only reference and has
// to release it.
IDirect3DVertexBuffer8* MakeVertexBuffer(IDirect3DDevice8* device, const void* data, UINT length, DWORD fvf) {
    IDirect3DVertexBuffer8* buffer = nullptr;
    BYTE* bytes = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(length, 0, fvf, D3DPOOL_MANAGED, &buffer), D3D_OK);
    EXPECT_EQ(buffer->Lock(0, 0, &bytes, 0), D3D_OK);
    std::memcpy(bytes, data, length);
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    return buffer;
}

void DrawColoredList(IDirect3DDevice8* device, const std::vector<ColoredVertex>& vertices) {
    const UINT length = static_cast<UINT>(vertices.size() * sizeof(ColoredVertex));
    IDirect3DVertexBuffer8* buffer = MakeVertexBuffer(device, vertices.data(), length, ColoredFvf);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetStreamSource(0, buffer, sizeof(ColoredVertex));
    device->SetVertexShader(ColoredFvf);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size() / 3)), D3D_OK);
    // Released after the draw, which also ends its binding to the stream, so a scene leaves no
    // buffer behind and the next list binds its own.
    buffer->Release();
}

// The triangles of a list textured with a 4×4 checkerboard, their coordinates made from the camera-space
// positions, so that clipping must carry the coordinates along with the vertices.
void DrawTexturedList(IDirect3DDevice8* device, const std::vector<ColoredVertex>& vertices) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y) {
        // Rows are Pitch bytes apart, which may be more than the 16 bytes of four pixels, so each
        // row is found in bytes before it is used as pixels.
        DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < 4; ++x) {
            row[x] = ((x + y) & 1) != 0 ? 0xFFFFFFFFu : 0xFF406080u;
        }
    }
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    device->SetTexture(0, texture);
    // The vertices carry no coordinates of their own; the device makes them from each position in
    // camera space.
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    // The first stage's default multiplies its two arguments, and the first of them is the texture
    // by default. The pixel becomes the checkerboard's colour times the vertex colour.
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    DrawColoredList(device, vertices);
    // The texture is taken off the stage before its release, so the device does not go on holding
    // it after the drawing.
    device->SetTexture(0, nullptr);
    texture->Release();
}

// A wavy lit grid in perspective, indexed, seen at a slant so that its triangles vary in size and shape.
void DrawLitGrid(IDirect3DDevice8* device, int cells = 110) {
    std::vector<LitVertex> vertices;
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            const float u = static_cast<float>(i) / cells * 2.0f - 1.0f;
            const float v = static_cast<float>(j) / cells * 2.0f - 1.0f;
            // The height is a product of waves, so neighbouring cells differ in slope. The normal
            // is not of unit length, which does no harm here: the frames are compared with each
            // other, not with the lighting formula.
            vertices.push_back({u * 2.0f, v * 2.0f, 0.2f * std::sin(u * 9.0f) * std::cos(v * 7.0f),
                                0.3f * std::cos(u * 9.0f), 0.3f * std::sin(v * 7.0f), -1.0f});
        }
    }
    std::vector<DWORD> indices;
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            // a is the cell's first corner and b the one a row further, where a row has cells + 1
            // vertices. With 110 cells the first cell has a = 0 and b = 111, and its triangles are
            // 0, 111, 112 and 0, 112, 1.
            const DWORD a = static_cast<DWORD>(j * (cells + 1) + i);
            const DWORD b = a + cells + 1;
            indices.insert(indices.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
    }
    const UINT length = static_cast<UINT>(vertices.size() * sizeof(LitVertex));
    IDirect3DVertexBuffer8* vertexBuffer = MakeVertexBuffer(device, vertices.data(), length, LitFvf);
    IDirect3DIndexBuffer8* indexBuffer = nullptr;
    BYTE* bytes = nullptr;
    const UINT indexLength = static_cast<UINT>(indices.size() * sizeof(DWORD));
    // Indices of 32 bits are needed for the larger grid: 270 cells a side make 271 * 271 = 73441
    // vertices, more than 16 bits can number.
    EXPECT_EQ(device->CreateIndexBuffer(indexLength, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &indexBuffer),
              D3D_OK);
    EXPECT_EQ(indexBuffer->Lock(0, 0, &bytes, 0), D3D_OK);
    std::memcpy(bytes, indices.data(), indexLength);
    EXPECT_EQ(indexBuffer->Unlock(), D3D_OK);
    // Tilted back by 30 degrees and pushed 3 units away; a 90-degree field of view from 0.5 to 20 units.
    const D3DMATRIX world = {1.5f, 0, 0, 0, 0, 1.3f, 0.75f, 0, 0, -0.75f, 1.3f, 0, 0, 0, 3, 1};
    // With near 0.5 and far 20 the depth factor is 20 / 19.5 = 1.02564 and the offset is -0.5
    // times that, -0.51282. A point at z = 0.5 thus gets depth 0.
    const D3DMATRIX projection = {1, 0, 0, 0, 0, 1.33f, 0, 0, 0, 0, 1.02564f, 1, 0, 0, -0.51282f, 0};
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    D3DMATERIAL8 material{};
    material.Diffuse = material.Ambient = {0.6f, 0.6f, 1.0f, 1.0f};
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_AMBIENT, 0xFF303030u);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = {1.0f, 0.8f, 0.6f, 1.0f};
    light.Position = {0.5f, 1.0f, -1.0f};
    light.Range = 100.0f;
    // The light's strength is divided by the sum of the three attenuation terms. The constant one
    // keeps that sum at 1, where zeros in all three would leave nothing to divide by.
    light.Attenuation0 = 1.0f;
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetStreamSource(0, vertexBuffer, sizeof(LitVertex));
    device->SetVertexShader(LitFvf);
    device->SetIndices(indexBuffer, 0);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size()), 0,
                                           static_cast<UINT>(indices.size() / 3)),
              D3D_OK);
    vertexBuffer->Release();
    indexBuffer->Release();
}

TEST_P(SharedDrawTest, FrameIsTheSameWhateverTheThreadCount) {
    // One thread draws the picture that the others are measured against.
    const Picture alone = DrawWithThreads("1");
    // An empty picture from a device that could not be made fails here, before it is compared with
    // other empty ones.
    ASSERT_EQ(alone.Color.size(), static_cast<size_t>(WidthPx) * HeightPx);
    EXPECT_GT(std::count_if(alone.Color.begin(), alone.Color.end(), [](DWORD c) { return c != Grey; }),
              WidthPx * HeightPx / 2)
        << "the scene covers most of the target";
    // 3 threads do not divide the target evenly into powers of two, so the bands end on other rows
    // than with 2 or 8.
    for (const char* threads : {"2", "3", "8"}) {
        SCOPED_TRACE(std::string(threads) + " threads");
        const Picture shared = DrawWithThreads(threads);
        ASSERT_EQ(shared.Color.size(), alone.Color.size());
        // The comparison gives a plain yes or no, so a failure prints one position and not half a
        // million pixels. Position p is column p % 1024 in row p / 1024.
        EXPECT_TRUE(shared.Color == alone.Color)
            << "first different pixel at "
            << std::mismatch(shared.Color.begin(), shared.Color.end(), alone.Color.begin()).first -
                   shared.Color.begin();
        EXPECT_TRUE(shared.Depth == alone.Depth)
            << "first different depth at "
            << std::mismatch(shared.Depth.begin(), shared.Depth.end(), alone.Depth.begin()).first -
                   shared.Depth.begin();
    }
}

INSTANTIATE_TEST_SUITE_P(
    RefDevice, SharedDrawTest,
    ::testing::Values(
        // Shared from the start: assembly sorts the triangles into the bands.
        SharedScene{
            "ManyTrianglesAcrossBands",
            [](IDirect3DDevice8* device) { DrawColoredList(device, ScatteredTriangles(40000, 0.0f)); }},
        // Some reach in front of the near plane: the clipped list is sorted into the bands.
        SharedScene{
            "ManyTrianglesSomeClipped",
            [](IDirect3DDevice8* device) { DrawColoredList(device, ScatteredTriangles(30000, -0.3f)); }},
        // Many cross the near plane and are cut there.
        SharedScene{"ManyTrianglesCrossingTheNearPlane",
                    [](IDirect3DDevice8* device) {
                        // Depths run from -0.5 to 1. A triangle whose first two corners lie at
                        // -0.2 and its third at 0.4 crosses the near plane at 0, and the cut adds
                        // new vertices.
                        DrawColoredList(device, ScatteredTriangles(30000, -0.5f, 1.0f, true));
                    }},
        // The same, textured: the clipped vertices' coordinates follow them on every path.
        SharedScene{"TexturedTrianglesCrossingTheNearPlane",
                    [](IDirect3DDevice8* device) {
                        DrawTexturedList(device, ScatteredTriangles(30000, -0.5f, 1.0f, true));
                    }},
        SharedScene{"LitIndexedMeshInPerspective", [](IDirect3DDevice8* device) { DrawLitGrid(device); }},
        // More vertices than a draw's bounds are worked out for: on one thread, drawn a chunk of primitives
        // at a time, the vertices of each processed just before it.
        SharedScene{"LitIndexedMeshOfManyVertices",
                    [](IDirect3DDevice8* device) { DrawLitGrid(device, 270); }},
        // Few triangles, but many pixels: rasterisation alone is shared, in bands.
        SharedScene{
            "FewLargeTriangles",
            [](IDirect3DDevice8* device) { DrawColoredList(device, ScatteredTriangles(16, 0.0f, 5.0f)); }}),
    [](const auto& info) { return std::string(info.param.Name); });

// What the window shows: the back buffer, or the part of it asked for, stretched over the client area.
TEST_P(DeviceTest, PresentScalesTheBackBufferOverTheWindow) {
    ASSERT_EQ(ClearAll(Blue), D3D_OK);
    // The window will be four times as wide and three times as high as the back buffer, so this
    // rectangle has to appear at columns 16 to 31 and rows 12 to 17.
    const D3DRECT inner{4, 4, 8, 6};
    ASSERT_EQ(m_device->Clear(1, &inner, D3DCLEAR_TARGET, Red, 1.0f, 0), D3D_OK);
    // The back buffer keeps its 16 by 16 pixels until a Reset, so Present has to stretch it.
    Host().SetClientSize(m_window, 64, 48); // the window grew; no reset yet
    const auto windowShows = [&](D3DCOLOR inside, D3DCOLOR outside) {
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                const bool inInner = x >= 16 && x < 32 && y >= 12 && y < 18;
                // The window's surface is read here, not the presented frame, because the
                // stretching shows only there. Its top byte is not compared.
                ASSERT_EQ(Host().SurfacePixel(m_window, x, y) & 0xFFFFFF,
                          (inInner ? inside : outside) & 0xFFFFFF)
                    << x << "," << y;
            }
        }
    };
    ASSERT_EQ(Present(), D3D_OK);
    windowShows(Red, Blue);
    const RECT source{4, 4, 8, 6};
    ASSERT_EQ(m_device->Present(&source, nullptr, nullptr, nullptr), D3D_OK);
    // The source is exactly the red rectangle, so its colour fills the whole window and no blue
    // may appear at the border.
    windowShows(Red, Red);
    // The right edge at 20 lies beyond the back buffer's 16 columns.
    const RECT outside{4, 4, 20, 6};
    EXPECT_EQ(m_device->Present(&outside, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    // The device outlives its window here, and a Present must then be refused.
    DestroyWindow(m_window);
    EXPECT_EQ(Present(), D3DERR_INVALIDCALL);
}

// Back buffers wider than tall and taller than wide, so that a check or a mapping that takes one
// dimension for the other shows.
struct TargetShape {
    const char* Name;
    UINT WidthPx;
    UINT HeightPx;
};
// Each shape is the other one turned round, so swapping width and height gives a size that fits
// neither.
constexpr TargetShape NonSquareTargets[] = {{"wide", 24, 10}, {"tall", 10, 24}};

class NonSquareTargetTest : public EachDeviceFixture {
protected:
    // The device reset to a back buffer of the window's new client size, drawing vertex colours.
    void ResetTo(const TargetShape& shape) {
        // The window takes its new size before the Reset, which makes the back buffer of that
        // size. The states follow after it, because Reset puts them back to their defaults.
        Host().SetClientSize(m_window, static_cast<int>(shape.WidthPx), static_cast<int>(shape.HeightPx));
        ASSERT_EQ(m_device->Reset(&m_parameters), D3D_OK);
        UseScreenSpaceColors();
        ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    }

    // Each pixel of the presented frame is `inside` within rect and `outside` elsewhere.
    void ExpectFrame(const TargetShape& shape, const RECT& rect, D3DCOLOR inside, D3DCOLOR outside) {
        // The frame is used in the next lines, so a missing one has to end the check here.
        ASSERT_NE(Frame(), nullptr);
        ASSERT_EQ(Frame()->widthPx, shape.WidthPx);
        ASSERT_EQ(Frame()->heightPx, shape.HeightPx);
        int wrong = 0;
        for (int y = 0; y < static_cast<int>(shape.HeightPx); ++y) {
            for (int x = 0; x < static_cast<int>(shape.WidthPx); ++x) {
                const bool in = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
                // The counter is reached only for a wrong pixel. It counts all of them, while the
                // first four alone are reported one by one.
                if (Pixel(x, y) != (in ? inside : outside) && wrong++ < 4) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << Pixel(x, y);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
};

INSTANTIATE_TEST_SUITE_P(Devices, NonSquareTargetTest, ::testing::Values(D3DDEVTYPE_REF, D3DDEVTYPE_HAL),
                         [](const auto& info) { return std::string(DeviceTypeName(info.param)); });

// A viewport must fit the back buffer in each dimension, and so must the source rectangle of a Present:
// fitting one dimension is not enough. A rejected viewport leaves the one in force.
TEST_P(NonSquareTargetTest, ViewportAndPresentRectangleMustFitEachDimension) {
    for (const TargetShape& shape : NonSquareTargets) {
        SCOPED_TRACE(shape.Name);
        ResetTo(shape);
        const UINT w = shape.WidthPx;
        const UINT h = shape.HeightPx;
        struct Box {
            const char* Name;
            UINT X, Y, Width, Height;
        };
        // For the wide target of 24 by 10, the box turned round is 10 by 24 and too tall, the
        // square of 10 fits and the square of 24 does not. The boxes near the corner go one pixel
        // over in a single dimension: starting at row 7 and 4 high, for example, ends at 11.
        const Box boxes[] = {
            {"whole", 0, 0, w, h},
            {"the other way round", 0, 0, h, w},
            {"one row too tall", 0, 0, w, h + 1},
            {"one column too wide", 0, 0, w + 1, h},
            {"in the corner", w - 4, h - 4, 4, 4},
            {"over the bottom only", w - 4, h - 3, 4, 4},
            {"over the right only", w - 3, h - 4, 4, 4},
            {"square of the shorter side", 0, 0, std::min(w, h), std::min(w, h)},
            {"square of the longer side", 0, 0, std::max(w, h), std::max(w, h)},
        };
        // No box in the list is 2 by 2, so the size read back tells which viewport is in force.
        const D3DVIEWPORT8 inForce{1, 1, 2, 2, 0.0f, 1.0f};
        for (const Box& box : boxes) {
            SCOPED_TRACE(box.Name);
            const bool fits = box.X + box.Width <= w && box.Y + box.Height <= h;
            const HRESULT expected = fits ? D3D_OK : D3DERR_INVALIDCALL;
            // A box that fits replaces the viewport, so the known one is set again for each box.
            ASSERT_EQ(m_device->SetViewport(&inForce), D3D_OK);
            const D3DVIEWPORT8 viewport{box.X, box.Y, box.Width, box.Height, 0.0f, 1.0f};
            EXPECT_EQ(m_device->SetViewport(&viewport), expected);
            D3DVIEWPORT8 now{};
            ASSERT_EQ(m_device->GetViewport(&now), D3D_OK);
            EXPECT_EQ(now.Width, fits ? box.Width : inForce.Width);
            EXPECT_EQ(now.Height, fits ? box.Height : inForce.Height);
            // A viewport is given by its size and a RECT by its right and bottom edges, which are
            // exclusive.
            const RECT source{static_cast<LONG>(box.X), static_cast<LONG>(box.Y),
                              static_cast<LONG>(box.X + box.Width), static_cast<LONG>(box.Y + box.Height)};
            // The source rectangle follows the same rule as the viewport, so the same answer is
            // expected whichever viewport is in force.
            EXPECT_EQ(m_device->Present(&source, nullptr, nullptr, nullptr), expected);
        }
    }
}

// Drawing covers the viewport's rectangle and nothing outside it, geometry beyond it included; a quarter
// of the view volume lands on the matching quarter of the viewport; a clear of rectangles reaching past
// the back buffer clears their part inside the viewport.
TEST_P(NonSquareTargetTest, DrawsAndClearsExactlyTheViewportsPixels) {
    for (const TargetShape& shape : NonSquareTargets) {
        SCOPED_TRACE(shape.Name);
        ResetTo(shape);
        const LONG w = static_cast<LONG>(shape.WidthPx);
        const LONG h = static_cast<LONG>(shape.HeightPx);
        // The viewport starts at (2, 1) and leaves 2 columns and 1 row on the far sides; even sizes.
        const D3DVIEWPORT8 viewport{2, 1, static_cast<DWORD>(w - 4), static_cast<DWORD>(h - 2), 0.0f, 1.0f};
        // For the wide target the viewport is 20 by 8, and this covers columns 2 to 21 and rows 1
        // to 8.
        const RECT area{2, 1, w - 2, h - 1};
        BindVertices(FullQuad(0.5f, Green), ColoredFvf);
        // This clear has to come before the viewport is set, or the pixels around the viewport
        // would not be blue.
        ASSERT_EQ(ClearAll(Blue), D3D_OK);
        ASSERT_EQ(m_device->SetViewport(&viewport), D3D_OK);
        ASSERT_EQ(DrawList(0, 2), D3D_OK);
        ASSERT_EQ(Present(), D3D_OK);
        {
            SCOPED_TRACE("a quad reaching past the viewport on every side");
            ExpectFrame(shape, area, Green, Blue);
        }

        // The top-left quarter of the view volume (x in [-1, 0], y in [0, 1], y up).
        const std::vector<ColoredVertex> quarter = {{-1, 0, 0.5f, Red}, {-1, 1, 0.5f, Red},
                                                    {0, 1, 0.5f, Red},  {-1, 0, 0.5f, Red},
                                                    {0, 1, 0.5f, Red},  {0, 0, 0.5f, Red}};
        BindVertices(quarter, ColoredFvf);
        // This clear is limited to the viewport; the surroundings are still blue from before. The
        // depth is reset too, so that the picture depends on the second quad alone.
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Blue, 1.0f, 0), D3D_OK);
        ASSERT_EQ(DrawList(0, 2), D3D_OK);
        ASSERT_EQ(Present(), D3D_OK);
        {
            SCOPED_TRACE("a quarter of the view volume");
            const LONG halfWidth = static_cast<LONG>(viewport.Width / 2);
            const LONG halfHeight = static_cast<LONG>(viewport.Height / 2);
            // For the wide target the quarter is 10 by 4 pixels, columns 2 to 11 and rows 1 to 4.
            // With y up, the upper half of the view volume is the smaller row numbers.
            ExpectFrame(shape, RECT{area.left, area.top, area.left + halfWidth, area.top + halfHeight}, Red,
                        Blue);
        }

        // Rectangles past the right and the bottom edge of the back buffer, each inside in the other
        // dimension: what is inside the viewport of each is cleared.
        const D3DVIEWPORT8 whole{0, 0, shape.WidthPx, shape.HeightPx, 0.0f, 1.0f};
        // Clears are cut to the viewport, so it has to cover the whole back buffer for the
        // rectangles to be cut by the buffer's edges.
        ASSERT_EQ(m_device->SetViewport(&whole), D3D_OK);
        ASSERT_EQ(ClearAll(Blue), D3D_OK);
        // In the wide target this is columns 21 to 63, of which 21 to 23 exist.
        const D3DRECT pastRight{w - 3, 2, w + 40, 5};
        ASSERT_EQ(m_device->Clear(1, &pastRight, D3DCLEAR_TARGET, Red, 1.0f, 0), D3D_OK);
        ASSERT_EQ(Present(), D3D_OK);
        {
            SCOPED_TRACE("a rectangle past the right edge");
            ExpectFrame(shape, RECT{w - 3, 2, w, 5}, Red, Blue);
        }
        ASSERT_EQ(ClearAll(Blue), D3D_OK);
        // In the wide target the rows run from 8 to 49, and 8 and 9 exist. A device that cut the
        // rows at the width of 24 would go past the end.
        const D3DRECT pastBottom{1, h - 2, 4, h + 40};
        ASSERT_EQ(m_device->Clear(1, &pastBottom, D3DCLEAR_TARGET, Red, 1.0f, 0), D3D_OK);
        ASSERT_EQ(Present(), D3D_OK);
        {
            SCOPED_TRACE("a rectangle past the bottom edge");
            ExpectFrame(shape, RECT{1, h - 2, 4, h}, Red, Blue);
        }
    }
}

using LentPixelsTest = DeviceFixture;

// Frames drawn where the window lends its memory are the frames the device draws in its own: whatever
// the memory held when lent, after the window wrote it, and when the window stops and starts lending.
TEST_F(LentPixelsTest, FramesDrawnInTheWindowsMemoryAreThoseOfTheDevicesOwn) {
    UseScreenSpaceColors();
    // A small triangle in another place each frame, so that each clear must undo the last draw.
    std::vector<ColoredVertex> vertices;
    // The bottom-left corners of the triangles, which are 0.6 wide and high. With five places in
    // turn, a frame's triangle lies somewhere else than the one before it.
    const float places[][2] = {{-0.8f, -0.8f}, {0.2f, 0.2f}, {-0.8f, 0.2f}, {0.2f, -0.8f}, {-0.3f, -0.3f}};
    for (const auto& place : places) {
        const float x = place[0];
        const float y = place[1];
        vertices.push_back({x, y, 0.5f, Red});
        vertices.push_back({x, y + 0.6f, 0.5f, Red});
        vertices.push_back({x + 0.6f, y + 0.6f, 0.5f, Red});
    }
    BindVertices(vertices, ColoredFvf);
    // Each place comes up twice, ten frames in all, as many as the schedule of lending has
    // entries.
    const size_t frameCount = 2 * std::size(places);
    const auto drawFrame = [&](size_t frame) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(ClearAll(Grey), D3D_OK);
        // Each place has three vertices, so frame 7 uses place 2 and starts at vertex 6.
        ASSERT_EQ(DrawList(static_cast<UINT>(3 * (frame % std::size(places))), 1), D3D_OK);
        ASSERT_EQ(Present(), D3D_OK);
    };
    // The first pass runs without lent memory and records what each frame must look like. The
    // copies are needed because the next Present replaces the frame.
    std::vector<std::vector<DWORD>> ownFrames;
    for (size_t frame = 0; frame < frameCount; ++frame) {
        drawFrame(frame);
        ownFrames.push_back(Frame()->pixels);
    }

    // A wider pitch than the window's, and junk that is not even opaque.
    constexpr UINT Pitch = WindowSize + 3;
    // 19 pixels a row for 16 rows, three of them beyond the window's width, so a device that takes
    // the width for the pitch would write rows in the wrong place.
    std::vector<DWORD> memory(Pitch * WindowSize, 0x00123456u);
    const auto lentRows = [&] {
        std::vector<DWORD> rows;
        for (UINT y = 0; y < WindowSize; ++y) {
            // Takes the 16 visible pixels of each row and leaves out the three spare ones, which
            // do not belong to the frame.
            rows.insert(rows.end(), memory.begin() + y * Pitch, memory.begin() + y * Pitch + WindowSize);
        }
        return rows;
    };
    // Scribbled lends the memory as well, but after half of it was overwritten since the last
    // frame.
    enum class Lending { Lent, Scribbled, NotLent };
    // The order covers two lent frames in a row, writing in between, and stopping and starting
    // again, both with the memory as it was left and with it overwritten while it was not lent.
    const Lending schedule[] = {Lending::Lent,      Lending::Lent, Lending::Scribbled, Lending::Lent,
                                Lending::NotLent,   Lending::Lent, Lending::Lent,      Lending::NotLent,
                                Lending::Scribbled, Lending::Lent};
    static_assert(std::size(schedule) == 2 * std::size(places));
    UINT_PTR version = 1;
    for (size_t frame = 0; frame < frameCount; ++frame) {
        SCOPED_TRACE(frame);
        if (schedule[frame] == Lending::Scribbled) {
            // Half of the 304 pixels is 152, the first eight rows with their spare pixels.
            std::fill(memory.begin(), memory.begin() + Pitch * WindowSize / 2, Blue);
            // The number goes up when the memory was written from outside, and is passed along
            // with each lending. The device's own drawing does not change it.
            ++version;
        }
        const bool lent = schedule[frame] != Lending::NotLent;
        // A null pointer ends the lending. The pitch is given in bytes, 19 * 4 = 76.
        Host().LendPixels(m_window, lent ? memory.data() : nullptr, Pitch * sizeof(DWORD), version);
        drawFrame(frame);
        // What is presented must be the same whether the device drew in its own memory or in the
        // lent one.
        EXPECT_EQ(Frame()->pixels, ownFrames[frame]);
        if (lent) {
            // The presented frame would also be right if the device ignored the loan, so the
            // memory itself is looked at.
            EXPECT_EQ(lentRows(), ownFrames[frame]) << "not drawn in the lent memory";
        }
    }
    // The memory is a local of this test, while the window and the device live on until TearDown.
    // The loan has to end before the memory goes.
    Host().LendPixels(m_window, nullptr, 0, 0);
}

} // namespace
} // namespace felvaro::test
