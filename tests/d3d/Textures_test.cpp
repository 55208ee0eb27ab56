// Texture objects on both devices through their interfaces: creation, the level chain, locks and their
// rules, the decoded texels every device samples, references, binding, and life across Reset and loss.
#include "d3d/d3d8.h"

#include "DeviceFixture.h"
#include "d3d/device/DeviceFaults.h"
#include "d3d/device/Texture.h"
#include "d3d/device/TextureFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace felvaro::test {
namespace {

using device::Texture;

using TextureTest = EachDeviceFixture;

// Each TEST_P below runs twice, once with D3DDEVTYPE_REF and once with D3DDEVTYPE_HAL, and
// GetParam() tells the body which run it is in. The lambda gives the two runs their name suffixes;
// GoogleTest needs these to be distinct and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Devices, TextureTest, ::testing::Values(D3DDEVTYPE_REF, D3DDEVTYPE_HAL),
                         [](const auto& info) { return std::string(DeviceTypeName(info.param)); });

// The texture behind the interface, for what the devices read of it.
const Texture& Inside(IDirect3DTexture8* texture) {
    // The cast goes from the public interface to the class that implements it. A null pointer
    // would give null here and be dereferenced, so callers assert that the texture was made before
    // they come this way.
    return *dynamic_cast<Texture*>(texture);
}

// The references an object holds now, read as the platform's programs do.
template <typename Object> ULONG CountOf(Object* object) {
    // Release returns the count after its own decrement, so the AddRef before it cancels out and
    // the result is the count as it stood before the call. The caller must hold a live reference.
    object->AddRef();
    return object->Release();
}

// A failed creation is recorded without stopping the test, and null is returned, which is why
// callers follow with ASSERT_NE. The managed pool is the default because its textures lock without
// D3DUSAGE_DYNAMIC. Usage comes last here, although CreateTexture takes it before the format.
IDirect3DTexture8* MakeTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT levels,
                               D3DFORMAT format, D3DPOOL pool = D3DPOOL_MANAGED, DWORD usage = 0) {
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(width, height, levels, usage, format, pool, &texture), D3D_OK);
    return texture;
}

// RECT has no comparison of its own, and four separate checks show which edge is wrong. Right and
// bottom are exclusive, one past the last texel.
void ExpectRegion(const RECT& region, LONG left, LONG top, LONG right, LONG bottom) {
    EXPECT_EQ(region.left, left);
    EXPECT_EQ(region.top, top);
    EXPECT_EQ(region.right, right);
    EXPECT_EQ(region.bottom, bottom);
}

// Writes bytes at texel (x, y) of a level through a lock of that one texel.
void WriteTexel(IDirect3DTexture8* texture, UINT level, LONG x, LONG y, const void* bytes, size_t size) {
    // The far edges are exclusive, so adding one to each coordinate covers exactly one texel. The
    // lock's pBits then points at that texel, and the copy needs no offset; size must not exceed
    // one texel of the format.
    const RECT texel{x, y, x + 1, y + 1};
    D3DLOCKED_RECT locked{};
    // A failed ASSERT leaves this helper but not the test that called it, so the test goes on and
    // its later checks fail as well.
    ASSERT_EQ(texture->LockRect(level, &locked, &texel, 0), D3D_OK);
    std::memcpy(locked.pBits, bytes, size);
    ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
}

TEST_P(TextureTest, LevelsZeroMakeTheFullChainHalvingEachSideDownToOne) {
    IDirect3DTexture8* texture = MakeTexture(m_device, 16, 4, 0, D3DFMT_A8R8G8B8);
    ASSERT_NE(texture, nullptr);
    // The chain runs until the longer side reaches one: 16, 8, 4, 2, 1 makes five levels. The
    // shorter side gets there first, at level 2, and stays at one from then on.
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
    // Levels are numbered 0 to 4, so 5 is the first index past the end.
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
    // Each row is meant to be wrong in one way. An 8x8 chain has four levels (8, 4, 2, 1), so
    // asking for 5 is one too many. The too-wide row is built from the caps, so it is one past the
    // limit whatever limit the device reports.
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
        // The pointer starts as a non-null dummy, so the null check after the call proves that a
        // refused creation wrote null and did not just leave the variable alone.
        IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
        EXPECT_EQ(m_device->CreateTexture(c.Width, c.Height, c.Levels, c.Usage, c.Format, c.Pool, &texture),
                  D3DERR_INVALIDCALL);
        EXPECT_EQ(texture, nullptr);
    }
    // With nowhere to put the result, the call has to refuse before it writes through the pointer.
    EXPECT_EQ(m_device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr),
              D3DERR_INVALIDCALL);
}

