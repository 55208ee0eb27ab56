// Dialog boxes from templates: creation with their controls, the dialog procedure protocol, the modal
// loop, and the keyboard interface (Escape, Enter).
#include "win32/WindowSystem.h"

#include <cstring>

using namespace win32;

const char* const win32::DialogClassName = "#32770";

namespace {

// Null both for a window that is gone and for one that is not a dialog. The modal loop relies on
// this to notice that its dialog was destroyed.
DialogData* DialogOf(HWND hWnd) {
    Window* window = LookupWindow(hWnd);
    return window != nullptr ? window->dialog.get() : nullptr;
}

// The product is formed in 64 bits so it cannot overflow; the division drops the fraction. The
// denominator must not be 0.
int MulDivide(int value, int numerator, int denominator) {
    return static_cast<int>((static_cast<long long>(value) * numerator) / denominator);
}

// A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height.
// With a base width of 7, x 10 gives left 17 and cx 50 gives width 87, so right is 104. Position
// and size are rounded down separately, so equal sizes stay equal wherever the control is.
RECT DialogUnitsToPixels(SIZE baseUnits, short x, short y, short cx, short cy) {
    int left = MulDivide(x, baseUnits.cx, 4);
    int top = MulDivide(y, baseUnits.cy, 8);
    return RECT{left, top, left + MulDivide(cx, baseUnits.cx, 4), top + MulDivide(cy, baseUnits.cy, 8)};
}

// Messages whose answer is the dialog procedure's own result rather than DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
    switch (message) {
    case WM_INITDIALOG:
    case WM_GETICON:
        return true;
    default:
        return false;
    }
}

LRESULT DefaultDialogBehaviour(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogData* data = DialogOf(hWnd);
    switch (message) {
    case WM_CLOSE:
        // Closing the window becomes the same command as Escape. The dialog procedure decides
        // whether to call EndDialog; if it does nothing, the dialog stays open.
        SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(hWnd, IDCANCEL)));
        return 0;
    case DM_GETDEFID:
        return data != nullptr ? MAKELONG(data->defaultId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
        if (data != nullptr) {
            data->defaultId = static_cast<int>(wParam);
        }
        return TRUE;
    default:
        return DefWindowProc(hWnd, message, wParam, lParam);
    }
}

// Turns a class atom into its name and passes a string through. An atom other than these two gives
// null, which CreateControls has to allow for when it compares the name.
LPCSTR ControlClass(LPCSTR windowClass) {
    if (IS_INTRESOURCE(windowClass)) {
        switch (reinterpret_cast<ULONG_PTR>(windowClass)) {
        case ButtonClassAtom:
            return "Button";
        case StaticClassAtom:
            return "Static";
        default:
            return nullptr;
        }
    }
    return windowClass;
}

bool CreateControls(HWND dialog, HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, SIZE baseUnits) {
    for (WORD index = 0; index < dialogTemplate->cdit; ++index) {
        const DLGITEMTEMPLATE& item = dialogTemplate->items[index];
        LPCSTR className = ControlClass(item.windowClass);
        RECT rect = DialogUnitsToPixels(baseUnits, item.x, item.y, item.cx, item.cy);
        HWND control =
            CreateWindowEx(item.dwExtendedStyle, className, item.title, item.style | WS_CHILD, rect.left,
                           rect.top, rect.right - rect.left, rect.bottom - rect.top, dialog,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance, nullptr);
        if (control == nullptr) {
            // Controls already made are left to the caller, which destroys the whole dialog.
            return false;
        }
        DWORD buttonType = item.style & BS_TYPEMASK;
        // Other classes use the same style bits for their own types, so the class is checked too.
        // If several buttons are marked as default, the last one wins.
        if (className != nullptr && ToLower(className) == "button" && buttonType == BS_DEFPUSHBUTTON) {
            DialogOf(dialog)->defaultId = item.id;
        }
    }
    return true;
}

HWND FirstTabStop(HWND dialog) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        DWORD style = static_cast<DWORD>(GetWindowLongPtr(child, GWL_STYLE));
        // The child's own WS_VISIBLE bit is tested because the dialog itself is still hidden at
        // this point.
        if ((style & WS_TABSTOP) != 0 && (style & WS_DISABLED) == 0 && (style & WS_VISIBLE) != 0) {
            return child;
        }
    }
    return nullptr;
}

