// Resource lookup by type and name, strings, version blocks, and images decoded from resource bytes.
#include "support/HeadlessFixture.h"

#include <gmock/gmock.h>

#include <cstring>

using felvaro::test::HeadlessFixture;

namespace {

// Writes a device-independent bitmap the way an image file holds one: header, palette, rows bottom-up,
// each padded to 4 bytes. indices are palette indices, top row first.
std::vector<BYTE> MakeDib(int width, int height, WORD bitCount, const std::vector<DWORD>& palette,
                          const std::vector<int>& indices, bool withFileHeader) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = width;
    // A positive height declares the rows as bottom-up, which the row loop below must match.
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bitCount;
    header.biClrUsed = static_cast<DWORD>(palette.size());
    // Rounds the row's bits up to whole 32-bit units: 3 pixels at 4 bits are 12 bits, (12 + 31) /
    // 32 = 1 unit, so 4 bytes.
    size_t stride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
    std::vector<BYTE> bytes(sizeof(header));
    std::memcpy(bytes.data(), &header, sizeof(header));
    for (DWORD color : palette) { // 0x00RRGGBB, stored blue, green, red, 0
        bytes.insert(bytes.end(), {BYTE(color), BYTE(color >> 8), BYTE(color >> 16), 0});
    }
    // The indices come top row first, so walking the rows backwards puts the bottom row first in
    // the file.
    for (int row = height - 1; row >= 0; --row) {
        std::vector<BYTE> line(stride, 0);
        for (int x = 0; x < width; ++x) {
            int index = indices[static_cast<size_t>(row * width + x)];
            if (bitCount == 4) {
                // Two pixels share a byte, the left one in the high half: indices 1, 2, 3 become
                // 0x12, 0x30. An index above 15 would spill into its neighbour or be cut off.
                line[static_cast<size_t>(x / 2)] |= static_cast<BYTE>(x % 2 == 0 ? index << 4 : index);
            } else {
                // Any depth other than 4 ends up here with one byte per pixel, so callers pass
                // only 4 or 8.
                line[static_cast<size_t>(x)] = static_cast<BYTE>(index);
            }
        }
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    if (withFileHeader) {
        BITMAPFILEHEADER file{};
        file.bfType = 0x4D42;
        file.bfSize = static_cast<DWORD>(sizeof(file) + bytes.size());
        // The pixels start after both headers and the palette; with four colours that is 14 + 40 +
        // 16 = 70.
        file.bfOffBits = static_cast<DWORD>(sizeof(file) + sizeof(header) + palette.size() * 4);
        std::vector<BYTE> full(sizeof(file));
        std::memcpy(full.data(), &file, sizeof(file));
        full.insert(full.end(), bytes.begin(), bytes.end());
        return full;
    }
    return bytes;
}

// An .ico file with one 4-bit image per size; every image is palette colour 1 except its top-left
// pixel, which is masked out (transparent).
std::vector<BYTE> MakeIcon(const std::vector<int>& sizes) {
    std::vector<std::vector<BYTE>> images;
    for (int size : sizes) {
        std::vector<int> indices(static_cast<size_t>(size * size), 1);
        std::vector<BYTE> image = MakeDib(size, size, 4, {0x000000, 0x0000FF}, indices, false);
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(image.data());
        // Doubled only after MakeDib has run, because MakeDib takes the height as its number of
        // colour rows.
        header->biHeight = size * 2; // colour rows and mask rows
        // The mask has one bit per pixel, padded like the colour rows; sizes 16 and 32 both give 4
        // bytes.
        size_t maskStride = ((static_cast<size_t>(size) + 31) / 32) * 4;
        for (int row = size - 1; row >= 0; --row) {
            std::vector<BYTE> line(maskStride, 0);
            // Mask rows are bottom-up too, so the top row is written last; its highest bit belongs
            // to the leftmost pixel.
            if (row == 0) {
                line[0] = 0x80;
            }
            image.insert(image.end(), line.begin(), line.end());
        }
        images.push_back(image);
    }
    std::vector<BYTE> file = {0, 0, 1, 0, BYTE(sizes.size()), 0};
    // The images follow the 6-byte header and one 16-byte entry per image, so with two sizes the
    // first starts at 38.
    size_t offset = 6 + 16 * sizes.size();
    for (size_t index = 0; index < sizes.size(); ++index) {
        // For sizes 16 and 32 this gives 40 + 8 + 128 + 64 = 240 bytes and 40 + 8 + 512 + 128 =
        // 688 bytes, so the second image starts at 38 + 240 = 278.
        DWORD bytes = static_cast<DWORD>(images[index].size());
        auto at = static_cast<DWORD>(offset);
        // Size and offset are written low byte first. Width and height have one byte each, so
        // sizes must stay below 256.
        file.insert(file.end(), {BYTE(sizes[index]), BYTE(sizes[index]), 16, 0, 1, 0, 4, 0, BYTE(bytes),
                                 BYTE(bytes >> 8), BYTE(bytes >> 16), BYTE(bytes >> 24), BYTE(at),
                                 BYTE(at >> 8), BYTE(at >> 16), BYTE(at >> 24)});
        offset += bytes;
    }
    // Must keep the order of the entries, since their offsets were added up in that order.
    for (const auto& image : images) {
        file.insert(file.end(), image.begin(), image.end());
    }
    return file;
}

const STRINGTABLEENTRY s_strings[] = {{57344, "Felvaro"}, {57600, "Create a new document\nNew"}};
// Reuses id 57344 with another text, so a lookup shows which registration wins.
const STRINGTABLEENTRY s_laterStrings[] = {{57344, "Renamed"}};
const ACCEL s_accelerators[] = {{FVIRTKEY | FCONTROL, 'N', 57600}, {FVIRTKEY | FCONTROL, 'O', 57601}};
const VERSIONSTRING s_versionStrings[] = {{"FileVersion", "1, 0, 0, 1"}, {"CompanyName", ""}};
// The string table's name is the translation pair in hexadecimal: 0x0409 for the language, then
// 04B0, which is 1200. Queries by path depend on the two agreeing.
const VERSIONINFO s_version = {{VS_FFI_SIGNATURE, VS_FFI_STRUCVERSION, 0x00010000, 0x00000001, 0x00010000,
                                0x00000001, VS_FFI_FILEFLAGSMASK, 0, VOS__WINDOWS32, VFT_APP, VFT2_UNKNOWN, 0,
                                0},
                               "040904B0",
                               s_versionStrings,
                               2,
                               {0x0409, 1200}};
const WORD s_toolbar[] = {1, 16, 15, 2, 57600, 0};

class ResourcesTest : public HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        // Registrations outlive a host, so they are cleared on both sides of a test; otherwise
        // entries from one test would answer lookups in the next.
        UnregisterAllResources();
    }
    void TearDown() override {
        UnregisterAllResources();
        HeadlessFixture::TearDown();
    }
};

