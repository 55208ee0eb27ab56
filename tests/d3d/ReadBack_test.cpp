// Reading frames back on both devices: image surfaces, the front buffer (the desktop as the window shows
// it), the back buffer and the depth buffer as surfaces, and CopyRects between surfaces, with the
// platform's errors. Expected pixels are the colours the test drew, or the frames the window received.
#include "d3d/d3d8.h"

#include "DeviceFixture.h"
#include "d3d/device/DeviceFaults.h"
#include "d3d/device/Texture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace felvaro::test {
namespace {

// Each test runs on both device types: it draws or fills known colours, moves them through a
// surface lock, GetFrontBuffer or CopyRects, and compares the texels with a formula or with what
// the window received. The fixture owns the surfaces recorded in m_surfaces and gives them up
// before the device goes, because a surface keeps the device alive. Order matters throughout: a
// buffer surface still held makes Reset fail, and a locked surface cannot be copied or filled from
// the screen. Tests that count references or call Reset therefore take surfaces out of the
// fixture's list, or never put them in.
constexpr D3DCOLOR Red = 0xFFFF0000u;
// The colours have a top byte of 0xFF, so they can be compared directly with a window pixel that
// has had 0xFF000000 or-ed into it.
constexpr D3DCOLOR Grey = 0xFF545454u;
constexpr D3DCOLOR Blue = 0xFF0000FFu;
constexpr UINT ScreenWidth = 64;
constexpr UINT ScreenHeight = 48;
// The two offsets differ, so swapped axes would show. The window lies wholly on the desktop: with
// 16 pixels a side it covers columns 10 to 25 of 64 and rows 20 to 35 of 48.
constexpr POINT WindowOrigin{10, 20};

// Two triangles, clockwise on screen, covering the top left quarter of the window (columns and rows 0 to
// 7), so that a picture turned over in either direction is told from the one drawn.
std::vector<ColoredVertex> TopLeftQuarter(D3DCOLOR color) {
    // The outer edges at -1.5 and 1.5 lie beyond the window, so only the two edges through 0
    // decide coverage. Those fall at window coordinate 8, and the top-left rule leaves out a pixel
    // sampled exactly on a right or bottom edge, so column 8 and row 8 stay uncovered.
    return {{-1.5f, 0.0f, 0.5f, color}, {-1.5f, 1.5f, 0.5f, color}, {0.0f, 1.5f, 0.5f, color},
            {-1.5f, 0.0f, 0.5f, color}, {0.0f, 1.5f, 0.5f, color},  {0.0f, 0.0f, 0.5f, color}};
}

// The device fixture on a small desktop, with the window away from the desktop's corner.
class ReadBackTest : public EachDeviceFixture {
protected:
    // Brings the device back after the change of desktop, then moves the window. The tests rely on
    // both: the front buffer's size is the desktop's, and the frame's place in it is WindowOrigin.
    void SetUp() override {
        EachDeviceFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // looked for here before m_device is used.
        if (HasFatalFailure()) {
            return;
        }
        // A new desktop loses the device until it is reset.
        Host().SetScreens({{ScreenWidth, ScreenHeight, 60, 32}});
        ASSERT_EQ(m_device->Reset(&m_parameters), D3D_OK);
        // SWP_NOSIZE makes the zero width and height ignored, and SWP_NOZORDER does the same for
        // the null window to insert after.
        ASSERT_TRUE(
            SetWindowPos(m_window, nullptr, WindowOrigin.x, WindowOrigin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    }

    // Surfaces go first, since each holds a reference on the device. A test that has released a
    // surface itself must have removed it from m_surfaces, or it would be released twice here.
    void TearDown() override {
        for (IDirect3DSurface8* surface : m_surfaces) {
            surface->Release();
        }
        DeviceFixture::TearDown();
    }

    // An image surface the fixture releases.
    IDirect3DSurface8* MakeImage(UINT width, UINT height, D3DFORMAT format = D3DFMT_X8R8G8B8) {
        // A failure is recorded with EXPECT because the fatal ASSERT macros cannot be used in a
        // function that returns a value. The caller then receives null, and nothing is added to
        // the list.
        IDirect3DSurface8* surface = nullptr;
        EXPECT_EQ(m_device->CreateImageSurface(width, height, format, &surface), D3D_OK);
        if (surface != nullptr) {
            m_surfaces.push_back(surface);
        }
        return surface;
    }
    // Takes over the caller's reference without adding one. Null passes through unrecorded, so the
    // result of a refused creation can be handed in directly.
    IDirect3DSurface8* Keep(IDirect3DSurface8* surface) {
        if (surface != nullptr) {
            m_surfaces.push_back(surface);
        }
        return surface;
    }
    // Each call takes a new reference and records it, so calling this twice puts the same pointer
    // in m_surfaces twice, matched by two releases. While such an entry remains, Reset is refused.
    IDirect3DSurface8* BackBuffer() {
        IDirect3DSurface8* surface = nullptr;
        EXPECT_EQ(m_device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
        return Keep(surface);
    }

    // The 32-bit texels of a surface, row after row.
    static std::vector<DWORD> Texels(IDirect3DSurface8* surface) {
        D3DSURFACE_DESC desc{};
        EXPECT_EQ(surface->GetDesc(&desc), D3D_OK);
        D3DLOCKED_RECT locked{};
        std::vector<DWORD> texels;
        // A surface that cannot be locked gives an empty vector and a recorded failure, so a test
        // that indexes the result should know that the lock can succeed.
        if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) {
            ADD_FAILURE() << "the surface cannot be locked";
            return texels;
        }
        for (UINT y = 0; y < desc.Height; ++y) {
            // Pitch counts bytes and may exceed Width * 4, so the row address is computed on a
            // byte pointer before the cast. Only Width texels are taken from it, which keeps
            // padding out of the result.
            const auto* row =
                reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
            texels.insert(texels.end(), row, row + desc.Width);
        }
        // The lock must end before the caller goes on, as CopyRects refuses a locked surface.
        EXPECT_EQ(surface->UnlockRect(), D3D_OK);
        return texels;
    }
    // Writes texel(x, y) over the whole of a 32-bit surface.
    static void Fill(IDirect3DSurface8* surface, const std::function<DWORD(UINT, UINT)>& texel) {
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(surface->GetDesc(&desc), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < desc.Height; ++y) {
            auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
            for (UINT x = 0; x < desc.Width; ++x) {
                row[x] = texel(x, y);
            }
        }
        ASSERT_EQ(surface->UnlockRect(), D3D_OK);
    }

    // Grey with the top left quarter red, drawn and not yet presented.
    void DrawQuarter() {
        UseScreenSpaceColors();
        BindVertices(TopLeftQuarter(Red), ColoredFvf);
        ASSERT_EQ(ClearAll(Grey), D3D_OK);
        ASSERT_EQ(DrawList(0, 2), D3D_OK);
    }
    // The colour DrawQuarter should leave at (x, y), worked out apart from the drawing: (7, 7) is
    // red, while (8, 7) and (7, 8) are grey.
    static D3DCOLOR Quarter(UINT x, UINT y) { return x < 8 && y < 8 ? Red : Grey; }

    // One owned reference for each entry. Duplicates are allowed when the same surface was
    // obtained more than once.
    std::vector<IDirect3DSurface8*> m_surfaces;
};

INSTANTIATE_TEST_SUITE_P(Devices, ReadBackTest, ::testing::Values(D3DDEVTYPE_REF, D3DDEVTYPE_HAL),
                         [](const auto& info) { return std::string(DeviceTypeName(info.param)); });

// The surface is made directly and not through MakeImage, because this test releases it itself and
// checks the counts.
TEST_P(ReadBackTest, ImageSurfaceIsZeroedSystemMemoryThatHoldsTheDevice) {
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(m_device->CreateImageSurface(5, 3, D3DFMT_R5G6B5, &surface), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(surface->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(desc.Type, D3DRTYPE_SURFACE);
    EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
    EXPECT_EQ(desc.Usage, 0u);
    EXPECT_EQ(desc.Width, 5u);
    EXPECT_EQ(desc.Height, 3u);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Five texels of two bytes need 10 bytes a row. The pitch may be larger, and the loop below
    // checks only those 10 bytes and not the padding.
    ASSERT_GE(locked.Pitch, 10);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(static_cast<const BYTE*>(locked.pBits)[y * locked.Pitch + x], 0) << x << "," << y;
        }
    }
    ASSERT_EQ(surface->UnlockRect(), D3D_OK);
    IDirect3DDevice8* owner = nullptr;
    ASSERT_EQ(surface->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, m_device);
    // GetDevice added a reference. It has to be given back first, or the count of 1 expected from
    // the device's release would be 2.
    owner->Release();
    EXPECT_EQ(m_device->Release(), 1u) << "the surface holds the device";
    // The fixture's reference is gone, so the pointer must not be used again. The last reference
    // on the device is the surface's, and it goes with the surface.
    m_device = nullptr;
    EXPECT_EQ(surface->Release(), 0u);
}

TEST_P(ReadBackTest, ImageSurfaceRefusesWhatCannotBeMade) {
    struct Case {
        const char* name;
        UINT width, height;
        D3DFORMAT format;
    };
    const Case cases[] = {{"no width", 0, 4, D3DFMT_X8R8G8B8},    {"no height", 4, 0, D3DFMT_X8R8G8B8},
                          {"too wide", 8193, 4, D3DFMT_X8R8G8B8}, {"unknown format", 4, 4, D3DFMT_UNKNOWN},
                          {"a depth format", 4, 4, D3DFMT_D16},   {"an index format", 4, 4, D3DFMT_INDEX16}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // The pointer starts as a non-null value that is never followed, so finding null
        // afterwards proves that the refused call wrote it.
        IDirect3DSurface8* surface = reinterpret_cast<IDirect3DSurface8*>(this);
        EXPECT_EQ(m_device->CreateImageSurface(each.width, each.height, each.format, &surface),
                  D3DERR_INVALIDCALL);
        EXPECT_EQ(surface, nullptr);
    }
    EXPECT_EQ(m_device->CreateImageSurface(4, 4, D3DFMT_X8R8G8B8, nullptr), D3DERR_INVALIDCALL);
}

TEST_P(ReadBackTest, SurfacesThatCannotBeAllocatedAreNotMade) {
    // Both calls are expected to make at least three allocations. If one of them came to need
    // fewer, the armed failure would not be reached, the call would succeed and this bound would
    // have to change.
    for (unsigned failing = 1; failing <= 3; ++failing) {
        SCOPED_TRACE("allocation " + std::to_string(failing) + " fails");
        IDirect3DSurface8* surface = nullptr;
        Host().Faults().Fail(DeviceFaults::Allocation, FaultRule::Once(failing));
        EXPECT_EQ(m_device->CreateImageSurface(4, 4, D3DFMT_X8R8G8B8, &surface), E_OUTOFMEMORY);
        EXPECT_EQ(surface, nullptr);
        // The rule fails one allocation and is then spent, so it is armed again for the second
        // call.
        Host().Faults().Fail(DeviceFaults::Allocation, FaultRule::Once(failing));
        EXPECT_EQ(m_device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface), E_OUTOFMEMORY);
        EXPECT_EQ(surface, nullptr);
    }
    // The failures must leave nothing half made behind: with no fault armed, the same request
    // succeeds.
    EXPECT_NE(BackBuffer(), nullptr) << "a later call makes it";
}

// The formats CheckDeviceFormat names for a surface of no usage are those an image surface may have.
TEST_P(ReadBackTest, ImageSurfaceFormatsAreThoseTheDeviceTypeNames) {
    // The first ten are colour, alpha and luminance formats that both calls should accept; the two
    // depth formats, the index format and the unknown one should be refused by both.
    const D3DFORMAT formats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5,
                                 D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4, D3DFMT_A8,
                                 D3DFMT_L8,       D3DFMT_A8L8,     D3DFMT_D16,      D3DFMT_D24S8,
                                 D3DFMT_INDEX16,  D3DFMT_UNKNOWN};
    int made = 0;
    for (D3DFORMAT format : formats) {
        SCOPED_TRACE("format " + std::to_string(format));
        IDirect3DSurface8* surface = nullptr;
        const HRESULT created = m_device->CreateImageSurface(2, 2, format, &surface);
        Keep(surface);
        const HRESULT named =
            m_direct3D->CheckDeviceFormat(0, GetParam(), D3DFMT_X8R8G8B8, 0, D3DRTYPE_SURFACE, format);
        // Only success is compared, since the two calls may refuse with different error codes.
        EXPECT_EQ(created == D3D_OK, named == D3D_OK)
            << "CreateImageSurface 0x" << std::hex << created << ", CheckDeviceFormat 0x" << named;
        made += created == D3D_OK ? 1 : 0;
    }
    // Without this count the test would also pass if both calls refused all the formats.
    EXPECT_EQ(made, 10) << "every texture format";
}

// The front buffer is the desktop: the last frame presented, where the window is on it, black around.
TEST_P(ReadBackTest, FrontBufferIsThePresentedFrameWhereTheWindowIsOnTheDesktop) {
    DrawQuarter();
    ASSERT_EQ(Present(), D3D_OK);
    ASSERT_EQ(ClearAll(Blue), D3D_OK) << "a frame drawn after the present is not shown yet";
    IDirect3DSurface8* front = MakeImage(ScreenWidth, ScreenHeight, D3DFMT_A8R8G8B8);
    ASSERT_EQ(m_device->GetFrontBuffer(front), D3D_OK);
    const std::vector<DWORD> desktop = Texels(front);
    ASSERT_EQ(desktop.size(), size_t(ScreenWidth) * ScreenHeight);
    for (UINT y = 0; y < ScreenHeight; ++y) {
        for (UINT x = 0; x < ScreenWidth; ++x) {
            // The conversions to int keep the difference signed. Desktop column 9 gives -1 and so
            // lies outside the window; unsigned arithmetic would turn it into a huge number.
            const int windowX = int(x) - WindowOrigin.x;
            const int windowY = int(y) - WindowOrigin.y;
            const bool inWindow =
                windowX >= 0 && windowX < WindowSize && windowY >= 0 && windowY < WindowSize;
            // Checked first against the window's own pixels and then, below, against the drawn
            // picture, so a frame that reached both places wrongly is still caught. Desktop (10,
            // 20) is window (0, 0) and red, (18, 20) is window (8, 0) and grey, and (9, 20) is
            // black.
            const DWORD expected = inWindow ? 0xFF000000u | Pixel(windowX, windowY) : 0xFF000000u;
            ASSERT_EQ(desktop[y * ScreenWidth + x], expected) << "at " << x << ", " << y;
            if (inWindow) {
                ASSERT_EQ(desktop[y * ScreenWidth + x], Quarter(UINT(windowX), UINT(windowY)))
                    << "at " << x << ", " << y;
            }
        }
    }
}

TEST_P(ReadBackTest, FrontBufferRefusesSurfacesItCannotFill) {
    // This image has the right size and format, so while it stays locked the lock is the only
    // reason to refuse it.
    IDirect3DSurface8* locked = MakeImage(ScreenWidth, ScreenHeight, D3DFMT_A8R8G8B8);
    D3DLOCKED_RECT bits{};
    ASSERT_EQ(locked->LockRect(&bits, nullptr, 0), D3D_OK);
    struct Case {
        const char* name;
        IDirect3DSurface8* surface;
    };
    const Case cases[] = {
        {"none", nullptr},
        {"not A8R8G8B8", MakeImage(ScreenWidth, ScreenHeight, D3DFMT_X8R8G8B8)},
        {"not the desktop's size", MakeImage(WindowSize, WindowSize, D3DFMT_A8R8G8B8)},
        {"narrower than the desktop", MakeImage(ScreenWidth - 1, ScreenHeight, D3DFMT_A8R8G8B8)},
        {"locked", locked},
        {"the back buffer", BackBuffer()}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(m_device->GetFrontBuffer(each.surface), D3DERR_INVALIDCALL);
    }
    ASSERT_EQ(locked->UnlockRect(), D3D_OK);

    // The image is unlocked by now and would otherwise be accepted, so the error can come only
    // from the lost display. Availability is restored before the fixture tears down.
    Host().SetDisplayAvailable(false);
    EXPECT_EQ(m_device->GetFrontBuffer(locked), D3DERR_DEVICELOST);
    Host().SetDisplayAvailable(true);
}

TEST_P(ReadBackTest, BackBufferAndRenderTargetAreOneSurfaceThatHoldsTheDevice) {
    IDirect3DSurface8* back = BackBuffer();
    ASSERT_NE(back, nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(back->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_RENDERTARGET));
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(desc.Width, UINT(WindowSize));
    EXPECT_EQ(desc.Height, UINT(WindowSize));
    IDirect3DSurface8* target = nullptr;
    ASSERT_EQ(m_device->GetRenderTarget(&target), D3D_OK);
    EXPECT_EQ(target, back);
    // Both getters return one object with one count: GetRenderTarget added a second reference, and
    // this release leaves the one taken by BackBuffer.
    EXPECT_EQ(target->Release(), 1u);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL)
        << "the back buffer is locked only when the device was made with a lockable one";

