// The window system counts device pixels; Qt widgets are placed in device-independent ones. On most
// X11 desktops the ratio is 1.
#pragma once

#include "win32/windef.h"

#include <QRect>
#include <QWidget>

#include <cmath>

// Without a widget the ratio is 1, so device and logical pixels coincide.
inline qreal DevicePixelRatioOf(const QWidget* widget) {
    return widget != nullptr ? widget->devicePixelRatioF() : 1.0;
}

// Rounds to nearest, halves away from zero: 3 at ratio 1.5 is 4.5 and gives 5.
inline int ToDevicePixels(int logical, qreal ratio) {
    return static_cast<int>(std::lround(logical * ratio));
}
// Not an exact inverse of ToDevicePixels: at ratio 2, device 101 becomes 51, which converts back
// to 102.
inline int ToLogicalPixels(int device, qreal ratio) {
    return static_cast<int>(std::lround(device / ratio));
}

inline QSize DeviceSizeOf(const QWidget* widget) {
    qreal ratio = DevicePixelRatioOf(widget);
    return QSize(ToDevicePixels(widget->width(), ratio), ToDevicePixels(widget->height(), ratio));
}

// The width is converted by itself so that it does not depend on the position. At ratio 1.5, left
// 10 and right 110 give left 7 and width 67; rounding both edges would give 73 - 7 = 66.
inline QRect ToLogicalRect(const RECT& rect, qreal ratio) {
    return QRect(ToLogicalPixels(rect.left, ratio), ToLogicalPixels(rect.top, ratio),
                 ToLogicalPixels(rect.right - rect.left, ratio),
                 ToLogicalPixels(rect.bottom - rect.top, ratio));
}

// Built from width and height because QRect::right() is left + width - 1, while a RECT's right
// edge lies one past the last pixel.
inline RECT ToDeviceRect(const QRect& rect, qreal ratio) {
    int left = ToDevicePixels(rect.left(), ratio);
    int top = ToDevicePixels(rect.top(), ratio);
    return RECT{left, top, left + ToDevicePixels(rect.width(), ratio),
                top + ToDevicePixels(rect.height(), ratio)};
}
