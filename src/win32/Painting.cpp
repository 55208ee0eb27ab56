// Invalid areas, BeginPaint/EndPaint, device contexts, brushes, system colours and rectangle helpers.
#include "win32/WindowSystem.h"

#include <algorithm>

using namespace win32;

namespace {

// The highest colour index plus one, so that index 0 up to COLOR_BTNHIGHLIGHT each have a slot.
constexpr int SystemColorCount = COLOR_BTNHIGHLIGHT + 1;

// Indexed directly by COLOR_xxx value, so the rows must stay in the numeric order of those
// constants; moving one silently changes the colours of others.
const COLORREF s_systemColors[SystemColorCount] = {
    RGB(0xC0, 0xC0, 0xC0), // COLOR_SCROLLBAR
    RGB(0x00, 0x80, 0x80), // COLOR_BACKGROUND
    RGB(0x00, 0x00, 0x80), // COLOR_ACTIVECAPTION
    RGB(0x80, 0x80, 0x80), // COLOR_INACTIVECAPTION
    RGB(0xC0, 0xC0, 0xC0), // COLOR_MENU
    RGB(0xFF, 0xFF, 0xFF), // COLOR_WINDOW
    RGB(0x00, 0x00, 0x00), // COLOR_WINDOWFRAME
    RGB(0x00, 0x00, 0x00), // COLOR_MENUTEXT
    RGB(0x00, 0x00, 0x00), // COLOR_WINDOWTEXT
    RGB(0xFF, 0xFF, 0xFF), // COLOR_CAPTIONTEXT
    RGB(0xC0, 0xC0, 0xC0), // COLOR_ACTIVEBORDER
    RGB(0xC0, 0xC0, 0xC0), // COLOR_INACTIVEBORDER
    RGB(0x80, 0x80, 0x80), // COLOR_APPWORKSPACE
    RGB(0x00, 0x00, 0x80), // COLOR_HIGHLIGHT
    RGB(0xFF, 0xFF, 0xFF), // COLOR_HIGHLIGHTTEXT
    RGB(0xC0, 0xC0, 0xC0), // COLOR_BTNFACE
    RGB(0x80, 0x80, 0x80), // COLOR_BTNSHADOW
    RGB(0x80, 0x80, 0x80), // COLOR_GRAYTEXT
    RGB(0x00, 0x00, 0x00), // COLOR_BTNTEXT
    RGB(0xC0, 0xC0, 0xC0), // COLOR_INACTIVECAPTIONTEXT
    RGB(0xFF, 0xFF, 0xFF), // COLOR_BTNHIGHLIGHT
};

// Stock objects share the map with system-colour brushes under keys that cannot be colour indices.
constexpr int StockKeyBase = 1000;

// Returns the one brush kept for a key, creating it on first request. Later requests with that key
// get the same handle, and their colour and hollow arguments are ignored.
HBRUSH SharedBrush(int key, COLORREF color, bool hollow) {
    Session& session = GetSession();
    auto found = session.sharedBrushes.find(key);
    if (found != session.sharedBrushes.end()) {
        return found->second;
    }
    HBRUSH brush = MakeHandle<HBRUSH>(NewHandleValue());
    // The true marks the brush as stock, so DeleteObject leaves it alone. If it could be deleted,
    // sharedBrushes would go on handing out a handle that no longer resolves.
    session.brushes[HandleValue(brush)] = Brush{color, true, hollow};
    session.sharedBrushes[key] = brush;
    return brush;
}

// The colour a brush paints with; FALSE for a hollow or unknown brush.
bool ColorOfBrush(HBRUSH brush, COLORREF* color) {
    UINT_PTR value = HandleValue(brush);
    // Small values are colour indices plus one, not handles: COLOR_WINDOW is 5, so a value of 6
    // reads entry 5, white. The added one keeps index 0 apart from a null brush.
    if (value >= 1 && value <= SystemColorCount) {
        *color = s_systemColors[value - 1]; // (HBRUSH)(COLOR_xxx + 1)
        return true;
    }
    auto& brushes = GetSession().brushes;
    auto found = brushes.find(value);
    // On failure *color is left untouched, so callers must test the result before using it.
    if (found == brushes.end() || found->second.hollow) {
        return false;
    }
    *color = found->second.color;
    return true;
}

RECT ClientRectOf(const Window& window) {
    return RECT{0, 0, window.Width(), window.Height()};
}

// The context stays in the session until EndPaint or ReleaseDC erases it, so each handle given out
// needs one of those calls. The area limits drawing only when painting is set; FillRect works out
// the client area afresh for other contexts.
HDC NewDeviceContext(HWND hWnd, bool painting, const RECT& area) {
    HDC hdc = MakeHandle<HDC>(NewHandleValue());
    GetSession().deviceContexts[HandleValue(hdc)] = DeviceContext{hWnd, painting, area};
    return hdc;
}

} // namespace

