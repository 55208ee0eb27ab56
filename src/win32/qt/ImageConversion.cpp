/*
 * Deep-copies decoded host pixels into a QImage, refusing sizes the pixel buffer cannot fill.
 */
#include "win32/qt/ImageConversion.h"

#include <cstring>

QImage ImageFromHost(const HostImage& image) {
    if (image.widthPx <= 0 || image.heightPx <= 0 ||
        image.pixels.size() < static_cast<size_t>(image.widthPx) * static_cast<size_t>(image.heightPx)) {
        return QImage();
    }
    QImage result(image.widthPx, image.heightPx, QImage::Format_ARGB32);
    // Copied row by row because QImage sets its own stride, while the source rows are packed
    // without padding.
    for (int y = 0; y < image.heightPx; ++y) {
        std::memcpy(result.scanLine(y), image.pixels.data() + static_cast<size_t>(y) * image.widthPx,
                    static_cast<size_t>(image.widthPx) * sizeof(DWORD));
    }
    return result;
}