RECT DialogRect(LPCDLGTEMPLATE dialogTemplate, HWND owner, SIZE baseUnits) {
    RECT rect = DialogUnitsToPixels(baseUnits, dialogTemplate->x, dialogTemplate->y, dialogTemplate->cx,
                                    dialogTemplate->cy);
    RECT ownerRect{};
    // Without an owner, or with DS_ABSALIGN, the template's position is taken as screen
    // coordinates.
    if (owner == nullptr || !GetWindowRect(owner, &ownerRect) || (dialogTemplate->style & DS_ABSALIGN) != 0) {
        return rect;
    }
    if ((dialogTemplate->style & DS_CENTER) != 0) {
        int width = rect.right - rect.left;
        int height = rect.bottom - rect.top;
        // An owner from 100 to 500 and a dialog 200 wide give left 100 + (400 - 200) / 2 = 200. A
        // dialog wider than its owner sticks out on both sides.
        int left = ownerRect.left + (ownerRect.right - ownerRect.left - width) / 2;
        int top = ownerRect.top + (ownerRect.bottom - ownerRect.top - height) / 2;
        return RECT{left, top, left + width, top + height};
    }
    OffsetRect(&rect, ownerRect.left, ownerRect.top);
    return rect;
}

const DLGTEMPLATE* FindDialogTemplate(HINSTANCE instance, LPCSTR templateName) {
    ResourceData resource = FindResourceData(instance, templateName, RT_DIALOG);
    if (resource.data == nullptr || resource.sizeBytes < sizeof(DLGTEMPLATE)) {
        return nullptr;
    }
    return static_cast<const DLGTEMPLATE*>(resource.data);
}

} // namespace

LRESULT CALLBACK win32::DialogProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        if (Window* window = LookupWindow(hWnd)) {
            // The data must exist before any other code asks for it. The dialog procedure is not
            // stored until CreateWindowEx has returned, so messages sent during creation get the
            // default behaviour.
            window->dialog = std::make_unique<DialogData>();
        }
    }
    auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtr(hWnd, DWLP_DLGPROC));
    if (procedure != nullptr) {
        INT_PTR handled = procedure(hWnd, message, wParam, lParam);
        // The procedure may have destroyed the window, and DWLP_MSGRESULT can then no longer be
        // read.
        if (!IsWindow(hWnd)) {
            return handled;
        }
        // Zero means the procedure did not handle the message, which then falls through to the
        // default behaviour.
        if (handled != 0) {
            return AnswersDirectly(message) ? handled : GetWindowLongPtr(hWnd, DWLP_MSGRESULT);
        }
    }
    return DefaultDialogBehaviour(hWnd, message, wParam, lParam);
}

HWND CreateDialogIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND owner,
                               DLGPROC dialogProc, LPARAM initParam) {
    if (dialogTemplate == nullptr || (dialogTemplate->cdit > 0 && dialogTemplate->items == nullptr) ||
        (owner != nullptr && !IsWindow(owner))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool hasFont = (dialogTemplate->style & DS_SETFONT) != 0;
    SIZE baseUnits = GetHost().GetDialogBaseUnits(hasFont ? dialogTemplate->typeface : nullptr,
                                                  hasFont ? dialogTemplate->pointSize : 0);
    RECT rect = DialogRect(dialogTemplate, owner, baseUnits);
    // The dialog stays hidden until its controls exist and WM_INITDIALOG has run; the template's
    // own WS_VISIBLE is looked at again below. Without WS_CHILD the window is top-level and the
    // owner is not its parent.
    DWORD style = dialogTemplate->style & ~WS_VISIBLE & ~WS_CHILD;
    HWND dialog = CreateWindowEx(dialogTemplate->dwExtendedStyle, DialogClassName, dialogTemplate->title,
                                 style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                                 owner, nullptr, instance, nullptr);
    if (dialog == nullptr) {
        return nullptr;
    }
    // Must come before WM_INITDIALOG is sent, or the procedure would never receive it.
    SetWindowLongPtr(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(dialogProc));
    if (!CreateControls(dialog, instance, dialogTemplate, baseUnits)) {
        DestroyWindow(dialog);
        return nullptr;
    }
    HWND focus = FirstTabStop(dialog);
    // A zero answer means the procedure has set the focus itself. The handler may also destroy the
    // control or the dialog, hence the IsWindow checks from here on.
    if (SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), initParam) != 0 &&
        focus != nullptr && IsWindow(focus)) {
        SetFocus(focus);
    }
    if (IsWindow(dialog) && (dialogTemplate->style & WS_VISIBLE) != 0) {
        ShowWindow(dialog, SW_SHOW);
    }
    return IsWindow(dialog) ? dialog : nullptr;
}

