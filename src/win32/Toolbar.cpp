// The toolbar control: buttons with images from one bitmap, their states, the hot button with its
// notifications, tooltips from the owner, and clicks sent to the owner as commands.
#include "win32/WindowSystem.h"

#include <algorithm>
#include <cstring>

using namespace win32;

namespace {

constexpr int ButtonPaddingPx = 7; // a button is its image plus this much, across and down
// Used when a separator's iBitmap gives no positive length.
constexpr int DefaultSeparatorPx = 8;

// Null both for a handle that names no window and for a window without toolbar data, so callers
// need one test for either.
ToolbarData* DataOf(HWND hWnd) {
    Window* window = LookupWindow(hWnd);
    return window != nullptr ? window->toolbar.get() : nullptr;
}

// The direction comes from the dock state, not from the CCS_VERT style, which is read once when
// the data is made. A bar docked elsewhere later changes direction with it, and every state but
// left and right counts as horizontal.
bool IsVertical(const Window& toolbar) {
    UINT dock = toolbar.toolbar->dockState;
    return dock == DOCK_LEFT || dock == DOCK_RIGHT;
}

// Separators are passed over, so an idCommand stored in one never matches. When two buttons share
// a command the first one wins; -1 means there is none.
int IndexOfCommand(const ToolbarData& data, WPARAM id) {
    for (size_t index = 0; index < data.buttons.size(); ++index) {
        if ((data.buttons[index].fsStyle & TBSTYLE_SEP) == 0 &&
            data.buttons[index].idCommand == static_cast<int>(id)) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

// The same test decides whether a button may be clicked, so whatever cannot light up cannot send a
// command either.
bool CanBeHot(const TBBUTTON& button) {
    return (button.fsStyle & TBSTYLE_SEP) == 0 && (button.fsState & TBSTATE_ENABLED) != 0 &&
           (button.fsState & TBSTATE_HIDDEN) == 0;
}

// The room an item takes along the bar. Hidden is tested first, so a hidden separator takes none
// either.
int ButtonExtent(const ToolbarData& data, const TBBUTTON& button, bool vertical) {
    if ((button.fsState & TBSTATE_HIDDEN) != 0) {
        return 0;
    }
    // In a separator iBitmap is a length in pixels, not an image number: 12 gives 12 pixels, and 0
    // gives the default of 8.
    if ((button.fsStyle & TBSTYLE_SEP) != 0) {
        return button.iBitmap > 0 ? button.iBitmap : DefaultSeparatorPx;
    }
    return vertical ? data.buttonSize.cy : data.buttonSize.cx;
}

// Places are not stored but summed from the items before this one; index must be in range. With
// buttons 23 by 22 on a horizontal bar, a button, a default separator and a button put the last
// one at 23 + 8 = 31, giving {31, 0, 54, 22}.
RECT ItemRect(const Window& toolbar, size_t index) {
    const ToolbarData& data = *toolbar.toolbar;
    bool vertical = IsVertical(toolbar);
    int offset = 0;
    for (size_t each = 0; each < index; ++each) {
        offset += ButtonExtent(data, data.buttons[each], vertical);
    }
    int extent = ButtonExtent(data, data.buttons[index], vertical);
    if (vertical) {
        return RECT{0, offset, data.buttonSize.cx, offset + extent};
    }
    return RECT{offset, 0, offset + extent, data.buttonSize.cy};
}

// May return a separator or a disabled button; ToolbarSetHot and ToolbarClick turn those away
// themselves. A hidden item has an empty rectangle, which no point hits.
int HitTest(const Window& toolbar, POINT point) {
    for (size_t index = 0; index < toolbar.toolbar->buttons.size(); ++index) {
        RECT rect = ItemRect(toolbar, index);
        if (PtInRect(&rect, point)) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

void Changed(HWND hWnd) {
    NotifyHost(hWnd, WindowChange::Toolbar);
}

// Buttons came or went or changed size: the host shows the bar again and its frame places the bars anew.
LRESULT ExtentChanged(HWND hWnd) {
    Changed(hWnd);
    LayoutFrameIfNeeded(GetParent(hWnd));
    // The reply to every message that ListMessage and GeometryMessage let run on to their common
    // end.
    return TRUE;
}

// WM_NCCREATE: the control's data, docked at the edge its CCS_BOTTOM and CCS_VERT styles name.
void CreateToolbarData(Window& window) {
    window.toolbar = std::make_unique<ToolbarData>();
    // Room for an image of 16 by 15, so 23 by 22, until a message sets another size.
    window.toolbar->buttonSize = SIZE{16 + ButtonPaddingPx, 15 + ButtonPaddingPx};
    // CCS_BOTTOM spans two bits that CCS_TOP and CCS_NOMOVEY each set one of, so the masked value
    // has to equal it; a test for nonzero would take a top bar for a bottom one.
    DWORD align = window.style & CCS_BOTTOM;
    bool vertical = (window.style & CCS_VERT) != 0;
    if (align == CCS_BOTTOM) {
        window.toolbar->dockState = vertical ? DOCK_RIGHT : DOCK_BOTTOM;
    } else {
        window.toolbar->dockState = vertical ? DOCK_LEFT : DOCK_TOP;
    }
}

// The strip gets the new images appended; a bitmap taller or shorter than the image size is cut or
// padded with transparent rows.
int AppendImages(ToolbarData& data, const Image& bitmap, int count) {
    int width = data.bitmapSize.cx;
    int height = data.bitmapSize.cy;
    // Whole images only: a bitmap 50 pixels wide with images of 16 holds 3, and its last 2 columns
    // go unused.
    int available = width > 0 ? bitmap.width / width : 0;
    // A count of 0 or less takes every image the bitmap holds, and a count that is too high is cut
    // to what is there.
    int added = count > 0 ? std::min(count, available) : available;
    if (added <= 0) {
        return -1;
    }
    int first = data.imageCount;
    int newStripWidth = (data.imageCount + added) * width;
    // The strip is one picture stored row by row, so widening it moves the start of each row and
    // the pixels cannot just be appended. Going from 2 to 5 images of 16 pixels moves row 1 from
    // offset 32 to 80. The zero fill is what leaves missing rows transparent.
    std::vector<DWORD> strip(static_cast<size_t>(newStripWidth) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < data.imageStripWidth; ++x) {
            strip[static_cast<size_t>(y) * newStripWidth + x] =
                data.imagePixels[static_cast<size_t>(y) * data.imageStripWidth + x];
        }
        for (int x = 0; x < added * width && y < bitmap.height; ++x) {
            strip[static_cast<size_t>(y) * newStripWidth + data.imageStripWidth + x] =
                bitmap.pixels[static_cast<size_t>(y) * bitmap.width + x];
        }
    }
    data.imagePixels = std::move(strip);
    data.imageStripWidth = newStripWidth;
    data.imageCount += added;
    // The number of the first new image, which is the image count from before the call.
    return first;
}

// Replies with the number of the first image added, or -1 when there is no bitmap or it holds no
// whole image.
LRESULT AddBitmapMessage(HWND hWnd, ToolbarData& data, WPARAM count, const TBADDBITMAP* add) {
    if (add == nullptr) {
        return -1;
    }
    HBITMAP bitmap = nullptr;
    bool loaded = false;
    // Without an instance nID is itself the handle of a bitmap that stays the caller's. With one
    // it is a resource number, and the bitmap loaded for it belongs to this function.
    if (add->hInst == nullptr) {
        bitmap = reinterpret_cast<HBITMAP>(add->nID);
    } else {
        bitmap = LoadBitmap(add->hInst, MAKEINTRESOURCE(add->nID));
        loaded = true;
    }
    Image* image = FindBitmapData(bitmap);
    if (image == nullptr) {
        return -1;
    }
    int first = AppendImages(data, *image, static_cast<int>(count));
    // AppendImages has copied the pixels, so the strip does not depend on the bitmap any more.
    if (loaded) {
        DeleteObject(bitmap);
    }
    // New images leave the size of the buttons alone, so the host is told but the frame is not
    // laid out.
    Changed(hWnd);
    return first;
}

// Reads the commands by index, so both indexes must be -1 or still valid for the button list at
// the time of the call.
void SendHotChange(HWND hWnd, int oldIndex, int newIndex) {
    ToolbarData& data = *DataOf(hWnd);
    NMTBHOTITEM notification{};
    notification.hdr.hwndFrom = hWnd;
    notification.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hWnd));
    notification.hdr.code = TBN_HOTITEMCHANGE;
    // No button is reported as command 0, and the flags below tell which side is missing.
    notification.idOld = oldIndex >= 0 ? data.buttons[static_cast<size_t>(oldIndex)].idCommand : 0;
    notification.idNew = newIndex >= 0 ? data.buttons[static_cast<size_t>(newIndex)].idCommand : 0;
    // Moving from no button to button 2 adds HICF_ENTERING, leaving it for none adds HICF_LEAVING,
    // and going from 2 to 5 adds neither.
    notification.dwFlags =
        HICF_MOUSE | (newIndex < 0 ? HICF_LEAVING : 0) | (oldIndex < 0 ? HICF_ENTERING : 0);
    SendMessage(GetParent(hWnd), WM_NOTIFY, notification.hdr.idFrom, reinterpret_cast<LPARAM>(&notification));
}

// A change of enabled or hidden state may take the hot button away.
void DropHotIfUnavailable(HWND hWnd) {
    ToolbarData* data = DataOf(hWnd);
    if (data != nullptr && data->hotIndex >= 0 &&
        !CanBeHot(data->buttons[static_cast<size_t>(data->hotIndex)])) {
        // Goes through ToolbarSetHot rather than clearing the index here, so the owner hears that
        // the button is no longer hot.
        ToolbarSetHot(hWnd, -1);
    }
}

// Turns one state bit of the button with this command on or off. FALSE means no such button;
// setting a bit to what it already is still gives TRUE, but tells nobody.
LRESULT SetStateBit(HWND hWnd, ToolbarData& data, WPARAM id, BYTE bit, bool on) {
    int index = IndexOfCommand(data, id);
    if (index < 0) {
        return FALSE;
    }
    BYTE& state = data.buttons[static_cast<size_t>(index)].fsState;
    BYTE old = state;
    state = on ? static_cast<BYTE>(state | bit) : static_cast<BYTE>(state & ~bit);
    if (state != old) {
        Changed(hWnd);
        DropHotIfUnavailable(hWnd);
        // Of the bits set here, hiding is the one that changes the length of the bar, so it alone
        // calls for a new layout.
        if (bit == TBSTATE_HIDDEN) {
            LayoutFrameIfNeeded(GetParent(hWnd));
        }
    }
    return TRUE;
}

// wParam is a command here, not a position, and index is -1 when no button has it. The four
// setters look the button up again in SetStateBit.
LRESULT ButtonMessage(HWND hWnd, ToolbarData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    int index = IndexOfCommand(data, wParam);
    switch (message) {
    case TB_ENABLEBUTTON:
        return SetStateBit(hWnd, data, wParam, TBSTATE_ENABLED, LOWORD(lParam) != 0);
    case TB_CHECKBUTTON:
        return SetStateBit(hWnd, data, wParam, TBSTATE_CHECKED, LOWORD(lParam) != 0);
    case TB_PRESSBUTTON:
        return SetStateBit(hWnd, data, wParam, TBSTATE_PRESSED, LOWORD(lParam) != 0);
    case TB_HIDEBUTTON:
        return SetStateBit(hWnd, data, wParam, TBSTATE_HIDDEN, LOWORD(lParam) != 0);
    case TB_ISBUTTONENABLED:
        return index >= 0 && (data.buttons[static_cast<size_t>(index)].fsState & TBSTATE_ENABLED) != 0;
    case TB_ISBUTTONCHECKED:
        return index >= 0 && (data.buttons[static_cast<size_t>(index)].fsState & TBSTATE_CHECKED) != 0;
    case TB_GETSTATE:
        // -1 tells an unknown command from a button whose state is 0.
        return index >= 0 ? data.buttons[static_cast<size_t>(index)].fsState : -1;
    // Replaces the whole state byte, so a flag missing from lParam is cleared: sending just
    // TBSTATE_CHECKED also disables the button.
    case TB_SETSTATE:
        if (index < 0) {
            return FALSE;
        }
        if (data.buttons[static_cast<size_t>(index)].fsState != static_cast<BYTE>(LOWORD(lParam))) {
            data.buttons[static_cast<size_t>(index)].fsState = static_cast<BYTE>(LOWORD(lParam));
            Changed(hWnd);
            DropHotIfUnavailable(hWnd);
        }
        return TRUE;
    default:
        return 0;
    }
}

// The buttons as a list: counted, read, looked up by command, added, inserted and deleted.
LRESULT ListMessage(HWND hWnd, ToolbarData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case TB_BUTTONSTRUCTSIZE:
        // Buttons are read straight from the caller's memory as TBBUTTON, so a caller with another
        // structure size gets -1.
        return wParam == sizeof(TBBUTTON) ? 0 : -1;
    case TB_GETBUTTON:
        if (wParam >= data.buttons.size() || lParam == 0) {
            return FALSE;
        }
        *reinterpret_cast<TBBUTTON*>(lParam) = data.buttons[wParam];
        return TRUE;
    case TB_BUTTONCOUNT:
        return static_cast<LRESULT>(data.buttons.size());
    case TB_COMMANDTOINDEX:
        return IndexOfCommand(data, wParam);
    case TB_ADDBUTTONS: {
        auto buttons = reinterpret_cast<const TBBUTTON*>(lParam);
        if (buttons == nullptr) {
            return FALSE;
        }
        // wParam is the number of buttons in the array. They go at the end, so the hot index stays
        // right.
        data.buttons.insert(data.buttons.end(), buttons, buttons + wParam);
        break;
    }
    case TB_INSERTBUTTON: {
        auto button = reinterpret_cast<const TBBUTTON*>(lParam);
        if (button == nullptr) {
            return FALSE;
        }
        // A position past the end appends.
        size_t at = std::min(static_cast<size_t>(wParam), data.buttons.size());
        data.buttons.insert(data.buttons.begin() + static_cast<std::ptrdiff_t>(at), *button);
        // Keeps the index on the same button: with button 2 hot, inserting at 2 makes it 3. The
        // owner is not notified, as the hot button is still the same one, and -1 stays -1.
        if (data.hotIndex >= static_cast<int>(at)) {
            data.hotIndex++;
        }
        break;
    }
    case TB_DELETEBUTTON:
        if (wParam >= data.buttons.size()) {
            return FALSE;
        }
        // Must come before the erase, because the notification looks up the old button's command
        // by its index.
        if (data.hotIndex == static_cast<int>(wParam)) {
            ToolbarSetHot(hWnd, -1);
        } else if (data.hotIndex > static_cast<int>(wParam)) {
            // With button 4 hot, deleting button 1 makes it 3.
            data.hotIndex--;
        }
        data.buttons.erase(data.buttons.begin() + static_cast<std::ptrdiff_t>(wParam));
        break;
    default:
        return 0;
    }
    // Reached just by the messages that changed the list; the queries and refusals have returned
    // above.
    return ExtentChanged(hWnd);
}

LRESULT GeometryMessage(HWND hWnd, Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
    ToolbarData& data = *window.toolbar;
    switch (message) {
    case TB_SETBUTTONSIZE:
        // At least 1 each way, so a size of 0 cannot make the buttons vanish.
        data.buttonSize = SIZE{std::max<LONG>(LOWORD(lParam), 1), std::max<LONG>(HIWORD(lParam), 1)};
        // From now on TB_SETBITMAPSIZE leaves the button size alone.
        data.buttonSizeSet = true;
        break;
    case TB_SETBITMAPSIZE:
        if (data.imageCount > 0) {
            return FALSE; // images already cut at the old size
        }
        data.bitmapSize = SIZE{std::max<LONG>(LOWORD(lParam), 1), std::max<LONG>(HIWORD(lParam), 1)};
        // Buttons follow the image size until the owner sets their size: images of 24 by 24 give
        // buttons of 31 by 31.
        if (!data.buttonSizeSet) {
            data.buttonSize =
                SIZE{data.bitmapSize.cx + ButtonPaddingPx, data.bitmapSize.cy + ButtonPaddingPx};
        }
        break;
    case TB_GETBUTTONSIZE:
        return MAKELONG(data.buttonSize.cx, data.buttonSize.cy);
    case TB_GETITEMRECT:
        if (wParam >= data.buttons.size() || lParam == 0) {
            return FALSE;
        }
        *reinterpret_cast<RECT*>(lParam) = ItemRect(window, wParam);
        return TRUE;
    case TB_HITTEST:
        return lParam != 0 ? HitTest(window, *reinterpret_cast<const POINT*>(lParam)) : -1;
    // Nothing to work out here, since places are computed on demand; the common end lays out the
    // frame.
    case TB_AUTOSIZE:
        break;
    default:
        return 0;
    }
    return ExtentChanged(hWnd);
}

// The control's own styles: the low word of its window style.
LRESULT StyleMessage(HWND hWnd, Window& window, UINT message, LPARAM lParam) {
    switch (message) {
    case TB_SETSTYLE:
        // The high word, with the general window styles, is kept from the present style, and only
        // the low word is taken from lParam.
        SetWindowLongPtr(hWnd, GWL_STYLE,
                         static_cast<LONG_PTR>((window.style & 0xFFFF0000) | (lParam & 0xFFFF)));
        return 0;
    case TB_GETSTYLE:
        return window.style & 0xFFFF;
    default:
        return 0;
    }
}

// The client point of a mouse message; signed, as a point left of or above the bar is negative.
POINT MousePoint(LPARAM lParam) {
    // A low word of 0xFFFB, for instance, gives x = -5.
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// The hot button, asked for and set by message and following the mouse; a click on a button sends its
// command.
LRESULT MouseMessage(HWND hWnd, Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case TB_GETHOTITEM:
        return window.toolbar->hotIndex;
    case TB_SETHOTITEM: {
        // Read before the change, as the reply is the previous hot button.
        int old = window.toolbar->hotIndex;
        // The signed cast keeps a wParam of -1 as -1, which clears the hot button.
        ToolbarSetHot(hWnd, static_cast<int>(static_cast<INT_PTR>(wParam)));
        return old;
    }
    case WM_MOUSEMOVE:
        // Off the buttons HitTest gives -1, so moving there clears the hot button.
        ToolbarSetHot(hWnd, HitTest(window, MousePoint(lParam)));
        return 0;
    case WM_LBUTTONUP:
        // The release alone makes the click: the button under the pointer now is the one that
        // counts.
        ToolbarClick(hWnd, HitTest(window, MousePoint(lParam)));
        return 0;
    default:
        return 0;
    }
}

} // namespace

