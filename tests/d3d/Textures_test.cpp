// Texture objects on both devices through their interfaces: creation, the level chain, locks and their
// rules, the decoded texels every device samples, references, binding, and life across Reset and loss.
#include "d3d/d3d8.h"

#include "DeviceFixture.h"
#include "d3d/device/Texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace felvaro::test {
namespace {

using device::Texture;

using TextureTest = EachDeviceFixture;

INSTANTIATE_TEST_SUITE_P(Devices, TextureTest, ::testing::Values(D3DDEVTYPE_REF, D3DDEVTYPE_HAL),
                         [](const auto& info) { return std::string(DeviceTypeName(info.param)); });

// The texture behind the interface, for what the devices read of it.
const Texture& Inside(IDirect3DTexture8* texture) {
    return *dynamic_cast<Texture*>(texture);
}

// The references an object holds now, read as the platform's programs do.
template <typename Object> ULONG CountOf(Object* object) {
    object->AddRef();
    return object->Release();
}

IDirect3DTexture8* MakeTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT levels,
                               D3DFORMAT format, D3DPOOL pool = D3DPOOL_MANAGED, DWORD usage = 0) {
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(width, height, levels, usage, format, pool, &texture), D3D_OK);
    return texture;
}

void ExpectRegion(const RECT& region, LONG left, LONG top, LONG right, LONG bottom) {
    EXPECT_EQ(region.left, left);
    EXPECT_EQ(region.top, top);
    EXPECT_EQ(region.right, right);
    EXPECT_EQ(region.bottom, bottom);
}

// Writes bytes at texel (x, y) of a level through a lock of that one texel.
void WriteTexel(IDirect3DTexture8* texture, UINT level, LONG x, LONG y, const void* bytes, size_t size) {
    const RECT texel{x, y, x + 1, y + 1};
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(level, &locked, &texel, 0), D3D_OK);
    std::memcpy(locked.pBits, bytes, size);
    ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
}

