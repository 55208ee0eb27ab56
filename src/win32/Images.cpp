// Bitmaps and icons: decoding device-independent bitmaps and .ico groups from the program's resources.
#include "win32/WindowSystem.h"

#include <cstdlib>
#include <cstring>

using namespace win32;

namespace {

constexpr size_t FileHeaderSize = 14;
constexpr size_t InfoHeaderSize = 40;
// Bounds the arithmetic as well as the image: the longest row takes 65536 bytes and 16384 such
// rows make 2^30, which fits even a 32-bit size_t.
constexpr LONG MaximumSidePx = 16384;

// Decoded pixels are A8R8G8B8.
constexpr DWORD AlphaBits = 0xFF000000;
constexpr DWORD ColorBits = 0x00FFFFFF;
constexpr DWORD OpaqueBlack = AlphaBits;
constexpr DWORD OpaqueWhite = 0xFFFFFFFF;

DWORD OpaqueColor(BYTE red, BYTE green, BYTE blue) {
    return AlphaBits | static_cast<DWORD>(red) << 16 | static_cast<DWORD>(green) << 8 | blue;
}

// Builds the value byte by byte, so the data needs no alignment and the machine's byte order does
// not matter. The casts keep the top byte from being shifted into the sign of an int.
DWORD ReadLittle32(const BYTE* bytes) {
    return static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 |
           static_cast<DWORD>(bytes[2]) << 16 | static_cast<DWORD>(bytes[3]) << 24;
}

WORD ReadLittle16(const BYTE* bytes) {
    return static_cast<WORD>(bytes[0] | bytes[1] << 8);
}

// Describes an image inside the caller's buffer. The pointers are borrowed, so the layout is
// usable only as long as that data lives.
struct DibLayout {
    LONG width = 0;
    LONG rows = 0; // rows of colour data
    bool bottomUp = true;
    WORD bitCount = 0;
    const BYTE* palette = nullptr;
    size_t paletteCount = 0;
    const BYTE* pixels = nullptr;
    size_t stride = 0;
    const BYTE* end = nullptr; // first byte after the colour rows
};

// Rows are padded to whole 32-bit units: 10 pixels at 24 bits need 30 bytes and occupy 32.
size_t StrideOf(LONG width, WORD bitCount) {
    return ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
}

// Reads the info header at data and finds the palette and the rows. pixelOffset: where the rows start,
// counted from data (0: right after the palette). heightDivisor 2 for icon images, whose header counts
// the mask rows too.
bool ReadLayout(const BYTE* data, size_t size, size_t pixelOffset, int heightDivisor, DibLayout* layout) {
    if (size < InfoHeaderSize) {
        return false;
    }
    DWORD headerSize = ReadLittle32(data);
    auto width = static_cast<LONG>(ReadLittle32(data + 4));
    auto height = static_cast<LONG>(ReadLittle32(data + 8));
    WORD planes = ReadLittle16(data + 12);
    WORD bitCount = ReadLittle16(data + 14);
    DWORD compression = ReadLittle32(data + 16);
    DWORD colorsUsed = ReadLittle32(data + 32);
    bool knownDepth = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || bitCount == 32;
    // The height bounds also keep the most negative LONG away from std::abs below, where it would
    // overflow. A longer header is accepted, because the fields read here lie in its first 40
    // bytes.
    if (headerSize < InfoHeaderSize || headerSize > size || planes != 1 || !knownDepth ||
        compression != BI_RGB || width <= 0 || width > MaximumSidePx || height == 0 ||
        height < -MaximumSidePx || height > MaximumSidePx) {
        return false;
    }
    layout->width = width;
    layout->bottomUp = height > 0;
    // An icon header with height 64 describes 32 colour rows plus 32 mask rows. A height of 1
    // halves to 0 and is refused.
    layout->rows = std::abs(height) / heightDivisor;
    layout->bitCount = bitCount;
    if (layout->rows <= 0) {
        return false;
    }
    // A count of 0 means a full palette, such as 16 colours at 4 bits. Depths above 8 bits use
    // none.
    size_t paletteCount = bitCount <= 8 ? (colorsUsed != 0 ? colorsUsed : (1u << bitCount)) : 0;
    if (paletteCount > 256 || headerSize + paletteCount * 4 > size) {
        return false;
    }
    layout->palette = data + headerSize;
    layout->paletteCount = paletteCount;
    size_t rowsStart = pixelOffset != 0 ? pixelOffset : headerSize + paletteCount * 4;
    layout->stride = StrideOf(width, bitCount);
    size_t colourBytes = layout->stride * static_cast<size_t>(layout->rows);
    // The offset is compared first, so the subtraction cannot wrap around. After this test every
    // colour row lies inside the data, and PixelAt needs no bounds checks.
    if (rowsStart > size || colourBytes > size - rowsStart) {
        return false;
    }
    layout->pixels = data + rowsStart;
    layout->end = layout->pixels + colourBytes;
    return true;
}

DWORD PaletteColor(const DibLayout& layout, size_t index) {
    // A file may store fewer colours than its depth can address, so a pixel can name a missing
    // entry; it becomes black instead of reading past the palette.
    if (index >= layout.paletteCount) {
        return OpaqueBlack;
    }
    // Entries are stored as blue, green, red and an unused byte.
    const BYTE* quad = layout.palette + index * 4;
    return OpaqueColor(quad[2], quad[1], quad[0]);
}

DWORD PixelAt(const DibLayout& layout, const BYTE* row, LONG x) {
    switch (layout.bitCount) {
    case 1:
        // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 shifted right by 5.
        return PaletteColor(layout, (row[x / 8] >> (7 - x % 8)) & 1);
    case 4:
        // Two pixels share a byte, the even one in the upper half.
        return PaletteColor(layout, x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
    case 8:
        return PaletteColor(layout, row[x]);
    case 24: {
        const BYTE* bgr = row + x * 3;
        return OpaqueColor(bgr[2], bgr[1], bgr[0]);
    }
    default: {
        const BYTE* bgra = row + x * 4;
        // The fourth byte is passed on as alpha; DecodeRows decides whether it counts.
        return static_cast<DWORD>(bgra[3]) << 24 | static_cast<DWORD>(bgra[2]) << 16 |
               static_cast<DWORD>(bgra[1]) << 8 | bgra[0];
    }
    }
}

const BYTE* RowOf(const BYTE* pixels, size_t stride, LONG rows, bool bottomUp, LONG y) {
    // In a bottom-up image of 32 rows, y = 0 is stored as row 31. Colour and mask rows both go
    // through here, so they stay aligned.
    LONG stored = bottomUp ? rows - 1 - y : y;
    return pixels + static_cast<size_t>(stored) * stride;
}

// Writes the top row first whatever the stored order. Without keepAlpha every pixel becomes
// opaque, as the fourth byte of a 32-bit bitmap need not hold alpha.
void DecodeRows(const DibLayout& layout, bool keepAlpha, Image* image) {
    image->width = layout.width;
    image->height = layout.rows;
    image->pixels.assign(static_cast<size_t>(layout.width) * static_cast<size_t>(layout.rows), 0);
    for (LONG y = 0; y < layout.rows; ++y) {
        const BYTE* row = RowOf(layout.pixels, layout.stride, layout.rows, layout.bottomUp, y);
        for (LONG x = 0; x < layout.width; ++x) {
            DWORD pixel = PixelAt(layout, row, x);
            image->pixels[static_cast<size_t>(y) * layout.width + x] =
                keepAlpha ? pixel : (pixel | AlphaBits);
        }
    }
}

// One usable image of the group; data points into the group's bytes and is not owned.
struct IconEntry {
    int width = 0;
    int height = 0;
    WORD bitCount = 0;
    const BYTE* data = nullptr;
    size_t size = 0;
};

bool IsPng(const BYTE* data, size_t size) {
    static const BYTE signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return size >= 8 && std::memcmp(data, signature, 8) == 0;
}

std::vector<IconEntry> ReadIconDirectory(const BYTE* data, size_t size) {
    std::vector<IconEntry> entries;
    // The group starts with a zero word, type 1 for icons and the number of entries.
    if (size < 6 || ReadLittle16(data) != 0 || ReadLittle16(data + 2) != 1) {
        return entries;
    }
    WORD count = ReadLittle16(data + 4);
    for (WORD index = 0; index < count; ++index) {
        // Entries of 16 bytes follow the 6-byte header: index 2 starts at 38 and needs 54 bytes in
        // all. Once one is cut off, those after it would be too, so the loop ends.
        size_t at = 6 + static_cast<size_t>(index) * 16;
        if (at + 16 > size) {
            break;
        }
        const BYTE* raw = data + at;
        DWORD bytes = ReadLittle32(raw + 8);
        DWORD offset = ReadLittle32(raw + 12);
        // The order matters: the offset test protects the subtraction, and both range tests
        // protect the read in IsPng.
        if (offset > size || bytes > size - offset || IsPng(data + offset, bytes)) {
            continue; // damaged, or a PNG image, which this decoder does not read
        }
        IconEntry entry;
        // A side of 256 does not fit in the byte and is stored as 0.
        entry.width = raw[0] == 0 ? 256 : raw[0];
        entry.height = raw[1] == 0 ? 256 : raw[1];
        entry.bitCount = ReadLittle16(raw + 6);
        entry.data = data + offset;
        entry.size = bytes;
        entries.push_back(entry);
    }
    return entries;
}

// The exact size with the most colours; else the largest.
const IconEntry* ChooseIcon(const std::vector<IconEntry>& entries, int wantWidth, int wantHeight) {
    const IconEntry* best = nullptr;
    for (const IconEntry& entry : entries) {
        if (entry.width == wantWidth && entry.height == wantHeight &&
            (best == nullptr || entry.bitCount > best->bitCount)) {
            best = &entry;
        }
    }
    if (best != nullptr) {
        return best;
    }
    // Reached only without an exact match. With 16x16 and 48x48 present and 32x32 wanted, the
    // 48x48 image wins; among equal areas the first one stays.
    for (const IconEntry& entry : entries) {
        if (best == nullptr || entry.width * entry.height > best->width * best->height) {
            best = &entry;
        }
    }
    return best;
}

// Applies the 1-bit AND mask that follows the colour rows (bit set: transparent).
void ApplyMask(const DibLayout& layout, const BYTE* imageEnd, Image* image) {
    // Mask rows have their own padding: 48 pixels take 6 bytes and occupy 8.
    size_t maskStride = StrideOf(layout.width, 1);
    if (static_cast<size_t>(imageEnd - layout.end) < maskStride * static_cast<size_t>(layout.rows)) {
        return; // no mask: everything opaque
    }
    for (LONG y = 0; y < layout.rows; ++y) {
        const BYTE* row = RowOf(layout.end, maskStride, layout.rows, layout.bottomUp, y);
        for (LONG x = 0; x < layout.width; ++x) {
            if ((row[x / 8] >> (7 - x % 8)) & 1) {
                // Clears only the alpha; the colour bits stay in the pixel.
                image->pixels[static_cast<size_t>(y) * layout.width + x] &= ColorBits;
            }
        }
    }
}

// Tells 32-bit icons with real alpha from those that leave the fourth byte at zero and rely on the
// mask. Taken literally, the latter would be wholly invisible.
bool HasAnyAlpha(const Image& image) {
    for (DWORD pixel : image.pixels) {
        if ((pixel & AlphaBits) != 0) {
            return true;
        }
    }
    return false;
}

bool DecodeIconImage(const IconEntry& entry, Image* image) {
    DibLayout layout;
    // Offset 0 places the rows right after the palette, as icon images have no file header.
    // Divisor 2 leaves out the mask rows.
    if (!ReadLayout(entry.data, entry.size, 0, 2, &layout)) {
        return false;
    }
    DecodeRows(layout, layout.bitCount == 32, image);
    // Real alpha already carries the transparency, so the mask is not applied on top of it.
    if (layout.bitCount == 32 && HasAnyAlpha(*image)) {
        return true;
    }
    // Needed for 32-bit images whose alpha is all zero; other depths are already opaque. It must
    // run before ApplyMask, or it would undo the transparent pixels.
    for (DWORD& pixel : image->pixels) {
        pixel |= AlphaBits;
    }
    ApplyMask(layout, entry.data + entry.size, image);
    return true;
}

HICON LoadIconSized(HINSTANCE instance, LPCSTR name, int width, int height) {
    ResourceData resource = FindResourceData(instance, name, RT_GROUP_ICON);
    if (resource.data == nullptr) {
        return nullptr;
    }
    Image image;
    if (!DecodeIconGroup(static_cast<const BYTE*>(resource.data), resource.sizeBytes, width, height,
                         &image)) {
        // Covers a damaged group as well as one without an image this decoder can read.
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return AddIcon(std::move(image));
}

// The system's application icon: a plain framed square, made once per session.
HICON SystemIcon() {
    Image image;
    image.width = 32;
    image.height = 32;
    image.pixels.assign(32 * 32, OpaqueWhite);
    for (int index = 0; index < 32; ++index) {
        // Draws the top and bottom rows, the next line the left and right columns; 31 * 32 is the
        // first pixel of the last row.
        image.pixels[index] = image.pixels[31 * 32 + index] = OpaqueBlack;
        image.pixels[index * 32] = image.pixels[index * 32 + 31] = OpaqueBlack;
    }
    return AddIcon(std::move(image));
}

} // namespace

bool win32::DecodeDib(const BYTE* data, size_t size, Image* image) {
    if (data == nullptr || image == nullptr) {
        return false;
    }
    size_t pixelOffset = 0;
    // Takes both a whole bitmap file and a bare info header as stored in resources. The size test
    // comes first, so the header fields can be read.
    if (size >= FileHeaderSize && data[0] == 'B' && data[1] == 'M') {
        DWORD offBits = ReadLittle32(data + 10);
        // Besides refusing offsets inside the headers, this keeps pixelOffset at 40 or more, so it
        // is never mistaken for the 0 that means right after the palette.
        if (offBits < FileHeaderSize + InfoHeaderSize) {
            return false;
        }
        data += FileHeaderSize;
        size -= FileHeaderSize;
        // The file counts from its own start, ReadLayout from the info header: an offset of 1078
        // for a full 8-bit palette becomes 1064.
        pixelOffset = offBits - FileHeaderSize;
    }
    DibLayout layout;
    if (!ReadLayout(data, size, pixelOffset, 1, &layout)) {
        return false;
    }
    DecodeRows(layout, false, image);
    return true;
}

bool win32::DecodeIconGroup(const BYTE* data, size_t size, int wantWidth, int wantHeight, Image* image) {
    if (data == nullptr || image == nullptr) {
        return false;
    }
    std::vector<IconEntry> entries = ReadIconDirectory(data, size);
    const IconEntry* chosen = ChooseIcon(entries, wantWidth, wantHeight);
    // A damaged chosen image fails the whole call; no other entry is tried.
    return chosen != nullptr && DecodeIconImage(*chosen, image);
}

HBITMAP win32::AddBitmap(Image image) {
    HBITMAP bitmap = MakeHandle<HBITMAP>(NewHandleValue());
    // The session owns the pixels under the new handle; the caller holds only the handle.
    GetSession().bitmaps[HandleValue(bitmap)] = std::make_unique<Image>(std::move(image));
    return bitmap;
}

HICON win32::AddIcon(Image image) {
    HICON icon = MakeHandle<HICON>(NewHandleValue());
    GetSession().icons[HandleValue(icon)] = std::make_unique<Image>(std::move(image));
    return icon;
}

HBITMAP CreateBitmapFromDib(const void* dib, DWORD sizeBytes) {
    Image image;
    if (!DecodeDib(static_cast<const BYTE*>(dib), sizeBytes, &image)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return AddBitmap(std::move(image));
}

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR bitmapName) {
    ResourceData resource = FindResourceData(instance, bitmapName, RT_BITMAP);
    if (resource.data == nullptr) {
        return nullptr;
    }
    return CreateBitmapFromDib(resource.data, resource.sizeBytes);
}

int GetObject(HGDIOBJ object, int bufferSize, LPVOID buffer) {
    Image* image = FindBitmapData(static_cast<HBITMAP>(object));
    if (image == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Without a buffer the call only reports how many bytes are needed.
    if (buffer == nullptr) {
        return sizeof(BITMAP);
    }
    if (bufferSize < static_cast<int>(sizeof(BITMAP))) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    BITMAP info{};
    info.bmWidth = image->width;
    info.bmHeight = image->height;
    // Describes the decoded form, not the source: four bytes per pixel, top row first, so a
    // 10-pixel-wide bitmap has 40-byte rows.
    info.bmWidthBytes = image->width * 4;
    info.bmPlanes = 1;
    info.bmBitsPixel = 32;
    // Points at the session's own pixels, not a copy, so it is good only while the bitmap exists.
    info.bmBits = image->pixels.data();
    std::memcpy(buffer, &info, sizeof(BITMAP));
    return sizeof(BITMAP);
}

HICON LoadIcon(HINSTANCE instance, LPCSTR iconName) {
    // The name is compared as a pointer, since predefined icons are numbers in pointer form rather
    // than strings.
    if (instance == nullptr && iconName == IDI_APPLICATION) {
        return SystemIcon();
    }
    return LoadIconSized(instance, iconName, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
}

BOOL DestroyIcon(HICON icon) {
    // An unknown or already destroyed handle removes nothing and gives FALSE.
    return GetSession().icons.erase(HandleValue(icon)) != 0 ? TRUE : FALSE;
}

HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT /*flags*/) {
    // Bitmaps load in their stored size; width and height count only for icons.
    if (type == IMAGE_BITMAP) {
        return LoadBitmap(instance, name);
    }
    if (type != IMAGE_ICON) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (instance == nullptr && name == IDI_APPLICATION) {
        return SystemIcon();
    }
    // A side of 0 asks for the system's icon size. Each side is filled in separately.
    int wantWidth = width != 0 ? width : GetSystemMetrics(SM_CXICON);
    int wantHeight = height != 0 ? height : GetSystemMetrics(SM_CYICON);
    return LoadIconSized(instance, name, wantWidth, wantHeight);
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
    Image* image = FindIconData(icon);
    if (image == nullptr || info == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *info = ICONINFO{};
    info->fIcon = TRUE;
    info->xHotspot = static_cast<DWORD>(image->width / 2);
    info->yHotspot = static_cast<DWORD>(image->height / 2);
    // Each call adds a new bitmap with a copy of the pixels, so it stays valid after the icon is
    // destroyed.
    info->hbmColor = AddBitmap(*image);
    return TRUE;
}