// Whatever the caps say about sizes that are not powers of two, creation agrees with them.
TEST_P(TextureTest, SizesThatAreNotPowersOfTwoAreMadeAsTheCapsSay) {
    D3DCAPS8 caps{};
    ASSERT_EQ(m_device->GetDeviceCaps(&caps), D3D_OK);
    // The two caps bits are read together. Without POW2 such sizes are unrestricted; with POW2
    // alone they are refused; with NONPOW2CONDITIONAL as well they are taken for a single level
    // but not for a chain.
    const bool pow2Only = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
    const bool conditional = (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) != 0;
    // Levels 1 and 0 differ only under the conditional caps: one level is then allowed, and the
    // full chain is refused.
    for (const UINT levels : {1u, 0u}) {
        SCOPED_TRACE("levels " + std::to_string(levels));
        IDirect3DTexture8* texture = nullptr;
        const HRESULT result =
            m_device->CreateTexture(12, 5, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
        const bool allowed = !pow2Only || (conditional && levels == 1);
        EXPECT_EQ(result, allowed ? D3D_OK : D3DERR_INVALIDCALL);
        if (texture != nullptr) {
            // Odd sides round down when halved, so 5 becomes 2 and 3 becomes 1, which gives four
            // levels.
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
    // Narrow channels widen by repeating their bits: five bits 10000 become 10000100, or 0x84, and
    // four bits 0x8 become 0x88. Formats without alpha decode as opaque, A8 decodes with black
    // colour, and luminance is copied to red, green and blue. In A8L8, 0x2040 is alpha 0x20 over
    // luminance 0x40.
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
        // The format query and the creation that follows are checked for the same format, so a
        // format offered but not made, or made but not offered, fails under its own name.
        EXPECT_EQ(
            m_direct3D->CheckDeviceFormat(0, GetParam(), D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, c.Format),
            D3D_OK);
        IDirect3DTexture8* texture = MakeTexture(m_device, 4, 2, 1, c.Format);
        ASSERT_NE(texture, nullptr);
        // The texel written is (3, 1), the last of the 4x2 level, so a mistake in row stride or
        // column lands elsewhere. TexelBytes limits the copy to the low bytes of Bits, which come
        // first in little-endian memory.
        WriteTexel(texture, 0, 3, 1, &c.Bits, device::TexelBytes(c.Format));
        const DWORD* decoded = Inside(texture).DecodedTexels(0);
        // Decoded texels are one DWORD each in rows of the level's width with no padding, so (3,
        // 1) is index 1 * 4 + 3 = 7.
        EXPECT_EQ(decoded[1 * 4 + 3], c.Expected);
        // Texel 0 was never written and serves as the sample of an untouched texel, whose decoded
        // value depends on the format: opaque black where there is no alpha, zero where there is.
        // For A8 the value is given outright as zero.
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
    // The right edge 9 is one past the 8 texels of level 0. The empty rectangle has left equal to
    // right. The last one fits level 0 but not level 1, which is 4x4, so bounds must be taken from
    // the level being locked.
    const RECT outside{4, 4, 9, 8};
    const RECT empty{2, 2, 2, 4};
    const RECT outsideLevel1{0, 0, 5, 4};
    // The calls are wrapped in lambdas so that they run in the loop below, under their own trace.
    // None of them may leave a lock behind: UnlockNotLocked depends on it, and so does the
    // successful lock after the loop.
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
    // This first lock to succeed also shows that the refused calls before it left level 0
    // unlocked.
    ASSERT_EQ(managed->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(managed->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL) << "a level is locked once";
    D3DLOCKED_RECT other{};
    EXPECT_EQ(managed->LockRect(1, &other, nullptr, 0), D3D_OK) << "the other levels lock on their own";
    EXPECT_EQ(managed->UnlockRect(1), D3D_OK);
    EXPECT_EQ(managed->UnlockRect(0), D3D_OK);
    // The first unlock ended the lock, so a second finds nothing to release and gets the same
    // error as an unlock that never had a lock.
    EXPECT_EQ(managed->UnlockRect(0), D3DERR_INVALIDCALL);
    managed->Release();
    inDefault->Release();
}

TEST_P(TextureTest, DynamicTexturesInTheDefaultPoolLockWithDiscard) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    // The same flag is refused on the managed texture of the test above; D3DUSAGE_DYNAMIC at
    // creation is what allows it, and also what lets a default-pool texture lock.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
    // Four texels of four bytes make 16, so the rows of this level carry no padding.
    EXPECT_EQ(locked.Pitch, 16);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    texture->Release();
}

// A lock of a rectangle gives the address of its first texel; what is written there reaches the decoded
// texels, the content version and the dirty region; a read-only lock changes none of them.
TEST_P(TextureTest, WritesReachTheDecodedTexelsAndTheDirtyRegion) {
    // L8 has one byte per texel, so byte offsets inside a lock are also column offsets.
    IDirect3DTexture8* texture = MakeTexture(m_device, 8, 4, 1, D3DFMT_L8);
    ASSERT_NE(texture, nullptr);
    // Taking a dirty region changes the texture, so this test needs a non-const reference, which
    // Inside does not give.
    Texture& inside = *dynamic_cast<Texture*>(texture);
    RECT region{};
    // TakeDirtyRegion hands over the region and clears it. The second call therefore returns
    // false, and the texture starts the rest of the test with nothing pending.
    ASSERT_TRUE(inside.TakeDirtyRegion(0, &region)) << "a new texture is dirty throughout";
    ExpectRegion(region, 0, 0, 8, 4);
    EXPECT_FALSE(inside.TakeDirtyRegion(0, &region));
    const UINT64 version = inside.ContentVersion();

    const RECT rect{5, 1, 7, 3};
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, &rect, 0), D3D_OK);
    ASSERT_GE(locked.Pitch, 8);
    // pBits addresses (5, 1), the rectangle's first texel, but Pitch is still the stride of the
    // whole level. One pitch plus one byte therefore moves one row down and one column right, to
    // (6, 2).
    BYTE* bits = static_cast<BYTE*>(locked.pBits);
    bits[0] = 0x10;                // (5, 1)
    bits[locked.Pitch + 1] = 0x20; // (6, 2)
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    // The version only has to grow; the size of the step is left open.
    EXPECT_GT(inside.ContentVersion(), version);
    EXPECT_EQ(inside.DecodedTexels(0)[1 * 8 + 5], 0xFF101010u);
    EXPECT_EQ(inside.DecodedTexels(0)[2 * 8 + 6], 0xFF202020u);
    // The stored bytes are addressed with the level's Pitch, while the decoded texels above use
    // its width. The two need not agree, so each array must keep its own stride.
    EXPECT_EQ(inside.Level(0).Bytes()[2 * inside.Level(0).Pitch() + 6], 0x20);
    // The region is the whole locked rectangle, although just two of its four texels were written:
    // the lock says what may have changed, not what did.
    ASSERT_TRUE(inside.TakeDirtyRegion(0, &region));
    ExpectRegion(region, 5, 1, 7, 3);

    // The version is sampled again after the write, so the read-only lock is compared with the
    // newest state.
    const UINT64 written = inside.ContentVersion();
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(inside.ContentVersion(), written);
    EXPECT_FALSE(inside.TakeDirtyRegion(0, &region));
    texture->Release();
}

// A lock of a level through its surface is the lock of that level of the texture.
TEST_P(TextureTest, WritesThroughALevelSurfaceReachThatLevel) {
    // Level 1 of this chain is 2x2, so texel (1, 1) is its last, at decoded index 1 * 2 + 1 = 3.
    IDirect3DTexture8* texture = MakeTexture(m_device, 4, 4, 0, D3DFMT_A4R4G4B4);
    ASSERT_NE(texture, nullptr);
    const Texture& inside = Inside(texture);
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(1, &surface), D3D_OK);
    const RECT texel{1, 1, 2, 2};
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, &texel, 0), D3D_OK);
    // The refused call is given the same structure that holds the surface's lock, and the write
    // below still goes through its pBits. A refused lock must therefore leave the structure as it
    // was.
    EXPECT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3DERR_INVALIDCALL) << "it is the same lock";
    // The nibbles read alpha F, red F, green 0, blue 0, which decode to 0xFFFF0000.
    const WORD red = 0xFF00;
    std::memcpy(locked.pBits, &red, 2);
    // The version is read after the write but before the unlock, so the growth checked below comes
    // from the unlock.
    const UINT64 version = inside.ContentVersion();
    ASSERT_EQ(surface->UnlockRect(), D3D_OK);
    EXPECT_EQ(surface->UnlockRect(), D3DERR_INVALIDCALL);
    EXPECT_GT(inside.ContentVersion(), version);
    EXPECT_EQ(inside.DecodedTexels(1)[1 * 2 + 1], 0xFFFF0000u);
    EXPECT_EQ(inside.DecodedTexels(0)[1 * 4 + 1], 0u) << "level 0 is untouched";
    // The surface answers with the texture's count: the one reference left is the caller's own on
    // the texture.
    EXPECT_EQ(surface->Release(), 1u);
    EXPECT_EQ(texture->Release(), 0u);
}