// Adds up the same extents as ItemRect, so the result is the far edge of the last item: a width
// for a horizontal bar, a height for a vertical one.
int win32::ToolbarLength(const Window& toolbar) {
    const ToolbarData& data = *toolbar.toolbar;
    bool vertical = IsVertical(toolbar);
    int length = 0;
    for (const TBBUTTON& button : data.buttons) {
        length += ButtonExtent(data, button, vertical);
    }
    return length;
}

// The one place that makes another button hot or clears it; inserting and deleting only shift the
// index to follow its button.
void win32::ToolbarSetHot(HWND toolbar, int index) {
    ToolbarData* data = DataOf(toolbar);
    if (data == nullptr) {
        return;
    }
    if (index >= static_cast<int>(data->buttons.size()) ||
        (index >= 0 && !CanBeHot(data->buttons[static_cast<size_t>(index)]))) {
        index = -1; // off the buttons, on a separator or on a disabled button
    }
    int old = data->hotIndex;
    // Compared after the index has been reduced to -1, so moving from a separator onto a disabled
    // button notifies nobody.
    if (old == index) {
        return;
    }
    // Stored before anyone is told, so an owner that asks for the hot button while handling the
    // notification gets the new one.
    data->hotIndex = index;
    Changed(toolbar);
    SendHotChange(toolbar, old, index);
}