// Replaces the invalid area rather than merging with it, since the whole client area covers what
// was there. A window of zero size is marked invalid too, whereas InvalidateRect ignores it.
void win32::InvalidateWhole(Window& window, bool erase) {
    window.invalid = true;
    window.invalidRect = ClientRectOf(window);
    // An erase request sticks: a later call without erase does not cancel it. BeginPaint or
    // complete validation clears it.
    window.eraseNeeded = window.eraseNeeded || erase;
    if (GetHost().PaintsWindow(window.handle)) {
        GetHost().WindowInvalidated(window.handle);
    }
}

BOOL InvalidateRect(HWND hWnd, LPCRECT rect, BOOL erase) {
    Window* window = FindWindowData(hWnd);
    if (window == nullptr) {
        return FALSE;
    }
    RECT client = ClientRectOf(*window);
    RECT area = client;
    // Clips the request to the client area, so 50 to 150 in a window 100 wide becomes 50 to 100. A
    // null rect keeps the whole client area set above.
    if (rect != nullptr && !IntersectRect(&area, rect, &client)) {
        return TRUE; // nothing of the client area
    }
    // Reached with an empty area when rect is null and the client area itself has no size.
    if (IsRectEmpty(&area)) {
        return TRUE;
    }
    if (window->invalid) {
        // Only one rectangle is kept, so this is a bounding box: (0,0,10,10) and (90,90,100,100)
        // become (0,0,100,100), and the space between is repainted as well.
        UnionRect(&window->invalidRect, &window->invalidRect, &area);
    } else {
        window->invalidRect = area;
        window->invalid = true;
    }
    window->eraseNeeded = window->eraseNeeded || erase;
    if (GetHost().PaintsWindow(hWnd)) {
        GetHost().WindowInvalidated(hWnd);
    }
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, LPCRECT rect) {
    Window* window = FindWindowData(hWnd);
    if (window == nullptr) {
        return FALSE;
    }
    if (!window->invalid) {
        return TRUE;
    }
    RECT& invalid = window->invalidRect;
    // A null rect or one covering the whole invalid area ends the pending paint, including any
    // erase request.
    if (rect == nullptr || (rect->left <= invalid.left && rect->top <= invalid.top &&
                            rect->right >= invalid.right && rect->bottom >= invalid.bottom)) {
        window->invalid = false;
        window->eraseNeeded = false;
        return TRUE;
    }
    // The invalid area is one rectangle: take off a band only when it spans the whole width or height.
    bool spansWidth = rect->left <= invalid.left && rect->right >= invalid.right;
    bool spansHeight = rect->top <= invalid.top && rect->bottom >= invalid.bottom;
    // With (0,0,100,100) invalid, validating (0,0,100,30) moves the top to 30, while a middle band
    // (0,40,100,60) changes nothing. The last test rejects a band lying wholly above, which would
    // otherwise move the top upwards and enlarge the area.
    if (spansWidth && rect->top <= invalid.top && rect->bottom > invalid.top) {
        invalid.top = rect->bottom;
    } else if (spansWidth && rect->bottom >= invalid.bottom && rect->top < invalid.bottom) {
        invalid.bottom = rect->top;
    } else if (spansHeight && rect->left <= invalid.left && rect->right > invalid.left) {
        invalid.left = rect->right;
    } else if (spansHeight && rect->right >= invalid.right && rect->left < invalid.right) {
        invalid.right = rect->left;
    }
    // Trimming a non-empty area leaves something, as complete cover has returned already. This
    // catches an area that was empty from the start, such as InvalidateWhole records for a window
    // of zero size.
    if (IsRectEmpty(&invalid)) {
        window->invalid = false;
        window->eraseNeeded = false;
    }
    return TRUE;
}