// A texture of the default pool, which cannot be locked, is filled by copying into its levels; the copy
// reaches the decoded texels as an unlock would.
TEST_P(TextureTest, CopiesIntoALevelReachItsDecodedTexels) {
    IDirect3DTexture8* texture = MakeTexture(m_device, 8, 8, 0, D3DFMT_R5G6B5, D3DPOOL_DEFAULT);
    ASSERT_NE(texture, nullptr);
    IDirect3DSurface8* image = nullptr;
    // The image has the texture's format because CopyRects converts nothing. Unlike the
    // default-pool texture, it can be locked and filled by hand.
    ASSERT_EQ(m_device->CreateImageSurface(4, 4, D3DFMT_R5G6B5, &image), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(image->LockRect(&locked, nullptr, 0), D3D_OK);
    for (int row = 0; row < 4; ++row) {
        // Pitch counts bytes, so the row is found with a byte pointer before the cast to 16-bit
        // texels.
        auto* texels = reinterpret_cast<WORD*>(static_cast<BYTE*>(locked.pBits) + row * locked.Pitch);
        for (int column = 0; column < 4; ++column) {
            texels[column] = 0x07E0; // green
        }
    }
    ASSERT_EQ(image->UnlockRect(), D3D_OK);
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(1, &level), D3D_OK);
    const Texture& inside = Inside(texture);
    const UINT64 version = inside.ContentVersion();
    // A 2x2 source placed at (1, 2) of the 4x4 level covers columns 1 and 2 of rows 2 and 3. The
    // checks below read two opposite corners of that square, (1, 2) and (2, 3), and then (1, 1),
    // just above it.
    const RECT source{0, 0, 2, 2};
    const POINT at{1, 2};
    ASSERT_EQ(m_device->CopyRects(image, &source, 1, level, &at), D3D_OK);
    EXPECT_GT(inside.ContentVersion(), version);
    EXPECT_EQ(inside.DecodedTexels(1)[2 * 4 + 1], 0xFF00FF00u);
    EXPECT_EQ(inside.DecodedTexels(1)[3 * 4 + 2], 0xFF00FF00u);
    EXPECT_EQ(inside.DecodedTexels(1)[1 * 4 + 1], 0xFF000000u) << "outside the copy";
    // One reference remains after the level goes, so the copy kept none on the texture.
    EXPECT_EQ(level->Release(), 1u);
    EXPECT_EQ(image->Release(), 0u);
    EXPECT_EQ(texture->Release(), 0u);
}