// TRUE means the command was sent. Separators, hidden and disabled buttons, a disabled bar and an
// index out of range send nothing.
BOOL win32::ToolbarClick(HWND toolbar, int index) {
    ToolbarData* data = DataOf(toolbar);
    if (data == nullptr || index < 0 || index >= static_cast<int>(data->buttons.size()) ||
        !IsWindowEnabled(toolbar)) {
        return FALSE;
    }
    TBBUTTON& button = data->buttons[static_cast<size_t>(index)];
    if (!CanBeHot(button)) {
        return FALSE;
    }
    // Toggled before the command goes out, so the owner's handler already reads the new check
    // state.
    if ((button.fsStyle & TBSTYLE_CHECK) != 0) {
        button.fsState ^= TBSTATE_CHECKED;
        Changed(toolbar);
    }
    int command = button.idCommand;
    // Nothing of the bar is touched after this call, as the owner's handler may change the buttons
    // or destroy the window.
    SendMessage(GetParent(toolbar), WM_COMMAND, MAKEWPARAM(command, BN_CLICKED),
                reinterpret_cast<LPARAM>(toolbar));
    return TRUE;
}

// Asks the owner for the text. The owner may answer with a string resource number, a pointer to a
// string, or by filling szText. Separators have no tooltip, but a disabled button may have one.
BOOL win32::ToolbarTooltip(HWND toolbar, int index, std::string* text) {
    ToolbarData* data = DataOf(toolbar);
    if (data == nullptr || text == nullptr || index < 0 || index >= static_cast<int>(data->buttons.size()) ||
        (data->buttons[static_cast<size_t>(index)].fsStyle & TBSTYLE_SEP) != 0) {
        return FALSE;
    }
    // Zeroed, so an owner that does not answer leaves an empty text and the result is FALSE.
    NMTTDISPINFO info{};
    info.hdr.hwndFrom = toolbar;
    info.hdr.idFrom = static_cast<UINT_PTR>(data->buttons[static_cast<size_t>(index)].idCommand);
    info.hdr.code = TTN_NEEDTEXT;
    SendMessage(GetParent(toolbar), WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID(toolbar)),
                reinterpret_cast<LPARAM>(&info));
    // Has to be tested before the pointer is read as a string: here its value is a resource
    // number, not an address.
    if (info.lpszText != nullptr && IS_INTRESOURCE(info.lpszText)) {
        char buffer[256];
        LoadString(info.hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(info.lpszText)), buffer,
                   sizeof(buffer));
        *text = buffer;
    } else if (info.lpszText != nullptr) {
        *text = info.lpszText;
    } else {
        // The owner may have filled szText to its last byte, so the end is forced.
        info.szText[sizeof(info.szText) - 1] = '\0';
        *text = info.szText;
    }
    return text->empty() ? FALSE : TRUE;
}