TEST_F(ResourcesTest, FindsEntriesByTypeAndName) {
    static const RESOURCEENTRY entries[] = {
        {RT_STRING, MAKEINTRESOURCE(1), 1033, s_strings, sizeof(s_strings)},
        {RT_ACCELERATOR, MAKEINTRESOURCE(128), 1033, s_accelerators, sizeof(s_accelerators)},
        {RT_TOOLBAR, MAKEINTRESOURCE(128), 1033, s_toolbar, sizeof(s_toolbar)},
        {RT_VERSION, "Version", 1033, &s_version, sizeof(s_version)},
    };
    ASSERT_TRUE(RegisterResources(entries, 4));
    HRSRC toolbar = FindResource(nullptr, MAKEINTRESOURCE(128), RT_TOOLBAR);
    ASSERT_NE(toolbar, nullptr);
    // The result is the registered pointer itself, not a copy, so the data must stay alive as long
    // as it is registered. The tables in these tests are static for that reason.
    EXPECT_EQ(LockResource(LoadResource(nullptr, toolbar)), s_toolbar);
    EXPECT_EQ(SizeofResource(nullptr, toolbar), sizeof(s_toolbar));
    EXPECT_NE(FindResource(nullptr, "#128", RT_TOOLBAR), nullptr) << "\"#128\" names resource 128";
    EXPECT_NE(FindResource(nullptr, "VERSION", RT_VERSION), nullptr)
        << "names compare without regard to case";

    // Toolbars are registered but none is named 129, so the name is reported missing. The menu
    // lookup below fails earlier, as no entry has that type, and gives a different error.
    EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(129), RT_TOOLBAR), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(128), RT_MENU), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));

    HACCEL table = LoadAccelerators(nullptr, MAKEINTRESOURCE(128));
    ASSERT_NE(table, nullptr);
    // With no buffer the call only counts the entries.
    EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 2);
}