INT_PTR DialogBoxIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND owner,
                               DLGPROC dialogProc, LPARAM initParam) {
    // Disabling only a child control would leave the rest of its window usable, so the top-level
    // window is the one that owns the dialog and is disabled.
    HWND topOwner = GetTopLevel(owner);
    HWND dialog = CreateDialogIndirectParam(instance, dialogTemplate, topOwner, dialogProc, initParam);
    if (dialog == nullptr) {
        return -1;
    }
    // Set only after WM_INITDIALOG has run. If that handler already called EndDialog, the loop
    // below makes no pass and the result is returned at once.
    DialogOf(dialog)->modal = true;
    bool ownerDisabled = topOwner != nullptr && IsWindowEnabled(topOwner) && !EnableWindow(topOwner, FALSE);
    INT_PTR result = -1;
    if (!DialogOf(dialog)->ended) {
        ShowWindow(dialog, SW_SHOW);
    }
    GetSession().modalDepth++;
    GetHost().ModalLoopStarted(dialog);
    // The data is looked up afresh on each pass, since any message may destroy the dialog. A
    // dialog destroyed without EndDialog, or a loop left through WM_QUIT, gives -1.
    while (DialogOf(dialog) != nullptr && !DialogOf(dialog)->ended) {
        MSG msg;
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam)); // the outer loop must see it too
            break;
        }
        // Messages for windows outside the dialog are dispatched as usual, so the program's other
        // windows keep painting.
        if (!IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    if (DialogData* data = DialogOf(dialog); data != nullptr && data->ended) {
        result = data->result;
    }
    GetHost().ModalLoopEnded(dialog);
    GetSession().modalDepth--;
    // The owner comes back before the dialog goes, so activation returns to it.
    if (ownerDisabled && IsWindow(topOwner)) {
        EnableWindow(topOwner, TRUE);
    }
    if (IsWindow(dialog)) {
        DestroyWindow(dialog);
    }
    if (IsWindow(topOwner)) {
        SetActiveWindow(topOwner);
    }
    return result;
}

INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc,
                       LPARAM initParam) {
    const DLGTEMPLATE* dialogTemplate = FindDialogTemplate(instance, templateName);
    if (dialogTemplate == nullptr) {
        return -1;
    }
    return DialogBoxIndirectParam(instance, dialogTemplate, owner, dialogProc, initParam);
}

// Only records the result, so a handler can call it while the dialog is still in use.
// DialogBoxIndirectParam destroys a modal dialog once its loop ends; a modeless one is just hidden
// and its creator must destroy it.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogData* data = DialogOf(dialog);
    if (data == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    data->ended = true;
    data->result = result;
    if (!data->modal) {
        ShowWindow(dialog, SW_HIDE);
    }
    // A modal loop blocked in GetMessage (EndDialog reached from a message sent while waiting) wakes up.
    PostMessage(dialog, WM_NULL, 0, 0);
    return TRUE;
}

// TRUE means the message has been dealt with, and the caller must not dispatch it again.
BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
    if (msg == nullptr || DialogOf(dialog) == nullptr ||
        (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) {
        return FALSE;
    }
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        // Sent even when the dialog has no cancel button; lParam is then null.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return TRUE;
    }
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        LRESULT defaultId = SendMessage(dialog, DM_GETDEFID, 0, 0);
        // The high word tells whether the low word holds an id: MAKELONG(7, DC_HASDEFID) gives 7,
        // and any other high word gives IDOK.
        int id = HIWORD(defaultId) == DC_HASDEFID ? LOWORD(defaultId) : IDOK;
        HWND button = GetDlgItem(dialog, id);
        // With a disabled default button, Enter does nothing but is still consumed. An id without
        // a control still sends its command.
        if (button == nullptr || IsWindowEnabled(button)) {
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        }
        return TRUE;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr ? SetWindowText(control, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int maxCount) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        if (buffer != nullptr && maxCount > 0) {
            // A missing control leaves an empty string rather than whatever the buffer held
            // before.
            buffer[0] = '\0';
        }
        return 0;
    }
    return static_cast<UINT>(GetWindowText(control, buffer, maxCount));
}

// Already FALSE once EndDialog has been called, though the window may still exist, and also FALSE
// during WM_INITDIALOG, when modal is not set yet.
BOOL HostIsModalDialog(HWND dialog) {
    DialogData* data = DialogOf(dialog);
    return data != nullptr && data->modal && !data->ended ? TRUE : FALSE;
}