// D3DLOCK_NO_DIRTY_UPDATE writes count only from the AddDirtyRect that names them, on every level it
// covers.
TEST_P(TextureTest, WritesWithoutDirtyUpdateWaitForAddDirtyRect) {
    IDirect3DTexture8* texture = MakeTexture(m_device, 8, 8, 0, D3DFMT_A8);
    ASSERT_NE(texture, nullptr);
    Texture& inside = *dynamic_cast<Texture*>(texture);
    RECT region{};
    // A new texture is dirty throughout, so the regions of its four levels are emptied first. What
    // is taken later then comes from this test's own writes.
    for (UINT level = 0; level < inside.LevelCount(); ++level) {
        inside.TakeDirtyRegion(level, &region);
    }
    const RECT texel{6, 2, 7, 3};
    D3DLOCKED_RECT locked{};
    // With this flag the unlock neither decodes the bytes nor marks a region, so until
    // AddDirtyRect the decoded texel keeps its old value of zero.
    ASSERT_EQ(texture->LockRect(0, &locked, &texel, D3DLOCK_NO_DIRTY_UPDATE), D3D_OK);
    *static_cast<BYTE*>(locked.pBits) = 0xC0;
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(inside.DecodedTexels(0)[2 * 8 + 6], 0u);
    EXPECT_FALSE(inside.TakeDirtyRegion(0, &region));

    const RECT outside{6, 2, 9, 3};
    // The right edge 9 lies past the width of 8. The refusal must mark nothing, as the region
    // taken after the valid call has to be exactly that texel.
    EXPECT_EQ(texture->AddDirtyRect(&outside), D3DERR_INVALIDCALL);
    ASSERT_EQ(texture->AddDirtyRect(&texel), D3D_OK);
    // AddDirtyRect itself brings the decoded texel up to date, with no further lock. The byte 0xC0
    // becomes alpha over black.
    EXPECT_EQ(inside.DecodedTexels(0)[2 * 8 + 6], 0xC0000000u);
    ASSERT_TRUE(inside.TakeDirtyRegion(0, &region));
    ExpectRegion(region, 6, 2, 7, 3);
    // (6, 2) of 8x8 lies in texel (1, 0) of the 2x2 level and in the 1x1 level.
    ASSERT_TRUE(inside.TakeDirtyRegion(2, &region));
    // Near edges round down and far edges round up. On the quarter-size level, left 6 / 4 gives 1
    // and right 7 / 4 gives 2, while top 2 / 4 gives 0 and bottom 3 / 4 gives 1.
    ExpectRegion(region, 1, 0, 2, 1);
    ASSERT_TRUE(inside.TakeDirtyRegion(3, &region));
    ExpectRegion(region, 0, 0, 1, 1);
    // A region's far edges round outwards on the smaller levels.
    ASSERT_TRUE(inside.TakeDirtyRegion(1, &region));
    // At half size, left 6 gives 3 and right 7 rounds up to 4; top 2 gives 1 and bottom 3 rounds
    // up to 2. Rounding the far edges down would make the region empty.
    ExpectRegion(region, 3, 1, 4, 2);
    const RECT wide{0, 1, 5, 3};
    ASSERT_EQ(texture->AddDirtyRect(&wide), D3D_OK);
    ASSERT_TRUE(inside.TakeDirtyRegion(1, &region));
    // Here the top 1 rounds down to 0, while right 5 and bottom 3 round up to 3 and 2. The earlier
    // region of this level was taken already, so it is not merged in.
    ExpectRegion(region, 0, 0, 3, 2);
    texture->Release();
}

// A level surface and a binding each hold one reference on the texture, and the texture one on the
// device while its caller holds it; every count returns to where it was.
TEST_P(TextureTest, SurfacesAndBindingsHoldReferences) {
    IDirect3DTexture8* texture = MakeTexture(m_device, 4, 4, 0, D3DFMT_A8R8G8B8);
    ASSERT_NE(texture, nullptr);
    // One reference is the fixture's and the other is the texture's, held while the caller has the
    // texture.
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
    // GetContainer added a reference, so releasing it goes back to two: the caller's and the
    // surface's. GetDevice below behaves the same way for the device.
    EXPECT_EQ(container->Release(), 2u);
    IDirect3DDevice8* owner = nullptr;
    ASSERT_EQ(surface->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, m_device);
    EXPECT_EQ(owner->Release(), 2u);
    // A 4x4 chain has levels 0 to 2. The surface from the earlier call is still needed and is
    // released further down, so this refusal must leave the pointer unchanged, whereas a refused
    // CreateTexture sets its pointer to null.
    EXPECT_EQ(texture->GetSurfaceLevel(3, &surface), D3DERR_INVALIDCALL);

    ASSERT_EQ(m_device->SetTexture(2, texture), D3D_OK);
    // Three holders are now counted: the caller, the level surface and the binding at stage 2.
    EXPECT_EQ(CountOf(texture), 3u);
    ASSERT_EQ(m_device->SetTexture(2, texture), D3D_OK);
    EXPECT_EQ(CountOf(texture), 3u) << "binding again holds no second reference";
    IDirect3DBaseTexture8* bound = nullptr;
    ASSERT_EQ(m_device->GetTexture(2, &bound), D3D_OK);
    EXPECT_EQ(bound, texture);
    EXPECT_EQ(bound->Release(), 3u);
    // An empty stage is not an error: the call succeeds and overwrites the pointer with null.
    ASSERT_EQ(m_device->GetTexture(3, &bound), D3D_OK);
    EXPECT_EQ(bound, nullptr);

    // The surface goes before the binding, leaving the caller and stage 2. Clearing the stage then
    // leaves just the caller, whose release ends the texture and gives the device back its
    // reference.
    EXPECT_EQ(surface->Release(), 2u);
    ASSERT_EQ(m_device->SetTexture(2, nullptr), D3D_OK);
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(CountOf(m_device), 1u);
}