TEST_P(TextureTest, LevelsZeroMakeTheFullChainHalvingEachSideDownToOne) {
    IDirect3DTexture8* texture = MakeTexture(m_device, 16, 4, 0, D3DFMT_A8R8G8B8);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->GetLevelCount(), 5u);
    const UINT expected[5][2] = {{16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
    for (UINT level = 0; level < 5; ++level) {
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, expected[level][0]) << "level " << level;
        EXPECT_EQ(desc.Height, expected[level][1]) << "level " << level;
        EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    }
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(texture->GetLevelDesc(5, &desc), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_P(TextureTest, CreationRefusesWhatTheDeviceCannotMake) {
    D3DCAPS8 caps{};
    ASSERT_EQ(m_device->GetDeviceCaps(&caps), D3D_OK);
    struct Case {
        const char* Name;
        UINT Width, Height, Levels;
        DWORD Usage;
        D3DFORMAT Format;
        D3DPOOL Pool;
    };
    const Case cases[] = {
        {"ZeroWidth", 0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        {"MoreLevelsThanTheChain", 8, 8, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        {"NotATextureFormat", 8, 8, 1, 0, D3DFMT_D16, D3DPOOL_MANAGED},
        {"RenderTarget", 8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT},
        {"DynamicInTheManagedPool", 8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        {"UnknownPool", 8, 8, 1, 0, D3DFMT_A8R8G8B8, static_cast<D3DPOOL>(7)},
        {"WiderThanTheCaps", caps.MaxTextureWidth + 1, 1, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
        EXPECT_EQ(m_device->CreateTexture(c.Width, c.Height, c.Levels, c.Usage, c.Format, c.Pool, &texture),
                  D3DERR_INVALIDCALL);
        EXPECT_EQ(texture, nullptr);
    }
    EXPECT_EQ(m_device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr),
              D3DERR_INVALIDCALL);
}

// Whatever the caps say about sizes that are not powers of two, creation agrees with them.
TEST_P(TextureTest, SizesThatAreNotPowersOfTwoAreMadeAsTheCapsSay) {
    D3DCAPS8 caps{};
    ASSERT_EQ(m_device->GetDeviceCaps(&caps), D3D_OK);
    const bool pow2Only = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
    const bool conditional = (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) != 0;
    for (const UINT levels : {1u, 0u}) {
        SCOPED_TRACE("levels " + std::to_string(levels));
        IDirect3DTexture8* texture = nullptr;
        const HRESULT result =
            m_device->CreateTexture(12, 5, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
        const bool allowed = !pow2Only || (conditional && levels == 1);
        EXPECT_EQ(result, allowed ? D3D_OK : D3DERR_INVALIDCALL);
        if (texture != nullptr) {
            EXPECT_EQ(texture->GetLevelCount(), levels == 0 ? 4u : 1u) << "12x5, 6x2, 3x1, 1x1";
            texture->Release();
        }
    }
}

// Every format the devices take for textures is made, and each reads back as the header of Texture says.
TEST_P(TextureTest, EachFormatDecodesToTheDocumentedColour) {
    struct Case {
        const char* Name;
        D3DFORMAT Format;
        DWORD Bits; // the texel's bytes, little-endian
        D3DCOLOR Expected;
    };
    const Case cases[] = {
        {"A8R8G8B8", D3DFMT_A8R8G8B8, 0x80402010u, 0x80402010u},
        {"X8R8G8B8", D3DFMT_X8R8G8B8, 0x00402010u, 0xFF402010u},
        {"R5G6B5", D3DFMT_R5G6B5, 0x8010u, 0xFF840084u},     // red 10000, green 000000, blue 10000
        {"X1R5G5B5", D3DFMT_X1R5G5B5, 0x03E0u, 0xFF00FF00u}, // green full, the top bit ignored
        {"A1R5G5B5", D3DFMT_A1R5G5B5, 0x7C00u, 0x00FF0000u}, // red full, alpha bit clear
        {"A4R4G4B4", D3DFMT_A4R4G4B4, 0x8F30u, 0x88FF3300u},
        {"X4R4G4B4", D3DFMT_X4R4G4B4, 0x0F30u, 0xFFFF3300u},
        {"A8", D3DFMT_A8, 0x7Fu, 0x7F000000u},
        {"L8", D3DFMT_L8, 0x40u, 0xFF404040u},
        {"A8L8", D3DFMT_A8L8, 0x2040u, 0x20404040u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(
            m_direct3D->CheckDeviceFormat(0, GetParam(), D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, c.Format),
            D3D_OK);
        IDirect3DTexture8* texture = MakeTexture(m_device, 4, 2, 1, c.Format);
        ASSERT_NE(texture, nullptr);
        WriteTexel(texture, 0, 3, 1, &c.Bits, 4);
        const DWORD* decoded = Inside(texture).DecodedTexels(0);
        EXPECT_EQ(decoded[1 * 4 + 3], c.Expected);
        EXPECT_EQ(decoded[1 * 4 + 2], c.Expected == 0x7F000000u ? 0u : decoded[0])
            << "its neighbour is untouched";
        texture->Release();
    }
}

TEST_P(TextureTest, LocksAnswerThePublishedErrors) {
    IDirect3DTexture8* managed = MakeTexture(m_device, 8, 8, 2, D3DFMT_A8R8G8B8);
    IDirect3DTexture8* inDefault = MakeTexture(m_device, 8, 8, 1, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    ASSERT_NE(managed, nullptr);
    ASSERT_NE(inDefault, nullptr);
    D3DLOCKED_RECT locked{};
    struct Case {
        const char* Name;
        std::function<HRESULT()> Call;
    };
    const RECT outside{4, 4, 9, 8};
    const RECT empty{2, 2, 2, 4};
    const RECT outsideLevel1{0, 0, 5, 4};
    const std::vector<Case> cases = {
        {"LevelOutOfRange", [&] { return managed->LockRect(2, &locked, nullptr, 0); }},
        {"RectangleOutside", [&] { return managed->LockRect(0, &locked, &outside, 0); }},
        {"RectangleOutsideTheSmallerLevel", [&] { return managed->LockRect(1, &locked, &outsideLevel1, 0); }},
        {"EmptyRectangle", [&] { return managed->LockRect(0, &locked, &empty, 0); }},
        {"NoOutPointer", [&] { return managed->LockRect(0, nullptr, nullptr, 0); }},
        {"DiscardWithoutDynamic", [&] { return managed->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD); }},
        {"NoOverwriteOnATexture",
         [&] { return managed->LockRect(0, &locked, nullptr, D3DLOCK_NOOVERWRITE); }},
        {"DefaultPoolWithoutDynamic", [&] { return inDefault->LockRect(0, &locked, nullptr, 0); }},
        {"UnlockNotLocked", [&] { return managed->UnlockRect(0); }},
        {"UnlockLevelOutOfRange", [&] { return managed->UnlockRect(2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Call(), D3DERR_INVALIDCALL);
    }
    ASSERT_EQ(managed->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(managed->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL) << "a level is locked once";
    D3DLOCKED_RECT other{};
    EXPECT_EQ(managed->LockRect(1, &other, nullptr, 0), D3D_OK) << "the other levels lock on their own";
    EXPECT_EQ(managed->UnlockRect(1), D3D_OK);
    EXPECT_EQ(managed->UnlockRect(0), D3D_OK);
    EXPECT_EQ(managed->UnlockRect(0), D3DERR_INVALIDCALL);
    managed->Release();
    inDefault->Release();
}

TEST_P(TextureTest, DynamicTexturesInTheDefaultPoolLockWithDiscard) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
    EXPECT_EQ(locked.Pitch, 16);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    texture->Release();
}

// A lock of a rectangle gives the address of its first texel; what is written there reaches the decoded
// texels, the content version and the dirty region; a read-only lock changes none of them.
TEST_P(TextureTest, WritesReachTheDecodedTexelsAndTheDirtyRegion) {
    IDirect3DTexture8* texture = MakeTexture(m_device, 8, 4, 1, D3DFMT_L8);
    ASSERT_NE(texture, nullptr);
    Texture& inside = *dynamic_cast<Texture*>(texture);
    RECT region{};
    ASSERT_TRUE(inside.TakeDirtyRegion(0, &region)) << "a new texture is dirty throughout";
    ExpectRegion(region, 0, 0, 8, 4);
    EXPECT_FALSE(inside.TakeDirtyRegion(0, &region));
    const UINT64 version = inside.ContentVersion();

    const RECT rect{5, 1, 7, 3};
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, &rect, 0), D3D_OK);
    ASSERT_GE(locked.Pitch, 8);
    BYTE* bits = static_cast<BYTE*>(locked.pBits);
    bits[0] = 0x10;                // (5, 1)
    bits[locked.Pitch + 1] = 0x20; // (6, 2)
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_GT(inside.ContentVersion(), version);
    EXPECT_EQ(inside.DecodedTexels(0)[1 * 8 + 5], 0xFF101010u);
    EXPECT_EQ(inside.DecodedTexels(0)[2 * 8 + 6], 0xFF202020u);
    EXPECT_EQ(inside.Level(0).Bytes()[2 * inside.Level(0).Pitch() + 6], 0x20);
    ASSERT_TRUE(inside.TakeDirtyRegion(0, &region));
    ExpectRegion(region, 5, 1, 7, 3);

    const UINT64 written = inside.ContentVersion();
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(inside.ContentVersion(), written);
    EXPECT_FALSE(inside.TakeDirtyRegion(0, &region));
    texture->Release();
}

// D3DLOCK_NO_DIRTY_UPDATE writes count only from the AddDirtyRect that names them, on every level it
// covers.
TEST_P(TextureTest, WritesWithoutDirtyUpdateWaitForAddDirtyRect) {
    IDirect3DTexture8* texture = MakeTexture(m_device, 8, 8, 0, D3DFMT_A8);
    ASSERT_NE(texture, nullptr);
    Texture& inside = *dynamic_cast<Texture*>(texture);
    RECT region{};
    for (UINT level = 0; level < inside.LevelCount(); ++level) {
        inside.TakeDirtyRegion(level, &region);
    }
    const RECT texel{6, 2, 7, 3};
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, &texel, D3DLOCK_NO_DIRTY_UPDATE), D3D_OK);
    *static_cast<BYTE*>(locked.pBits) = 0xC0;
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(inside.DecodedTexels(0)[2 * 8 + 6], 0u);
    EXPECT_FALSE(inside.TakeDirtyRegion(0, &region));

    const RECT outside{6, 2, 9, 3};
    EXPECT_EQ(texture->AddDirtyRect(&outside), D3DERR_INVALIDCALL);
    ASSERT_EQ(texture->AddDirtyRect(&texel), D3D_OK);
    EXPECT_EQ(inside.DecodedTexels(0)[2 * 8 + 6], 0xC0000000u);
    ASSERT_TRUE(inside.TakeDirtyRegion(0, &region));
    ExpectRegion(region, 6, 2, 7, 3);
    // (6, 2) of 8x8 lies in texel (1, 0) of the 2x2 level and in the 1x1 level.
    ASSERT_TRUE(inside.TakeDirtyRegion(2, &region));
    ExpectRegion(region, 1, 0, 2, 1);
    ASSERT_TRUE(inside.TakeDirtyRegion(3, &region));
    ExpectRegion(region, 0, 0, 1, 1);
    texture->Release();
}

// A level surface and a binding each hold one reference on the texture, and the texture one on the
// device while its caller holds it; every count returns to where it was.
TEST_P(TextureTest, SurfacesAndBindingsHoldReferences) {
    IDirect3DTexture8* texture = MakeTexture(m_device, 4, 4, 0, D3DFMT_A8R8G8B8);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(CountOf(m_device), 2u);
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(1, &surface), D3D_OK);
    EXPECT_EQ(CountOf(texture), 2u);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(surface->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 2u);
    IDirect3DBaseTexture8* container = nullptr;
    ASSERT_EQ(surface->GetContainer(&container), D3D_OK);
    EXPECT_EQ(container, texture);
    EXPECT_EQ(container->Release(), 2u);
    EXPECT_EQ(texture->GetSurfaceLevel(3, &surface), D3DERR_INVALIDCALL);

    ASSERT_EQ(m_device->SetTexture(2, texture), D3D_OK);
    EXPECT_EQ(CountOf(texture), 3u);
    ASSERT_EQ(m_device->SetTexture(2, texture), D3D_OK);
    EXPECT_EQ(CountOf(texture), 3u) << "binding again holds no second reference";
    IDirect3DBaseTexture8* bound = nullptr;
    ASSERT_EQ(m_device->GetTexture(2, &bound), D3D_OK);
    EXPECT_EQ(bound, texture);
    EXPECT_EQ(bound->Release(), 3u);
    ASSERT_EQ(m_device->GetTexture(3, &bound), D3D_OK);
    EXPECT_EQ(bound, nullptr);

    EXPECT_EQ(surface->Release(), 2u);
    ASSERT_EQ(m_device->SetTexture(2, nullptr), D3D_OK);
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(CountOf(m_device), 1u);
}

// A texture the caller has released but the device still binds goes with the device's last release, and
// does not keep the device alive.
TEST_P(TextureTest, ReleasedDeviceFreesTheTexturesOnlyItBinds) {
    IDirect3DTexture8* texture = MakeTexture(m_device, 4, 4, 1, D3DFMT_A8R8G8B8);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(m_device->SetTexture(0, texture), D3D_OK);
    EXPECT_EQ(texture->Release(), 1u);
    EXPECT_EQ(CountOf(m_device), 1u) << "only the caller holds the device now";
    EXPECT_EQ(m_device->Release(), 0u);
    m_device = nullptr;
    EXPECT_EQ(CountOf(m_direct3D), 1u) << "the device is gone";
}

TEST_P(TextureTest, SetTextureRefusesTexturesItCannotDraw) {
    IDirect3DTexture8* system = MakeTexture(m_device, 4, 4, 1, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
    ASSERT_NE(system, nullptr);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(system->LockRect(0, &locked, nullptr, 0), D3D_OK) << "system memory locks";
    EXPECT_EQ(system->UnlockRect(0), D3D_OK);
    EXPECT_EQ(m_device->SetTexture(0, system), D3DERR_INVALIDCALL) << "but is not drawn";

    IDirect3DDevice8* other = nullptr;
    ASSERT_EQ(m_direct3D->CreateDevice(0, D3DDEVTYPE_REF, m_window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                       &m_parameters, &other),
              D3D_OK);
    IDirect3DTexture8* foreign = MakeTexture(other, 4, 4, 1, D3DFMT_A8R8G8B8);
    EXPECT_EQ(m_device->SetTexture(0, foreign), D3DERR_INVALIDCALL) << "a texture of another device";
    EXPECT_EQ(m_device->SetTexture(8, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(foreign->Release(), 0u);
    EXPECT_EQ(other->Release(), 0u);
    EXPECT_EQ(system->Release(), 0u);
}

// Managed textures keep their texels through Reset, which drops the bindings; a texture in the default
// pool blocks Reset until it is released.
TEST_P(TextureTest, ResetKeepsManagedTexturesAndWaitsForDefaultOnes) {
    IDirect3DTexture8* managed = MakeTexture(m_device, 4, 4, 1, D3DFMT_X8R8G8B8);
    ASSERT_NE(managed, nullptr);
    const DWORD texel = 0x00123456u;
    WriteTexel(managed, 0, 1, 1, &texel, 4);
    ASSERT_EQ(m_device->SetTexture(0, managed), D3D_OK);
    IDirect3DTexture8* inDefault = MakeTexture(m_device, 4, 4, 1, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    ASSERT_NE(inDefault, nullptr);
    Host().SetDisplayMode(0, {1024, 768, 60, 32});
    EXPECT_EQ(m_device->Reset(&m_parameters), D3DERR_INVALIDCALL);
    EXPECT_EQ(inDefault->Release(), 0u);
    ASSERT_EQ(m_device->Reset(&m_parameters), D3D_OK);
    IDirect3DBaseTexture8* bound = reinterpret_cast<IDirect3DBaseTexture8*>(1);
    ASSERT_EQ(m_device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, nullptr) << "Reset drops the bindings";
    EXPECT_EQ(CountOf(managed), 1u);
    EXPECT_EQ(Inside(managed).DecodedTexels(0)[5], 0xFF123456u);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(managed->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const DWORD*>(locked.pBits)[locked.Pitch / 4 + 1], texel);
    ASSERT_EQ(managed->UnlockRect(0), D3D_OK);
    EXPECT_EQ(managed->Release(), 0u);
}

TEST_P(TextureTest, LevelOfDetailAndPriorityBelongToManagedTextures) {
    IDirect3DTexture8* managed = MakeTexture(m_device, 8, 8, 0, D3DFMT_A8R8G8B8);
    IDirect3DTexture8* system = MakeTexture(m_device, 8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
    ASSERT_NE(managed, nullptr);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(managed->SetLOD(2), 0u);
    EXPECT_EQ(managed->SetLOD(9), 2u);
    EXPECT_EQ(managed->GetLOD(), 3u) << "held to the last level";
    EXPECT_EQ(Inside(managed).LodLevel(), 3u);
    EXPECT_EQ(managed->SetPriority(5), 0u);
    EXPECT_EQ(managed->GetPriority(), 5u);
    EXPECT_EQ(system->SetLOD(2), 0u);
    EXPECT_EQ(system->GetLOD(), 0u);
    EXPECT_EQ(system->SetPriority(5), 0u);
    EXPECT_EQ(system->GetPriority(), 0u);
    EXPECT_EQ(managed->GetType(), D3DRTYPE_TEXTURE);
    managed->Release();
    system->Release();
}

} // namespace
} // namespace felvaro::test