    struct Case {
        const char* name;
        UINT index;
        D3DBACKBUFFER_TYPE type;
    };
    for (const Case& each : {Case{"a second back buffer", 1, D3DBACKBUFFER_TYPE_MONO},
                             Case{"a stereo buffer", 0, D3DBACKBUFFER_TYPE_LEFT}}) {
        SCOPED_TRACE(each.name);
        // Starting from a valid pointer shows that a refused call sets the result to null. No
        // reference is lost, as back still holds it.
        IDirect3DSurface8* surface = back;
        EXPECT_EQ(m_device->GetBackBuffer(each.index, each.type, &surface), D3DERR_INVALIDCALL);
        EXPECT_EQ(surface, nullptr);
    }
    EXPECT_EQ(m_device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->GetRenderTarget(nullptr), D3DERR_INVALIDCALL);

    // Takes the reference over from the fixture, because the surface is released by hand below and
    // TearDown must not touch it again.
    m_surfaces.clear();
    EXPECT_EQ(m_device->Release(), 1u) << "the back buffer's reference holds the device";
    m_device = nullptr;
    EXPECT_EQ(back->Release(), 0u);
}

TEST_P(ReadBackTest, CopyFromTheBackBufferGivesItsPixelsAsDrawn) {
    DrawQuarter();
    IDirect3DSurface8* image = MakeImage(6, 2);
    // Two rectangles across the quarter's right edge, above and below its bottom edge, placed apart.
    const RECT rects[2] = {{6, 4, 9, 5}, {7, 10, 10, 11}};
    const POINT points[2] = {{0, 0}, {3, 1}};
    ASSERT_EQ(m_device->CopyRects(BackBuffer(), rects, 2, image, points), D3D_OK);
    const std::vector<DWORD> texels = Texels(image);
    // The zeros are texels that neither rectangle reached; they keep the value an image surface is
    // created with.
    EXPECT_EQ(texels, (std::vector<DWORD>{Red, Red, Grey, 0, 0, 0, 0, 0, 0, Grey, Grey, Grey}));

    // The whole back buffer, after the present: the frame the window received.
    ASSERT_EQ(Present(), D3D_OK);
    IDirect3DSurface8* whole = MakeImage(WindowSize, WindowSize);
    ASSERT_EQ(m_device->CopyRects(BackBuffer(), nullptr, 0, whole, nullptr), D3D_OK);
    std::vector<DWORD> presented;
    for (int y = 0; y < WindowSize; ++y) {
        for (int x = 0; x < WindowSize; ++x) {
            presented.push_back(0xFF000000u | Pixel(x, y));
        }
    }
    EXPECT_EQ(Texels(whole), presented);
}