TEST_F(ResourcesTest, LoadersBuildFromTheirResourceOrKeepTheLookupsReasonForFailing) {
    static const MENUITEMTEMPLATE menu[] = {{MF_POPUP | MF_END, 0, "&File"}, {MF_END, 57600, "&New"}};
    static const std::vector<BYTE> dib = MakeDib(2, 1, 4, {0, 0xFFFFFF}, {1, 0}, false);
    static const RESOURCEENTRY entries[] = {
        {RT_MENU, MAKEINTRESOURCE(128), 1033, menu, sizeof(menu)},
        {RT_ACCELERATOR, MAKEINTRESOURCE(128), 1033, s_accelerators, sizeof(s_accelerators)},
        {RT_BITMAP, MAKEINTRESOURCE(128), 1033, dib.data(), static_cast<DWORD>(dib.size())},
    };
    ASSERT_TRUE(RegisterResources(entries, 3));
    HMENU loaded = LoadMenu(nullptr, MAKEINTRESOURCE(128));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(loaded, 0), 0), 57600u);
    HBITMAP bitmap = LoadBitmap(nullptr, MAKEINTRESOURCE(128));
    BITMAP info{};
    // GetObject returns the number of bytes it filled in, so a full structure also proves the
    // handle is a bitmap.
    ASSERT_EQ(GetObject(bitmap, sizeof(info), &info), static_cast<int>(sizeof(info)));
    EXPECT_EQ(info.bmWidth, 2);

    struct Missing {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; each
        // reduces its own handle type to whether the load succeeded.
        bool (*load)();
    };
    const Missing cases[] = {
        {"menu", [] { return LoadMenu(nullptr, MAKEINTRESOURCE(129)) != nullptr; }},
        {"accelerators", [] { return LoadAccelerators(nullptr, MAKEINTRESOURCE(129)) != nullptr; }},
        {"bitmap", [] { return LoadBitmap(nullptr, MAKEINTRESOURCE(129)) != nullptr; }},
    };
    for (const Missing& each : cases) {
        SCOPED_TRACE(each.name);
        // Cleared for each case, so an error left by the previous loader cannot pass for this
        // one's.
        SetLastError(0);
        EXPECT_FALSE(each.load());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    }
}