// Sorts messages by what they need: button state, the list, geometry, images, style or the mouse.
// Whatever is not listed gets the default handling.
LRESULT CALLBACK win32::ToolbarProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = LookupWindow(hWnd);
    if (window == nullptr) {
        return 0;
    }
    if (message == WM_NCCREATE) {
        CreateToolbarData(*window);
        return DefWindowProc(hWnd, message, wParam, lParam);
    }
    // Until WM_NCCREATE has made the data there is nothing for the toolbar messages to work on.
    if (!window->toolbar) {
        return DefWindowProc(hWnd, message, wParam, lParam);
    }
    ToolbarData& data = *window->toolbar;
    switch (message) {
    case TB_ENABLEBUTTON:
    case TB_CHECKBUTTON:
    case TB_PRESSBUTTON:
    case TB_HIDEBUTTON:
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED:
    case TB_GETSTATE:
    case TB_SETSTATE:
        return ButtonMessage(hWnd, data, message, wParam, lParam);
    case TB_BUTTONSTRUCTSIZE:
    case TB_ADDBUTTONS:
    case TB_INSERTBUTTON:
    case TB_DELETEBUTTON:
    case TB_GETBUTTON:
    case TB_BUTTONCOUNT:
    case TB_COMMANDTOINDEX:
        return ListMessage(hWnd, data, message, wParam, lParam);
    case TB_SETBUTTONSIZE:
    case TB_SETBITMAPSIZE:
    case TB_GETBUTTONSIZE:
    case TB_GETITEMRECT:
    case TB_HITTEST:
    case TB_AUTOSIZE:
        return GeometryMessage(hWnd, *window, message, wParam, lParam);
    case TB_ADDBITMAP:
        return AddBitmapMessage(hWnd, data, wParam, reinterpret_cast<const TBADDBITMAP*>(lParam));
    case TB_SETSTYLE:
    case TB_GETSTYLE:
        return StyleMessage(hWnd, *window, message, lParam);
    case TB_GETHOTITEM:
    case TB_SETHOTITEM:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        return MouseMessage(hWnd, *window, message, wParam, lParam);
    default:
        return DefWindowProc(hWnd, message, wParam, lParam);
    }
}

// Fills in the state the host needs to draw the bar; on FALSE the caller's structure is left as it
// was.
BOOL HostGetToolbar(HWND toolbar, HostToolbar* state) {
    Window* window = LookupWindow(toolbar);
    if (window == nullptr || !window->toolbar || state == nullptr) {
        return FALSE;
    }
    const ToolbarData& data = *window->toolbar;
    state->buttonSize = data.buttonSize;
    state->bitmapSize = data.bitmapSize;
    state->images.widthPx = data.imageStripWidth;
    // Height 0 while there are no images, although an image size is already set, so that the
    // strip's size agrees with its empty pixels.
    state->images.heightPx = data.imageStripWidth > 0 ? data.bitmapSize.cy : 0;
    state->images.pixels = data.imagePixels;
    state->buttons = data.buttons;
    state->hotIndex = data.hotIndex;
    state->allowedDocking = data.allowedDocking;
    state->dockState = data.dockState;
    state->floatPosition = data.floatPosition;
    state->controlStyle = window->style & 0xFFFF;
    return TRUE;
}
