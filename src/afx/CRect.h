// Point, size and rectangle values with the framework's helpers.
#pragma once

#include "win32/windef.h"

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int initX, int initY) : POINT{initX, initY} {}
};

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int initCX, int initCY) : SIZE{initCX, initCY} {}
};

// The left and top edges belong to the rectangle, the right and bottom ones do not, so Width is
// plainly right - left.
class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& rect) : RECT(rect) {}

    // Negative when the edges are swapped; nothing here normalizes them.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // Swapped edges count as empty too, not just zero width or height.
    BOOL IsRectEmpty() const { return (right <= left || bottom <= top) ? TRUE : FALSE; }
    BOOL PtInRect(POINT point) const {
        // For CRect(0, 0, 10, 10), the point (9, 9) is inside and (10, 10) is outside, so
        // adjoining rectangles never share a point.
        return (point.x >= left && point.x < right && point.y >= top && point.y < bottom) ? TRUE : FALSE;
    }
    void SetRect(int l, int t, int r, int b) { *this = CRect(l, t, r, b); }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void OffsetRect(int x, int y) {
        left += x;
        right += x;
        top += y;
        bottom += y;
    }
    // The pointer refers to this object, so a function that writes through it changes the
    // rectangle.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    friend bool operator==(const CRect& a, const CRect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    friend bool operator!=(const CRect& a, const CRect& b) { return !(a == b); }
};
