// Images the window system decoded (bitmaps, icons, toolbar strips) as Qt images.
#pragma once

#include "win32/HostEvents.h"

#include <QImage>

// 0xAARRGGBB pixels, top row first: Qt's ARGB32 word for word. Null for an empty image.
QImage ImageFromHost(const HostImage& image);