// A backing that says when it goes: it goes with its texture.
class WatchedBacking final : public device::TextureBacking {
public:
    // The flag is borrowed, not owned, so it must outlive the backing, which writes to it on
    // destruction.
    explicit WatchedBacking(bool* destroyed) : m_destroyed(destroyed) {}
    ~WatchedBacking() override { *m_destroyed = true; }

private:
    bool* m_destroyed;
};

// A texture the caller has released but the device still binds does not keep the device alive, is handed
// out again with a reference that holds the device once more, and goes with the device's last release.
TEST_P(TextureTest, ReleasedDeviceFreesTheTexturesOnlyItBinds) {
    IDirect3DTexture8* texture = MakeTexture(m_device, 4, 4, 1, D3DFMT_A8R8G8B8);
    ASSERT_NE(texture, nullptr);
    bool destroyed = false;
    // The backing is handed over to the texture, so its destructor is the test's evidence of when
    // the texture itself is destroyed; the pointer alone could not show that.
    dynamic_cast<Texture*>(texture)->SetBacking(std::make_unique<WatchedBacking>(&destroyed));
    ASSERT_EQ(m_device->SetTexture(0, texture), D3D_OK);
    // The reference left is the binding's. With the caller's gone, the texture also lets go of the
    // device; otherwise device and texture would hold each other and neither could reach zero.
    EXPECT_EQ(texture->Release(), 1u);
    EXPECT_EQ(CountOf(m_device), 1u) << "only the caller holds the device now";
    IDirect3DBaseTexture8* bound = nullptr;
    ASSERT_EQ(m_device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(CountOf(m_device), 2u) << "a reference handed out holds the device again";
    // Releasing the reference from GetTexture puts things back: the binding still holds the
    // texture, and the texture no longer holds the device.
    EXPECT_EQ(bound->Release(), 1u);
    EXPECT_EQ(CountOf(m_device), 1u);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(m_device->Release(), 0u);
    // The device has just been destroyed, so the fixture's pointer is cleared before later code
    // can use it.
    m_device = nullptr;
    EXPECT_TRUE(destroyed) << "the texture went with the device";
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
    // The second device is a reference device in both runs, so the foreign texture is refused
    // whether or not the two devices are of the same type.
    ASSERT_EQ(m_direct3D->CreateDevice(0, D3DDEVTYPE_REF, m_window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                       &m_parameters, &other),
              D3D_OK);
    IDirect3DTexture8* foreign = MakeTexture(other, 4, 4, 1, D3DFMT_A8R8G8B8);
    EXPECT_EQ(m_device->SetTexture(0, foreign), D3DERR_INVALIDCALL) << "a texture of another device";
    // Stages run from 0 to 7, so 8 is refused even when the call would only clear it.
    EXPECT_EQ(m_device->SetTexture(8, nullptr), D3DERR_INVALIDCALL);
    // The texture goes before its device. The zero counts here and below also show that the
    // refused SetTexture calls kept no reference.
    EXPECT_EQ(foreign->Release(), 0u);
    EXPECT_EQ(other->Release(), 0u);
    EXPECT_EQ(system->Release(), 0u);
}

// Managed textures keep their texels through Reset, which drops the bindings; a texture in the default
// pool blocks Reset until it is released.
TEST_P(TextureTest, ResetKeepsManagedTexturesAndWaitsForDefaultOnes) {
    IDirect3DTexture8* managed = MakeTexture(m_device, 4, 4, 1, D3DFMT_X8R8G8B8);
    ASSERT_NE(managed, nullptr);
    // The unused top byte is zero on purpose: the decoded texel must show it as 0xFF, while the
    // stored texel read back at the end must still have it as zero.
    const DWORD texel = 0x00123456u;
    WriteTexel(managed, 0, 1, 1, &texel, 4);
    ASSERT_EQ(m_device->SetTexture(0, managed), D3D_OK);
    IDirect3DTexture8* inDefault = MakeTexture(m_device, 4, 4, 1, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    ASSERT_NE(inDefault, nullptr);
    Host().SetDisplayMode(0, {1024, 768, 60, 32});
    // The refused Reset must leave the device in a state where the same call succeeds once the
    // default-pool texture is gone.
    EXPECT_EQ(m_device->Reset(&m_parameters), D3DERR_INVALIDCALL);
    EXPECT_EQ(inDefault->Release(), 0u);
    ASSERT_EQ(m_device->Reset(&m_parameters), D3D_OK);
    // A non-null dummy again, so that null afterwards means GetTexture wrote it.
    IDirect3DBaseTexture8* bound = reinterpret_cast<IDirect3DBaseTexture8*>(1);
    ASSERT_EQ(m_device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, nullptr) << "Reset drops the bindings";
    EXPECT_EQ(CountOf(managed), 1u);
    // Texel (1, 1) of a level four wide is decoded index 1 * 4 + 1 = 5.
    EXPECT_EQ(Inside(managed).DecodedTexels(0)[5], 0xFF123456u);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(managed->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Dividing the byte pitch by 4 turns it into a stride in DWORDs, so the index is one row down
    // and one column across.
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
    // SetLOD returns the value it replaces, here the 2 set just before. The 8x8 chain ends at
    // level 3, so 9 is cut to 3.
    EXPECT_EQ(managed->SetLOD(9), 2u);
    EXPECT_EQ(managed->GetLOD(), 3u) << "held to the last level";
    EXPECT_EQ(Inside(managed).LodLevel(), 3u);
    EXPECT_EQ(managed->SetPriority(5), 0u);
    EXPECT_EQ(managed->GetPriority(), 5u);
    // Outside the managed pool both setters do nothing and answer zero, and the getters go on
    // returning zero.
    EXPECT_EQ(system->SetLOD(2), 0u);
    EXPECT_EQ(system->GetLOD(), 0u);
    EXPECT_EQ(system->SetPriority(5), 0u);
    EXPECT_EQ(system->GetPriority(), 0u);
    EXPECT_EQ(managed->GetType(), D3DRTYPE_TEXTURE);
    managed->Release();
    system->Release();
}

// What CheckDeviceFormat answers for a texture is what CreateTexture does.
TEST_P(TextureTest, CheckDeviceFormatAnswersAsCreateTextureDoes) {
    // The first ten formats are the ones textures are made of, and the last four are not, so both
    // answers of CheckDeviceFormat occur.
    const D3DFORMAT formats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5,
                                 D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4, D3DFMT_A8,
                                 D3DFMT_L8,       D3DFMT_A8L8,     D3DFMT_R8G8B8,   D3DFMT_D16,
                                 D3DFMT_INDEX16,  D3DFMT_UNKNOWN};
    struct Use {
        DWORD Usage;
        D3DPOOL Pool;
    };
    // The usages are paired with the default pool because a dynamic texture in the managed pool is
    // refused whatever its format, which would hide the answer about the format.
    const Use uses[] = {
        {0, D3DPOOL_MANAGED}, {D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT}, {D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT}};
    UINT made = 0;
    for (const D3DFORMAT format : formats) {
        for (const Use& use : uses) {
            SCOPED_TRACE("format " + std::to_string(format) + " usage " + std::to_string(use.Usage));
            const HRESULT answer = m_direct3D->CheckDeviceFormat(0, GetParam(), D3DFMT_X8R8G8B8, use.Usage,
                                                                 D3DRTYPE_TEXTURE, format);
            IDirect3DTexture8* texture = nullptr;
            const HRESULT created = m_device->CreateTexture(8, 8, 1, use.Usage, format, use.Pool, &texture);
            // Success is compared, not the codes, since a refusal reads D3DERR_NOTAVAILABLE from
            // the query and D3DERR_INVALIDCALL from creation.
            EXPECT_EQ(created == D3D_OK, answer == D3D_OK);
            EXPECT_EQ(answer == D3D_OK || answer == D3DERR_NOTAVAILABLE, true);
            if (texture != nullptr) {
                ++made;
                texture->Release();
            }
        }
    }
    // Agreement alone would also hold if both calls refused everything. Ten formats in two uses
    // that work give at least 20 textures.
    EXPECT_GE(made, 20u) << "the ten texture formats, managed and dynamic";
}

// ValidateDevice and the draws agree with the caps on every operation of colour and alpha.
TEST_P(TextureTest, ValidateDeviceAgreesWithTheCapsOnEveryOperation) {
    D3DCAPS8 caps{};
    ASSERT_EQ(m_device->GetDeviceCaps(&caps), D3D_OK);
    DWORD passes = 0;
    EXPECT_EQ(m_device->ValidateDevice(nullptr), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_device->ValidateDevice(&passes), D3D_OK) << "the default stages";
    EXPECT_EQ(passes, 1u);
    // The loop begins just after D3DTOP_DISABLE, which ends the stages and has no part in this
    // comparison. The caps bit of an operation is one below its number: D3DTOP_SELECTARG1 is 2 and
    // has bit 1, and D3DTOP_LERP is 26 and has bit 25.
    for (DWORD op = D3DTOP_SELECTARG1; op <= D3DTOP_LERP; ++op) {
        SCOPED_TRACE("operation " + std::to_string(op));
        const bool offered = (caps.TextureOpCaps & (1u << (op - 1))) != 0;
        ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_COLOROP, op), D3D_OK);
        EXPECT_EQ(m_device->ValidateDevice(&passes), offered ? D3D_OK : D3DERR_UNSUPPORTEDCOLOROPERATION);
        // The colour operation goes back to a plain one before the alpha operation is tried, so a
        // refusal can come from the alpha side alone and carries its own error code.
        ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
        ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, op), D3D_OK);
        EXPECT_EQ(m_device->ValidateDevice(&passes), offered ? D3D_OK : D3DERR_UNSUPPORTEDALPHAOPERATION);
        ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), D3D_OK);
    }
    ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE), D3D_OK);
    EXPECT_EQ(m_device->ValidateDevice(&passes), D3D_OK) << "alpha off under colour passes the alpha on";
}

