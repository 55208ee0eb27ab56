/*
 * Converts pictures between DWORD pixels and PNG data, using libpng's simplified interface with
 * packed three-byte RGB rows in between. Writing encodes the whole picture in memory before the
 * file is created, so an encoding failure touches no file; the bytes then go through a retry loop,
 * and the commit comes last. Reading fills the caller's picture only after decoding has succeeded.
 */
#include "afx/frames/PngFile.h"

#include "win32/AtomicFile.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int RgbBytes = 3;

// Writes all of the bytes, through short writes and interruptions: 0, else the error.
int WriteAll(int descriptor, const unsigned char* bytes, size_t count) {
    while (count > 0) {
        ssize_t written = write(descriptor, bytes, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes sets no errno, so it is reported as EIO; retrying it could loop
        // forever.
        if (written <= 0) {
            return written < 0 ? errno : EIO;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return 0;
}

} // namespace

BOOL WritePngFile(const std::string& path, UINT widthPx, UINT heightPx, const DWORD* pixels,
                  std::string* error) {
    std::vector<unsigned char> rgb(static_cast<size_t>(widthPx) * heightPx * RgbBytes);
    // The top byte is dropped: 0x00112233 becomes the bytes 0x11, 0x22, 0x33.
    for (size_t i = 0; i < static_cast<size_t>(widthPx) * heightPx; ++i) {
        rgb[i * RgbBytes] = static_cast<unsigned char>(pixels[i] >> 16);
        rgb[i * RgbBytes + 1] = static_cast<unsigned char>(pixels[i] >> 8);
        rgb[i * RgbBytes + 2] = static_cast<unsigned char>(pixels[i]);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = widthPx;
    image.height = heightPx;
    image.format = PNG_FORMAT_RGB;
    // libpng's simplified interface: first the size it needs, then the file in memory.
    png_alloc_size_t size = 0;
    const auto stride = static_cast<png_int_32>(widthPx * RgbBytes);
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), stride, nullptr)) {
        *error = image.message;
        return FALSE;
    }
    std::vector<unsigned char> encoded(size);
    // The second call encodes into the buffer and sets size to the bytes actually used, so size,
    // not the buffer's length, says how much to write.
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb.data(), stride, nullptr)) {
        *error = image.message;
        return FALSE;
    }
    win32::AtomicFile file;
    if (!file.Create(path, 0666)) {
        *error = win32::FileErrorText(file.Error());
        return FALSE;
    }
    if (int failure = WriteAll(file.Descriptor(), encoded.data(), size); failure != 0) {
        *error = std::strerror(failure);
        return FALSE; // the temporary file goes with the object
    }
    if (!file.Commit()) {
        *error = win32::FileErrorText(file.Error());
        return FALSE;
    }
    return TRUE;
}

BOOL ReadPngFile(const std::string& path, PngPicture* picture, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *error = image.message;
        return FALSE;
    }
    // Set after the header is read, because that call stores the file's own format here;
    // PNG_IMAGE_SIZE and the decoding both follow this value.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    // With no background colour given, libpng blends transparent pixels onto the buffer's
    // contents, which start zeroed, so they come out over black.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        *error = image.message;
        png_image_free(&image);
        return FALSE;
    }
    picture->widthPx = image.width;
    picture->heightPx = image.height;
    picture->pixels.resize(static_cast<size_t>(image.width) * image.height);
    // Bytes 0x11, 0x22, 0x33 become 0x00112233, the reverse of the packing in WritePngFile.
    for (size_t i = 0; i < picture->pixels.size(); ++i) {
        picture->pixels[i] = static_cast<DWORD>(rgb[i * RgbBytes]) << 16 |
                             static_cast<DWORD>(rgb[i * RgbBytes + 1]) << 8 | rgb[i * RgbBytes + 2];
    }
    return TRUE;
}