// Only reports the area; it neither validates it nor sends an erase message. The rect may be null
// when just the yes or no answer is wanted.
BOOL GetUpdateRect(HWND hWnd, LPRECT rect, BOOL /*erase*/) {
    Window* window = FindWindowData(hWnd);
    if (window == nullptr) {
        return FALSE;
    }
    if (rect != nullptr) {
        *rect = window->invalid ? window->invalidRect : RECT{0, 0, 0, 0};
    }
    return window->invalid ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hWnd) {
    Window* window = FindWindowData(hWnd);
    if (window == nullptr) {
        return FALSE;
    }
    // The paint message is sent directly, so the handler has run by the time this returns. A
    // hidden window keeps its invalid area for later.
    if (window->invalid && IsWindowVisible(hWnd)) {
        SendMessage(hWnd, WM_PAINT, 0, 0);
    }
    return TRUE;
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT paint) {
    Window* window = FindWindowData(hWnd);
    if (window == nullptr || paint == nullptr) {
        return nullptr;
    }
    *paint = PAINTSTRUCT{};
    // With nothing invalid the paint area is empty, and FillRect through this context then draws
    // nothing.
    paint->rcPaint = window->invalid ? window->invalidRect : RECT{0, 0, 0, 0};
    // Must be read before the flag is cleared below, or the erase request would be lost.
    bool erase = window->eraseNeeded;
    // Validate before erasing, so that whatever is invalidated from here on makes a new WM_PAINT.
    window->invalid = false;
    window->eraseNeeded = false;
    // Created before the erase message, because the handler receives this context in wParam and
    // draws through it.
    paint->hdc = NewDeviceContext(hWnd, true, paint->rcPaint);
    if (erase) {
        // A result of zero means the handler did not erase the background, so fErase tells the
        // caller to do it. Without an erase request fErase stays FALSE.
        paint->fErase =
            SendMessage(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) == 0 ? TRUE : FALSE;
    }
    return paint->hdc;
}

BOOL EndPaint(HWND /*hWnd*/, const PAINTSTRUCT* paint) {
    if (paint == nullptr) {
        return FALSE;
    }
    // Only the context is dropped. The invalid area was cleared in BeginPaint, so anything
    // invalidated during painting stays pending.
    GetSession().deviceContexts.erase(HandleValue(paint->hdc));
    return TRUE;
}

HDC GetDC(HWND hWnd) {
    // A null window gives a context tied to no window, with an empty area.
    if (hWnd == nullptr) {
        return NewDeviceContext(nullptr, false, RECT{0, 0, 0, 0});
    }
    Window* window = FindWindowData(hWnd);
    if (window == nullptr) {
        return nullptr;
    }
    return NewDeviceContext(hWnd, false, ClientRectOf(*window));
}

int ReleaseDC(HWND /*hWnd*/, HDC hdc) {
    // Returns 1 only if the context was still registered, so releasing the same handle twice gives
    // 0 the second time.
    return GetSession().deviceContexts.erase(HandleValue(hdc)) != 0 ? 1 : 0;
}

HWND WindowFromDC(HDC hdc) {
    auto& contexts = GetSession().deviceContexts;
    auto found = contexts.find(HandleValue(hdc));
    // Null can mean an unknown context or one obtained with GetDC(nullptr).
    return found == contexts.end() ? nullptr : found->second.window;
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int length, LPSIZE size) {
    auto& contexts = GetSession().deviceContexts;
    // The context is looked up here because WindowFromDC alone cannot tell an unknown context from
    // one without a window.
    if (contexts.find(HandleValue(hdc)) == contexts.end() || text == nullptr || size == nullptr) {
        return FALSE;
    }
    // A negative length means the text ends at its terminator. Otherwise exactly length bytes are
    // read, so the caller must supply that many.
    std::string line = length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length));
    *size = GetHost().MeasureText(WindowFromDC(hdc), line);
    return TRUE;
}

