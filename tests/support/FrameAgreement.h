// Whether two devices drew the same picture: every pixel both covered within a small colour tolerance,
// and the covered pixels the same except on the silhouette's edge, where the two rasterisers may round
// a pixel centre lying on an edge differently.
#pragma once

#include "win32/headless/HeadlessHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace felvaro::test {

// Colours agree within 2/255 a channel; at most 1 covered pixel in 1000 differs in coverage, and only on
// an edge of the reference's coverage.
inline ::testing::AssertionResult FramesAgree(const HeadlessHost::Frame& reference,
                                              const HeadlessHost::Frame& other, DWORD background) {
    if (reference.widthPx != other.widthPx || reference.heightPx != other.heightPx) {
        return ::testing::AssertionFailure() << "frames of different sizes";
    }
    const int width = static_cast<int>(reference.widthPx);
    const int height = static_cast<int>(reference.heightPx);
    const auto at = [&](const HeadlessHost::Frame& frame, int x, int y) {
        return frame.pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
    };
    const auto covered = [&](const HeadlessHost::Frame& frame, int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && at(frame, x, y) != (background & 0xFFFFFF);
    };
    int coveredCount = 0;
    int coverageDiffers = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool inReference = covered(reference, x, y);
            coveredCount += inReference ? 1 : 0;
            if (inReference != covered(other, x, y)) {
                const bool onEdge = covered(reference, x - 1, y) != inReference ||
                                    covered(reference, x + 1, y) != inReference ||
                                    covered(reference, x, y - 1) != inReference ||
                                    covered(reference, x, y + 1) != inReference;
                if (!onEdge) {
                    return ::testing::AssertionFailure()
                           << "coverage differs inside at (" << x << ", " << y << ")";
                }
                ++coverageDiffers;
                continue;
            }
            const DWORD a = at(reference, x, y);
            const DWORD b = at(other, x, y);
            for (int shift : {0, 8, 16}) {
                if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2) {
                    return ::testing::AssertionFailure() << "colour at (" << x << ", " << y << "): 0x"
                                                         << std::hex << a << " against 0x" << b;
                }
            }
        }
    }
    if (coveredCount == 0) {
        return ::testing::AssertionFailure() << "nothing was drawn";
    }
    if (coverageDiffers * 1000 > coveredCount) {
        return ::testing::AssertionFailure()
               << coverageDiffers << " edge pixels of " << coveredCount << " covered differ in coverage";
    }
    return ::testing::AssertionSuccess() << coverageDiffers << " edge pixels differ";
}

} // namespace felvaro::test
