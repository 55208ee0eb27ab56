// The window system's bitmap and icon decoders, through the calls the program makes: a device-independent
// bitmap from memory (CreateBitmapFromDib), and an icon group registered as a resource and loaded at a
// chosen size (LoadImage). Any bytes decode without fault; what decodes is no larger than the bytes allow,
// and every pixel of it can be read.
//
// The first byte chooses the decoder (even: bitmap, odd: icon); for an icon the next two give the size
// asked for. The rest is the file's bytes.
#include "win32/headless/HeadlessHost.h"
#include "win32/windows.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what, long long a, long long b) {
    std::fprintf(stderr, "images_fuzzer: %s (%lld, %lld)\n", what, a, b);
    std::abort();
}

// The bitmap's size, checked against what sizeBytes of encoded data can hold (8 pixels a byte at 1 bit
// a pixel), with every pixel read so that the sanitizer sees any that lies outside its buffer.
void CheckBitmap(HBITMAP bitmap, size_t sizeBytes) {
    BITMAP info{};
    if (GetObject(bitmap, sizeof info, &info) != sizeof info) {
        Fail("GetObject failed on a decoded bitmap", 0, 0);
    }
    if (info.bmWidth <= 0 || info.bmHeight <= 0 || info.bmBitsPixel != 32 ||
        info.bmWidthBytes != info.bmWidth * 4) {
        Fail("bad bitmap size", info.bmWidth, info.bmHeight);
    }
    const auto pixelCount = static_cast<unsigned long long>(info.bmWidth) * info.bmHeight;
    if (pixelCount > 8ull * sizeBytes) {
        Fail("more pixels than the data can hold", static_cast<long long>(pixelCount),
             static_cast<long long>(sizeBytes));
    }
    const auto* pixels = static_cast<const DWORD*>(info.bmBits);
    volatile DWORD sum = 0;
    for (unsigned long long index = 0; index < pixelCount; ++index) {
        sum = sum + pixels[index];
    }
}

void DecodeBitmap(const uint8_t* data, size_t size) {
    HBITMAP bitmap = CreateBitmapFromDib(data, static_cast<DWORD>(size));
    if (bitmap == nullptr) {
        return;
    }
    CheckBitmap(bitmap, size);
    DeleteObject(bitmap);
}

void DecodeIcon(const uint8_t* data, size_t size) {
    if (size < 2) {
        return;
    }
    const int wantWidth = 1 + data[0];
    const int wantHeight = 1 + data[1];
    data += 2;
    size -= 2;
    // The resource table must outlive the lookup; it points at the input, so it is forgotten before
    // returning.
    const RESOURCEENTRY entry{RT_GROUP_ICON, MAKEINTRESOURCE(1), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                              data, static_cast<DWORD>(size)};
    if (!RegisterResources(&entry, 1)) {
        Fail("RegisterResources failed", 0, 0);
    }
    HINSTANCE instance = GetModuleHandle(nullptr);
    auto icon =
        static_cast<HICON>(LoadImage(instance, MAKEINTRESOURCE(1), IMAGE_ICON, wantWidth, wantHeight, 0));
    if (icon != nullptr) {
        ICONINFO info{};
        if (!GetIconInfo(icon, &info) || info.hbmColor == nullptr) {
            Fail("GetIconInfo failed on a loaded icon", 0, 0);
        }
        CheckBitmap(info.hbmColor, size);
        DeleteObject(info.hbmColor);
        DestroyIcon(icon);
    }
    UnregisterAllResources();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static HeadlessHost* host = [] {
        auto* made = new HeadlessHost;
        made->Install();
        return made;
    }();
    (void)host;
    if (size == 0) {
        return 0;
    }
    if (data[0] % 2 == 0) {
        DecodeBitmap(data + 1, size - 1);
    } else {
        DecodeIcon(data + 1, size - 1);
    }
    return 0;
}