HGDIOBJ GetStockObject(int object) {
    switch (object) {
    case WHITE_BRUSH:
        return SharedBrush(StockKeyBase + object, RGB(255, 255, 255), false);
    case LTGRAY_BRUSH:
        return SharedBrush(StockKeyBase + object, RGB(192, 192, 192), false);
    case GRAY_BRUSH:
        return SharedBrush(StockKeyBase + object, RGB(128, 128, 128), false);
    case DKGRAY_BRUSH:
        return SharedBrush(StockKeyBase + object, RGB(64, 64, 64), false);
    case BLACK_BRUSH:
        return SharedBrush(StockKeyBase + object, RGB(0, 0, 0), false);
    case NULL_BRUSH:
        // The colour 0 is a placeholder: ColorOfBrush refuses a hollow brush before reading it.
        return SharedBrush(StockKeyBase + object, 0, true);
    default:
        return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ object) {
    Session& session = GetSession();
    UINT_PTR value = reinterpret_cast<UINT_PTR>(object);
    if (auto brush = session.brushes.find(value); brush != session.brushes.end()) {
        // Deleting a stock brush reports success but keeps it, since other callers share the
        // handle.
        if (!brush->second.stock) {
            session.brushes.erase(brush);
        }
        return TRUE;
    }
    return session.bitmaps.erase(value) != 0 ? TRUE : FALSE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    auto& contexts = GetSession().deviceContexts;
    auto found = contexts.find(HandleValue(hdc));
    if (found == contexts.end() || rect == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    COLORREF color = 0;
    if (!ColorOfBrush(brush, &color)) {
        // A null brush is a failure, but a hollow one succeeds without drawing.
        return brush == nullptr ? 0 : 1;
    }
    Window* window = LookupWindow(found->second.window);
    if (window == nullptr) {
        return 1;
    }
    // Between BeginPaint and EndPaint drawing is held to the area that was invalid. Other contexts
    // use the present client size, so a resize after GetDC is taken into account.
    RECT clip = found->second.painting ? found->second.paintRect : ClientRectOf(*window);
    RECT area;
    if (IntersectRect(&area, rect, &clip)) {
        GetHost().FillWindowRect(window->handle, area, color);
    }
    return 1;
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (rect == nullptr) {
        return FALSE;
    }
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) {
    return SetRect(rect, 0, 0, 0, 0);
}

// Zero or negative width or height counts as empty, and so does a null pointer.
BOOL IsRectEmpty(const RECT* rect) {
    return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top ? TRUE : FALSE;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
    if (a == nullptr || b == nullptr) {
        return FALSE;
    }
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom ? TRUE
                                                                                                    : FALSE;
}

BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b) {
    if (out == nullptr || a == nullptr || b == nullptr) {
        return FALSE;
    }
    // An empty rectangle is ignored instead of stretching the result to its coordinates: (0,0,0,0)
    // with (50,50,60,60) gives the latter, not (0,0,60,60).
    if (IsRectEmpty(a)) {
        *out = *b;
    } else if (IsRectEmpty(b)) {
        *out = *a;
    } else {
        *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
    }
    if (IsRectEmpty(out)) {
        SetRectEmpty(out);
        return FALSE;
    }
    return TRUE;
}

BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b) {
    if (out == nullptr || a == nullptr || b == nullptr) {
        return FALSE;
    }
    // Built in a local so that out may be the same rectangle as a or b. Rectangles that only touch
    // do not intersect: 0 to 10 and 10 to 20 give left 10 and right 10, which is empty.
    RECT result{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&result)) {
        SetRectEmpty(out);
        return FALSE;
    }
    *out = result;
    return TRUE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (rect == nullptr) {
        return FALSE;
    }
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL PtInRect(const RECT* rect, POINT point) {
    // Left and top are inside, right and bottom are outside, so a point on a shared edge belongs
    // to just one of two adjacent rectangles.
    return rect != nullptr && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
                   point.y < rect->bottom
               ? TRUE
               : FALSE;
}

int GetSystemMetrics(int index) {
    DISPLAYMODEINFO mode{};
    switch (index) {
    case SM_CXSCREEN:
        // Screen size is that of screen 0, or 0 when the host cannot supply a mode.
        return GetHost().GetScreenDisplayMode(0, &mode) ? static_cast<int>(mode.Width) : 0;
    case SM_CYSCREEN:
        return GetHost().GetScreenDisplayMode(0, &mode) ? static_cast<int>(mode.Height) : 0;
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    default:
        return 0;
    }
}