// A draw whose stages the device cannot honour draws nothing and says so; once they are put right it draws.
TEST_P(TextureTest, DrawWithStatesTheDeviceRefusesIsRefused) {
    UseScreenSpaceColors();
    // The three corners share one colour, so a covered pixel reads plain red with nothing to
    // interpolate.
    BindVertices(std::vector<ColoredVertex>{{-1.5f, -1.5f, 0.5f, 0xFFFF0000u},
                                            {-1.5f, 1.5f, 0.5f, 0xFFFF0000u},
                                            {1.5f, 1.5f, 0.5f, 0xFFFF0000u}},
                 ColoredFvf);
    EXPECT_EQ(DrawList(0, 1), D3D_OK) << "a first draw, so that the next sees only what changes after it";
    // The blue clear makes the two outcomes distinct at the sampled pixel: blue if the next draw
    // was refused, red if it went through.
    ASSERT_EQ(ClearAll(0xFF0000FFu), D3D_OK);
    // The state changes after a draw that succeeded, so the device must check its stages again and
    // not rely on the earlier result.
    ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP), D3D_OK);
    DWORD passes = 0;
    ASSERT_EQ(m_device->ValidateDevice(&passes), D3DERR_UNSUPPORTEDCOLOROPERATION) << "no device bump-maps";
    EXPECT_EQ(DrawList(0, 1), D3DERR_INVALIDCALL);
    ASSERT_EQ(Present(), D3D_OK);
    EXPECT_EQ(Pixel(2, 8), 0xFF0000FFu) << "nothing was drawn";
    ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    // Nothing but the stage state was put right, so the refused draw must not have disturbed the
    // vertices or other states it was given.
    EXPECT_EQ(DrawList(0, 1), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    EXPECT_EQ(Pixel(2, 8), 0xFFFF0000u);
}

