// What a clear of one buffer (colour or depth) may skip. A frame usually clears the whole target to the
// value it cleared it to before and then draws an object over part of it; outside the rectangle that the
// draws since the last whole clear wrote, every pixel still holds that value, so only the rectangle needs
// writing again. Exact: it skips only pixels that already hold what the clear would write.
#pragma once

#include "win32/windef.h"

namespace felvaro::ref {

class ClearedRegion {
public:
    // Nothing is known of the buffer (new, or of a new size).
    void Forget() { m_known = false; }
    // A draw may have written pixels inside rect (right and bottom exclusive).
    void Written(const RECT& rect);
    // A clear of rect to value in a buffer of width by height pixels: returns the part of rect that must
    // be written (empty when none) and records the clear.
    RECT Clear(const RECT& rect, DWORD value, UINT width, UINT height);

private:
    bool m_known = false; // every pixel outside m_written holds m_value
    DWORD m_value = 0;
    RECT m_written{};
};

} // namespace felvaro::ref