TEST_F(ResourcesTest, LoadStringCopiesTruncatesOrPointsAtTheText) {
    static const RESOURCEENTRY entries[] = {
        {RT_STRING, MAKEINTRESOURCE(1), 1033, s_strings, sizeof(s_strings)}};
    RegisterResources(entries, 1);
    // Room for 7 characters and the terminator: "Felvaro" fits exactly, while the longer string is
    // cut to "Create ", also 7.
    char buffer[8];
    EXPECT_EQ(LoadString(nullptr, 57344, buffer, sizeof(buffer)), 7);
    EXPECT_STREQ(buffer, "Felvaro");
    EXPECT_EQ(LoadString(nullptr, 57600, buffer, sizeof(buffer)), 7);
    EXPECT_STREQ(buffer, "Create ");
    LPCSTR text = nullptr;
    // With size 0 the buffer argument is taken as the address of a pointer, which is set to the
    // stored text. The result is the full length: 21 characters, the line break and 3 more.
    EXPECT_EQ(LoadString(nullptr, 57600, reinterpret_cast<LPSTR>(&text), 0), 25);
    EXPECT_STREQ(text, "Create a new document\nNew");
    // An unknown id returns 0 and also empties the buffer, which still held "Create ".
    EXPECT_EQ(LoadString(nullptr, 1, buffer, sizeof(buffer)), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(ResourcesTest, LaterRegistrationsHideEarlierOnesAndRepeatsChangeNothing) {
    static const RESOURCEENTRY first[] = {
        {RT_STRING, MAKEINTRESOURCE(1), 1033, s_strings, sizeof(s_strings)}};
    static const RESOURCEENTRY later[] = {
        {RT_STRING, MAKEINTRESOURCE(2), 1033, s_laterStrings, sizeof(s_laterStrings)}};
    RegisterResources(first, 1);
    RegisterResources(later, 1);
    // Registering the same table again must not move it ahead of the later one, or "Felvaro" would
    // come back.
    RegisterResources(first, 1);
    char buffer[16];
    LoadString(nullptr, 57344, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "Renamed");
    RestartHost();
    LoadString(nullptr, 57344, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "Renamed") << "resources outlive a host";
}

TEST_F(ResourcesTest, VersionBlockAnswersTheStandardQueries) {
    LPVOID value = nullptr;
    UINT length = 0;
    // The root path returns the fixed part of the block; the longer paths below go through the
    // named strings and the translation pair.
    ASSERT_TRUE(VerQueryValue(&s_version, "\\", &value, &length));
    EXPECT_EQ(static_cast<VS_FIXEDFILEINFO*>(value)->dwFileVersionLS, 1u);
    ASSERT_TRUE(VerQueryValue(&s_version, "\\StringFileInfo\\040904B0\\FileVersion", &value, &length));
    EXPECT_STREQ(static_cast<const char*>(value), "1, 0, 0, 1");
    ASSERT_TRUE(VerQueryValue(&s_version, "\\VarFileInfo\\Translation", &value, &length));
    // The pair holds the language first and the code page second.
    EXPECT_EQ(static_cast<WORD*>(value)[1], 1200);
    EXPECT_FALSE(VerQueryValue(&s_version, "\\StringFileInfo\\040904B0\\Missing", &value, &length));
}

TEST_F(ResourcesTest, BitmapsDecodeFromFourAndEightBitDibs) {
    const std::vector<DWORD> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    // An odd width leaves a 4-bit row with half a byte unused, and rows at both depths need
    // padding, so wrong row steps show up as wrong pixels.
    const std::vector<int> indices = {1, 2, 3, 0, 3, 2, 1, 0, 0}; // 3 by 3, top row first
    for (WORD bitCount : {WORD{4}, WORD{8}}) {
        for (bool withFileHeader : {false, true}) {
            SCOPED_TRACE(std::to_string(bitCount) + (withFileHeader ? " bits, file header" : " bits"));
            std::vector<BYTE> dib = MakeDib(3, 3, bitCount, palette, indices, withFileHeader);
            HBITMAP bitmap = CreateBitmapFromDib(dib.data(), static_cast<DWORD>(dib.size()));
            ASSERT_NE(bitmap, nullptr);
            BITMAP info{};
            ASSERT_EQ(GetObject(bitmap, sizeof(info), &info), static_cast<int>(sizeof(info)));
            ASSERT_EQ(info.bmWidth, 3);
            ASSERT_EQ(info.bmHeight, 3);
            auto pixels = static_cast<const DWORD*>(info.bmBits);
            for (size_t index = 0; index < indices.size(); ++index) {
                // Decoded pixels are 32 bits, top row first and opaque, so they line up with
                // indices: pixel 0 has index 1 and must be 0xFFFF0000.
                EXPECT_EQ(pixels[index], 0xFF000000 | palette[static_cast<size_t>(indices[index])])
                    << "pixel " << index;
            }
            DeleteObject(bitmap);
        }
    }
}

TEST_F(ResourcesTest, DamagedBitmapsAreRefused) {
    std::vector<BYTE> good = MakeDib(3, 3, 4, {0, 0xFFFFFF}, std::vector<int>(9, 1), false);
    // The byte cut off is only padding of the last stored row, yet the data is refused: every row
    // must be there in full.
    std::vector<BYTE> truncated(good.begin(), good.end() - 1);
    std::vector<BYTE> compressed = good;
    reinterpret_cast<BITMAPINFOHEADER*>(compressed.data())->biCompression = 2;
    std::vector<BYTE> oddDepth = good;
    reinterpret_cast<BITMAPINFOHEADER*>(oddDepth.data())->biBitCount = 5;
    std::vector<BYTE> huge = good;
    // At this width the row's bit count no longer fits in 32 bits, so a size check done in 32-bit
    // arithmetic could wrap round and pass.
    reinterpret_cast<BITMAPINFOHEADER*>(huge.data())->biWidth = 0x7FFFFFFF;
    for (const auto* bytes : {&truncated, &compressed, &oddDepth, &huge}) {
        EXPECT_EQ(CreateBitmapFromDib(bytes->data(), static_cast<DWORD>(bytes->size())), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    }
}

TEST_F(ResourcesTest, IconsPickTheAskedSizeAndApplyTheirMask) {
    static const std::vector<BYTE> icon = MakeIcon({16, 32});
    static const RESOURCEENTRY entries[] = {
        {RT_GROUP_ICON, MAKEINTRESOURCE(128), 1033, icon.data(), static_cast<DWORD>(icon.size())}};
    RegisterResources(entries, 1);
    // LoadIcon takes no size and yields the 32-pixel image; LoadImage below asks for 16 and must
    // pick the other one from the same resource.
    HICON large = LoadIcon(GetModuleHandle(nullptr), MAKEINTRESOURCE(128));
    auto small = static_cast<HICON>(LoadImage(nullptr, MAKEINTRESOURCE(128), IMAGE_ICON, 16, 16, 0));
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    HostImage image;
    ASSERT_TRUE(HostGetIcon(large, &image));
    EXPECT_EQ(image.widthPx, 32);
    EXPECT_EQ(image.pixels[0] >> 24, 0u) << "masked pixel is transparent";
    // The neighbour is not masked, so it shows palette colour 1, opaque blue.
    EXPECT_EQ(image.pixels[1], 0xFF0000FFu);
    ASSERT_TRUE(HostGetIcon(small, &image));
    EXPECT_EQ(image.widthPx, 16);
    EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCE(129)), nullptr);
}

} // namespace