// The stages and textures a draw may use, and the filters and address modes of a stage with a texture,
// are those the caps name.
TEST_P(TextureTest, ValidateDeviceAgreesWithTheCapsOnStagesAndSamplers) {
    D3DCAPS8 caps{};
    ASSERT_EQ(m_device->GetDeviceCaps(&caps), D3D_OK);
    DWORD passes = 0;
    // Stages stay enabled from one pass to the next, so at a given pass stages 0 to stage are
    // active, which is stage + 1 of them. With a limit of 2, for example, stage 1 passes and stage
    // 2 is one too many.
    for (DWORD stage = 1; stage < 8; ++stage) {
        SCOPED_TRACE("stages " + std::to_string(stage + 1));
        ASSERT_EQ(m_device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
        ASSERT_EQ(m_device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), D3D_OK);
        EXPECT_EQ(m_device->ValidateDevice(&passes),
                  stage < caps.MaxTextureBlendStages ? D3D_OK : D3DERR_TOOMANYOPERATIONS);
    }
    // Disabling stage 1 ends the chain there, so the higher stages set in the loop no longer
    // count.
    ASSERT_EQ(m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE), D3D_OK);
    IDirect3DTexture8* texture = MakeTexture(m_device, 4, 4, 0, D3DFMT_A8R8G8B8);
    ASSERT_NE(texture, nullptr);
    // A stage's filters and address modes matter once it has a texture, so one is bound before
    // they are tried.
    ASSERT_EQ(m_device->SetTexture(0, texture), D3D_OK);
    // A device that offers no simultaneous textures refuses the binding itself, so the sampler
    // cases below would tell nothing, and the test ends here.
    if (caps.MaxSimultaneousTextures == 0) {
        EXPECT_EQ(m_device->ValidateDevice(&passes), D3DERR_TOOMANYOPERATIONS) << "no texture can be drawn";
        texture->Release();
        return;
    }
    struct Sampler {
        D3DTEXTURESTAGESTATETYPE Type;
        DWORD Value;
        DWORD Cap; // 0: never offered
        HRESULT Refusal;
    };
    // A zero in Cap marks a value that no caps bit can offer, such as no minification filter. The
    // W address is checked too, although a two-dimensional texture has no third coordinate.
    const Sampler samplers[] = {
        {D3DTSS_MAGFILTER, D3DTEXF_POINT, D3DPTFILTERCAPS_MAGFPOINT, D3DERR_UNSUPPORTEDTEXTUREFILTER},
        {D3DTSS_MAGFILTER, D3DTEXF_LINEAR, D3DPTFILTERCAPS_MAGFLINEAR, D3DERR_UNSUPPORTEDTEXTUREFILTER},
        {D3DTSS_MAGFILTER, D3DTEXF_ANISOTROPIC, D3DPTFILTERCAPS_MAGFANISOTROPIC,
         D3DERR_UNSUPPORTEDTEXTUREFILTER},
        {D3DTSS_MINFILTER, D3DTEXF_LINEAR, D3DPTFILTERCAPS_MINFLINEAR, D3DERR_UNSUPPORTEDTEXTUREFILTER},
        {D3DTSS_MINFILTER, D3DTEXF_ANISOTROPIC, D3DPTFILTERCAPS_MINFANISOTROPIC,
         D3DERR_UNSUPPORTEDTEXTUREFILTER},
        {D3DTSS_MINFILTER, D3DTEXF_NONE, 0, D3DERR_UNSUPPORTEDTEXTUREFILTER},
        {D3DTSS_MIPFILTER, D3DTEXF_POINT, D3DPTFILTERCAPS_MIPFPOINT, D3DERR_UNSUPPORTEDTEXTUREFILTER},
        {D3DTSS_MIPFILTER, D3DTEXF_LINEAR, D3DPTFILTERCAPS_MIPFLINEAR, D3DERR_UNSUPPORTEDTEXTUREFILTER},
        {D3DTSS_ADDRESSU, D3DTADDRESS_MIRROR, D3DPTADDRESSCAPS_MIRROR, D3DERR_CONFLICTINGRENDERSTATE},
        {D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP, D3DPTADDRESSCAPS_CLAMP, D3DERR_CONFLICTINGRENDERSTATE},
        {D3DTSS_ADDRESSU, D3DTADDRESS_BORDER, D3DPTADDRESSCAPS_BORDER, D3DERR_CONFLICTINGRENDERSTATE},
        {D3DTSS_ADDRESSW, D3DTADDRESS_MIRRORONCE, D3DPTADDRESSCAPS_MIRRORONCE, D3DERR_CONFLICTINGRENDERSTATE},
    };
    for (const Sampler& sampler : samplers) {
        SCOPED_TRACE("state " + std::to_string(sampler.Type) + " value " + std::to_string(sampler.Value));
        DWORD before = 0;
        // The old value is kept and put back after the check, so a refused state does not carry
        // over into the next case.
        ASSERT_EQ(m_device->GetTextureStageState(0, sampler.Type, &before), D3D_OK);
        ASSERT_EQ(m_device->SetTextureStageState(0, sampler.Type, sampler.Value), D3D_OK);
        // The expected refusal also tells which caps field the bit belongs to: filter errors go
        // with TextureFilterCaps, the address-mode conflict with TextureAddressCaps.
        const DWORD capsField = sampler.Refusal == D3DERR_UNSUPPORTEDTEXTUREFILTER ? caps.TextureFilterCaps
                                                                                   : caps.TextureAddressCaps;
        const bool offered = sampler.Cap != 0 && (capsField & sampler.Cap) != 0;
        EXPECT_EQ(m_device->ValidateDevice(&passes), offered ? D3D_OK : sampler.Refusal);
        ASSERT_EQ(m_device->SetTextureStageState(0, sampler.Type, before), D3D_OK);
    }
    texture->Release();
}

