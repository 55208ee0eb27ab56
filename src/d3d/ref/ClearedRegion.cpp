/*
 * Works out how little a clear has to write. Written gathers the drawn rectangles into one
 * bounding box, and a whole clear to the known value returns only that box, then empties it.
 */
#include "d3d/ref/ClearedRegion.h"

#include <algorithm>

namespace felvaro::ref {

namespace {

bool IsEmpty(const RECT& rect) {
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

RECT Union(const RECT& a, const RECT& b) {
    // An empty rectangle must not take part in the min and max: RECT{} would otherwise stretch the
    // union to the origin.
    if (IsEmpty(a)) {
        return b;
    }
    if (IsEmpty(b)) {
        return a;
    }
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT Intersection(const RECT& a, const RECT& b) {
    RECT both{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    return IsEmpty(both) ? RECT{} : both;
}

} // namespace

void ClearedRegion::Written(const RECT& rect) {
    m_written = Union(m_written, rect);
}

RECT ClearedRegion::Clear(const RECT& rect, DWORD value, UINT width, UINT height) {
    const RECT whole{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    const bool clearsWhole =
        rect.left <= 0 && rect.top <= 0 && rect.right >= whole.right && rect.bottom >= whole.bottom;
    if (!clearsWhole) {
        // Pixels of another value inside rect widen what no longer holds the known one.
        if (m_known && value != m_value) {
            m_written = Union(m_written, rect);
        }
        return rect;
    }
    // Written may have been given rectangles that reach past the buffer: in 100 by 100 pixels,
    // {10, 10, 120, 50} comes back as {10, 10, 100, 50}.
    const RECT toWrite = m_known && value == m_value ? Intersection(m_written, whole) : whole;
    m_known = true;
    m_value = value;
    m_written = RECT{};
    return toWrite;
}

} // namespace felvaro::ref