TEST_P(ReadBackTest, CopyIntoTheBackBufferIsPresentedAndClearedAway) {
    ASSERT_EQ(ClearAll(Grey), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    IDirect3DSurface8* image = MakeImage(3, 2);
    // The colour depends on both coordinates, so a flipped or shifted copy shows. Image texel (2,
    // 1) is 0xFF800080 and should appear at window pixel (14, 14).
    Fill(image, [](UINT x, UINT y) { return 0xFF000000u | (x * 0x40u) << 16 | (y * 0x80u); });
    const POINT at{12, 13};
    // With no rectangles the whole image is copied, and the single point still says where it goes:
    // columns 12 to 14, rows 13 and 14.
    ASSERT_EQ(m_device->CopyRects(image, nullptr, 0, BackBuffer(), &at), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    for (int y = 0; y < WindowSize; ++y) {
        for (int x = 0; x < WindowSize; ++x) {
            const bool copied = x >= 12 && x < 15 && y >= 13 && y < 15;
            const DWORD expected =
                copied ? 0xFF000000u | UINT(x - 12) * 0x40u << 16 | UINT(y - 13) * 0x80u : Grey;
            ASSERT_EQ(0xFF000000u | Pixel(x, y), expected) << x << "," << y;
        }
    }
    // A clear to the colour of the last clear must still clear what the copy wrote.
    ASSERT_EQ(ClearAll(Grey), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    EXPECT_EQ(0xFF000000u | Pixel(12, 13), Grey);
    EXPECT_EQ(0xFF000000u | Pixel(14, 14), Grey);
}

TEST_P(ReadBackTest, CopyWithinTheBackBufferMovesItsPixels) {
    DrawQuarter();
    IDirect3DSurface8* back = BackBuffer();
    // The quarter's bottom right corner, over its right edge, down and right into the grey.
    const RECT corner{6, 6, 10, 8};
    const POINT to{10, 12};
    ASSERT_EQ(m_device->CopyRects(back, &corner, 1, back, &to), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    for (int y = 0; y < WindowSize; ++y) {
        for (int x = 0; x < WindowSize; ++x) {
            const bool copied = x >= 10 && x < 14 && y >= 12 && y < 14;
            // The copy moves pixels by (4, 6), so a copied pixel is looked up at its source: (11,
            // 12) comes from (7, 6) and is red, (12, 12) comes from (8, 6) and is grey.
            const D3DCOLOR expected = copied ? Quarter(UINT(x - 4), UINT(y - 6)) : Quarter(UINT(x), UINT(y));
            ASSERT_EQ(0xFF000000u | Pixel(x, y), expected) << x << "," << y;
        }
    }
}

// Texels are copied as they are; within one surface overlapping rectangles copy what was there before.
TEST_P(ReadBackTest, CopyBetweenImagesMovesTexelsAlsoWithinOneSurface) {
    IDirect3DSurface8* image = MakeImage(4, 4, D3DFMT_A8R8G8B8);
    // The texel's index is in both the lowest and the highest byte, so each value is unique and a
    // lost alpha byte would show. Texel (1, 2) has index 9 and holds 0x09000009.
    const auto original = [](UINT x, UINT y) { return 0x01000000u * (y * 4 + x) + y * 4 + x; };
    Fill(image, original);
    // Down and right by one, and up by one: each reads rows the other writes.
    const RECT down{0, 0, 3, 3};
    const POINT downTo{1, 1};
    // Copying rows from the top down in place would fail here: row 1 would be overwritten by row 0
    // before it was read as the source of row 2.
    ASSERT_EQ(m_device->CopyRects(image, &down, 1, image, &downTo), D3D_OK);
    std::vector<DWORD> expected;
    for (UINT y = 0; y < 4; ++y) {
        for (UINT x = 0; x < 4; ++x) {
            expected.push_back(x >= 1 && y >= 1 ? original(x - 1, y - 1) : original(x, y));
        }
    }
    EXPECT_EQ(Texels(image), expected);
    const RECT up{0, 1, 4, 4};
    const POINT upTo{0, 0};
    // This is the opposite hazard: copying from the bottom row up would overwrite row 2 with row 3
    // before row 2 had been moved to row 1.
    ASSERT_EQ(m_device->CopyRects(image, &up, 1, image, &upTo), D3D_OK);
    // Rows 1 to 3 move up to rows 0 to 2, and row 3 is not written, so it appears twice. The
    // expected texels lose their first row and repeat their last one.
    const std::vector<DWORD> lastRow(expected.end() - 4, expected.end());
    expected.erase(expected.begin(), expected.begin() + 4);
    expected.insert(expected.end(), lastRow.begin(), lastRow.end());
    EXPECT_EQ(Texels(image), expected);

    IDirect3DSurface8* wide = MakeImage(8, 4, D3DFMT_A8R8G8B8);
    ASSERT_EQ(m_device->CopyRects(image, nullptr, 0, wide, nullptr), D3D_OK);
    // Both indices mean column 3 of row 1, in a surface 8 wide and in one 4 wide. A copy that
    // ignored the target's row length would put the texel elsewhere.
    EXPECT_EQ(Texels(wide)[8 + 3], expected[4 + 3])
        << "null rectangles copy all of the source to the same place";
}

// A copy into a texture's level is a write as an unlock's: the texture's decoded texels, its content
// version and its dirty region follow. A level is also a source.
TEST_P(ReadBackTest, CopyIntoATextureLevelReachesWhatTheDevicesSample) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    texture->Release(); // the level holds it
    Keep(level);
    // The texture is still alive through the level, which the fixture keeps until TearDown, so the
    // pointer and this reference stay valid after the release above.
    device::Texture& inside = *dynamic_cast<device::Texture*>(texture);
    RECT dirty{};
    // Takes away whatever region is already pending, so that the one read after the copy is the
    // copy's alone.
    inside.TakeDirtyRegion(0, &dirty);
    const UINT64 version = inside.ContentVersion();

    IDirect3DSurface8* image = MakeImage(2, 2);
    Fill(image, [](UINT x, UINT y) { return 0x00102030u + x * 0x10000u + y * 0x100u; });
    const RECT all{0, 0, 2, 2};
    const POINT at{1, 2};
    ASSERT_EQ(m_device->CopyRects(image, &all, 1, level, &at), D3D_OK);
    EXPECT_GT(inside.ContentVersion(), version);
    ASSERT_TRUE(inside.TakeDirtyRegion(0, &dirty));
    EXPECT_EQ(dirty.left, 1);
    EXPECT_EQ(dirty.top, 2);
    EXPECT_EQ(dirty.right, 3);
    EXPECT_EQ(dirty.bottom, 4);
    // Image texel (0, 0) lands at (1, 2). The format has no alpha, so decoding gives 0xFF in the
    // top byte although 0x00 was written.
    EXPECT_EQ(inside.DecodedTexels(0)[2 * 4 + 1], 0xFF102030u);
    // Image texel (1, 1) is 0x00102030 + 0x10000 + 0x100 = 0x00112130 and lands at (2, 3).
    EXPECT_EQ(inside.DecodedTexels(0)[3 * 4 + 2], 0xFF112130u);

    IDirect3DSurface8* back = MakeImage(4, 4);
    ASSERT_EQ(m_device->CopyRects(level, nullptr, 0, back, nullptr), D3D_OK);
    // Copying out of the level gives the stored texel, with its top byte still 0x00, and not the
    // decoded one.
    EXPECT_EQ(Texels(back)[3 * 4 + 2], 0x00112130u);
}

TEST_P(ReadBackTest, CopyRefusesWhatItCannotCopy) {
    IDirect3DSurface8* source = MakeImage(4, 4);
    IDirect3DSurface8* target = MakeImage(4, 4);
    IDirect3DSurface8* otherFormat = MakeImage(4, 4, D3DFMT_A8R8G8B8);
    IDirect3DSurface8* lockedImage = MakeImage(4, 4);
    D3DLOCKED_RECT bits{};
    ASSERT_EQ(lockedImage->LockRect(&bits, nullptr, 0), D3D_OK);
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(m_device->GetDepthStencilSurface(&depth), D3D_OK);
    Keep(depth);
    const RECT inside{1, 1, 3, 3};
    const RECT outside{2, 2, 5, 3};
    const RECT empty{2, 2, 2, 3};
    const RECT reversed{3, 1, 1, 3};
    const POINT origin{0, 0};
    const POINT tooFar{3, 0};
    const POINT negative{-1, 0};
    struct Case {
        const char* name;
        IDirect3DSurface8* source;
        const RECT* rect;
        IDirect3DSurface8* target;
        const POINT* point;
    };
    // Most cases spoil one argument of a call that would otherwise succeed: source, inside,
    // target, origin. In "beyond the destination" the rectangle is 2 wide and placed at 3, so it
    // would end at 5 in a target 4 wide. The depth buffer is both source and target, so a
    // difference of format cannot be the reason there.
    const Case cases[] = {{"no source", nullptr, &inside, target, &origin},
                          {"no destination", source, &inside, nullptr, &origin},
                          {"formats differ", source, &inside, otherFormat, &origin},
                          {"from the depth buffer", depth, nullptr, depth, nullptr},
                          {"rectangle outside the source", source, &outside, target, &origin},
                          {"empty rectangle", source, &empty, target, &origin},
                          {"reversed rectangle", source, &reversed, target, &origin},
                          {"beyond the destination", source, &inside, target, &tooFar},
                          {"before the destination", source, &inside, target, &negative},
                          {"source locked", lockedImage, &inside, target, &origin},
                          {"destination locked", source, &inside, lockedImage, &origin}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(m_device->CopyRects(each.source, each.rect, 1, each.target, each.point),
                  D3DERR_INVALIDCALL);
    }
    ASSERT_EQ(lockedImage->UnlockRect(), D3D_OK);
    // A second rectangle wrong refuses the whole call: the first is not copied either.
    Fill(source, [](UINT, UINT) { return Red; });
    const RECT rects[2] = {inside, outside};
    const POINT points[2] = {origin, origin};
    EXPECT_EQ(m_device->CopyRects(source, rects, 2, target, points), D3DERR_INVALIDCALL);
    EXPECT_EQ(Texels(target)[0], 0u);
}

TEST_P(ReadBackTest, LockableBackBufferLocksItsPixelsAndTakesWhatIsWritten) {
    m_parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    // The flag takes effect only through Reset, which must come before BackBuffer is called, as a
    // held back buffer surface would make it fail.
    ASSERT_EQ(m_device->Reset(&m_parameters), D3D_OK);
    DrawQuarter();
    IDirect3DSurface8* back = BackBuffer();
    // Locking before any present must already give the finished drawing, pending draws included.
    const std::vector<DWORD> drawn = Texels(back);
    ASSERT_EQ(drawn.size(), size_t(WindowSize) * WindowSize);
    EXPECT_EQ(drawn[3 * WindowSize + 2], Red);
    EXPECT_EQ(drawn[3 * WindowSize + 12], Grey);

    D3DLOCKED_RECT locked{};
    const RECT pixel{12, 3, 13, 4};
    // With a rectangle given, pBits points at its first texel and not at the surface's, so the
    // write through it below changes pixel (12, 3). The neighbour at (11, 3) is checked afterwards
    // to show that nothing else moved.
    ASSERT_EQ(back->LockRect(&locked, &pixel, 0), D3D_OK);
    *static_cast<DWORD*>(locked.pBits) = Blue;
    ASSERT_EQ(back->UnlockRect(), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    EXPECT_EQ(0xFF000000u | Pixel(12, 3), Blue);
    EXPECT_EQ(0xFF000000u | Pixel(11, 3), Grey);
    EXPECT_EQ(0xFF000000u | Pixel(2, 3), Red);
}

// A frame drawn and presented in memory the window lent is still the back buffer once the lend is over,
// as the swap effect keeps the back buffer after a present: locked and copied alike.
TEST_P(ReadBackTest, BackBufferKeepsTheFramePresentedInLentMemory) {
    m_parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(m_device->Reset(&m_parameters), D3D_OK);
    // The starting value is neither of the drawn colours, so it would be recognised if it were
    // read back. The vector must outlive the lend, which ends explicitly before the pixels are
    // read.
    std::vector<DWORD> lent(size_t(WindowSize) * WindowSize, 0x00123456u);
    Host().LendPixels(m_window, lent.data(), WindowSize * sizeof(DWORD), 1);
    DrawQuarter();
    ASSERT_EQ(Present(), D3D_OK);
    Host().LendPixels(m_window, nullptr, 0, 0);

    std::vector<DWORD> drawn;
    for (UINT y = 0; y < UINT(WindowSize); ++y) {
        for (UINT x = 0; x < UINT(WindowSize); ++x) {
            drawn.push_back(Quarter(x, y));
        }
    }
    EXPECT_EQ(Texels(BackBuffer()), drawn) << "locked";
    IDirect3DSurface8* whole = MakeImage(WindowSize, WindowSize);
    ASSERT_EQ(m_device->CopyRects(BackBuffer(), nullptr, 0, whole, nullptr), D3D_OK);
    EXPECT_EQ(Texels(whole), drawn) << "copied";
}

TEST_P(ReadBackTest, DepthBufferIsASurfaceThatCannotBeLocked) {
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(m_device->GetDepthStencilSurface(&depth), D3D_OK);
    Keep(depth);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(depth->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_D16);
    EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_DEPTHSTENCIL));
    EXPECT_EQ(desc.Width, UINT(WindowSize));
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(depth->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->GetDepthStencilSurface(nullptr), D3DERR_INVALIDCALL);
    // Takes the reference back from the fixture and gives it up at once, since the Reset below
    // would be refused while a surface of the old buffers is held.
    m_surfaces.clear();
    depth->Release();

    // These parameters ask for no depth buffer, so the getter has nothing to return. The pointer
    // is again preset to a non-null value to show that null is written.
    m_parameters = WindowedParameters(m_window, FALSE);
    ASSERT_EQ(m_device->Reset(&m_parameters), D3D_OK);
    depth = reinterpret_cast<IDirect3DSurface8*>(this);
    EXPECT_EQ(m_device->GetDepthStencilSurface(&depth), D3DERR_NOTFOUND);
    EXPECT_EQ(depth, nullptr);
}

// A surface of the old buffers cannot outlive them: Reset waits until they are released.
TEST_P(ReadBackTest, ResetWaitsForTheBufferSurfacesToBeReleased) {
    // Obtained directly and not through BackBuffer, so that this test alone decides when the
    // reference goes.
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(m_device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    Host().SetClientSize(m_window, 20, 12);
    EXPECT_EQ(m_device->Reset(&m_parameters), D3DERR_INVALIDCALL);
    // The refused Reset is not without effect: the device is left needing one, and stays so until
    // a Reset succeeds.
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    back->Release();
    IDirect3DSurface8* depth = nullptr;
    // Surfaces can still be obtained in that state. With the back buffer released, this shows that
    // the depth surface alone is enough to block Reset.
    ASSERT_EQ(m_device->GetDepthStencilSurface(&depth), D3D_OK);
    EXPECT_EQ(m_device->Reset(&m_parameters), D3DERR_INVALIDCALL);
    depth->Release();
    ASSERT_EQ(m_device->Reset(&m_parameters), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(BackBuffer()->GetDesc(&desc), D3D_OK);
    // The buffers take the client size set before the first attempt, so the successful Reset made
    // new ones and did not keep the old.
    EXPECT_EQ(desc.Width, 20u);
    EXPECT_EQ(desc.Height, 12u);
}

} // namespace
} // namespace felvaro::test
