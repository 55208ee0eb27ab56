#include "d3d/device/GuardBand.h"

namespace felvaro::device {

GuardBand MakeGuardBand(float viewportX, float viewportY, float viewportWidth, float viewportHeight) {
    // Window x = viewportX + (x/w + 1) * width/2 and window y = viewportY + (1 - y/w) * height/2, solved for
    // the guard band's edges.
    const float halfWidth = viewportWidth * 0.5f;
    const float halfHeight = viewportHeight * 0.5f;
    GuardBand band;
    band.Left = (GuardBandMinPx - viewportX) / halfWidth - 1.0f;
    band.Right = (GuardBandMaxPx - viewportX) / halfWidth - 1.0f;
    band.Top = 1.0f - (GuardBandMinPx - viewportY) / halfHeight;
    band.Bottom = 1.0f - (GuardBandMaxPx - viewportY) / halfHeight;
    return band;
}

} // namespace felvaro::device