// A lost device (a lost OpenGL context, a change of display mode) loses nothing of a managed or
// system-memory texture: it locks while the device is lost and keeps its texels through the Reset.
TEST_P(TextureTest, TexturesKeepTheirTexelsThroughALostDevice) {
    IDirect3DTexture8* managed = MakeTexture(m_device, 8, 8, 0, D3DFMT_R5G6B5);
    IDirect3DTexture8* system = MakeTexture(m_device, 8, 8, 1, D3DFMT_A8L8, D3DPOOL_SYSTEMMEM);
    ASSERT_NE(managed, nullptr);
    ASSERT_NE(system, nullptr);
    const WORD blue = 0x001F;
    // This texel is written before the loss and on level 1, which is 4x4. The writes further down
    // happen during the loss, so both kinds must come through the Reset.
    WriteTexel(managed, 1, 3, 2, &blue, 2);
    ASSERT_EQ(m_device->SetTexture(0, managed), D3D_OK);
    // The hardware device loses its OpenGL contexts, while the reference device is sent into the
    // same need for Reset by a change of display mode.
    if (GetParam() == D3DDEVTYPE_HAL) {
        Host().LoseOpenGLContexts();
    } else {
        Host().SetDisplayMode(0, {1024, 768, 60, 32});
    }
    // The hardware device answers lost the first time and ready for Reset when asked again below;
    // the reference device is ready for Reset at once.
    EXPECT_EQ(m_device->TestCooperativeLevel(),
              GetParam() == D3DDEVTYPE_HAL ? D3DERR_DEVICELOST : D3DERR_DEVICENOTRESET);
    const WORD grey = 0x8040;
    WriteTexel(system, 0, 7, 7, &grey, 2);
    WriteTexel(managed, 0, 0, 0, &blue, 2);
    ASSERT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(m_device->Reset(&m_parameters), D3D_OK);
    // Level 1 is four wide, so (3, 2) is index 11. In the system texture, (7, 7) of 8x8 is index
    // 63, and 0x8040 gives alpha 0x80 over grey 0x40.
    EXPECT_EQ(Inside(managed).DecodedTexels(1)[2 * 4 + 3], 0xFF0000FFu);
    EXPECT_EQ(Inside(managed).DecodedTexels(0)[0], 0xFF0000FFu);
    EXPECT_EQ(Inside(system).DecodedTexels(0)[63], 0x80404040u);
    ASSERT_EQ(m_device->SetTexture(0, managed), D3D_OK) << "and is bound again";
    // The one reference left belongs to the new binding at stage 0; the system texture was never
    // bound and goes at once.
    EXPECT_EQ(managed->Release(), 1u);
    EXPECT_EQ(system->Release(), 0u);
}

// A failure to allocate any block of a texture answers E_OUTOFMEMORY, gives out nothing and leaves no
// reference on the device.
TEST_P(TextureTest, FailedAllocationGivesOutNothingAndKeepsNoReference) {
    // A 4x4 chain has three levels, so a texture takes 1 + 3 * 3 = 10 allocations, and each pass
    // fails the next of them. If a texture came to need more, the bound would have to grow for the
    // new ones to be covered; if fewer, the last pass would succeed and fail the test.
    for (unsigned failing = 1; failing <= 10; ++failing) {
        SCOPED_TRACE("allocation " + std::to_string(failing) + " of a texture fails");
        Host().Faults().Fail(DeviceFaults::Allocation, FaultRule::Once(failing));
        IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
        EXPECT_EQ(m_device->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
                  E_OUTOFMEMORY);
        EXPECT_EQ(texture, nullptr);
        // The device is back to the fixture's single reference, so a texture that got partway was
        // taken down completely, its hold on the device included.
        EXPECT_EQ(CountOf(m_device), 1u);
        // The rule is removed before the next pass sets its own, and before the creation after the
        // loop, which must succeed.
        Host().Faults().Clear();
    }
    IDirect3DTexture8* texture = MakeTexture(m_device, 4, 4, 0, D3DFMT_A8R8G8B8);
    ASSERT_NE(texture, nullptr) << "one texture object and three blocks for each of its three levels";
    EXPECT_EQ(texture->Release(), 0u);
}

} // namespace
} // namespace felvaro::test
