// The predefined window classes, and the "Button" and "Static" controls of dialog boxes.
#include "win32/WindowSystem.h"

using namespace win32;

namespace {

void RegisterPredefined(LPCSTR name, WNDPROC procedure, int windowExtra) {
    WNDCLASS windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.cbWndExtra = windowExtra;
    windowClass.hCursor = nullptr;
    // A class background may be a system colour index plus one in place of a brush handle; the one
    // keeps colour 0 apart from a null brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = name;
    RegisterClass(&windowClass);
}

// Creates the control's data on first use. The window is used without a null check, so hWnd must
// be a live window, as it is inside a window procedure.
ControlData& ControlOf(HWND hWnd) {
    Window* window = LookupWindow(hWnd);
    if (!window->control) {
        window->control = std::make_unique<ControlData>();
    }
    return *window->control;
}

// The message is sent, not posted: the parent's handler has run, and may have destroyed the
// button, by the time this returns. Callers must not use the control's data afterwards.
void NotifyParentClicked(HWND hWnd) {
    HWND parent = GetParent(hWnd);
    if (parent != nullptr) {
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hWnd), BN_CLICKED),
                    reinterpret_cast<LPARAM>(hWnd));
    }
}

} // namespace

void win32::RegisterPredefinedClasses() {
    RegisterPredefined("Button", ButtonProcedure, 0);
    RegisterPredefined("Static", StaticProcedure, 0);
    RegisterPredefined(TOOLBARCLASSNAME, ToolbarProcedure, 0);
    RegisterPredefined(STATUSCLASSNAME, StatusBarProcedure, 0);
    // The extra bytes hold the DWLP_ values, among them the dialog procedure and its message
    // result, which DialogProcedure reads.
    RegisterPredefined(DialogClassName, DialogProcedure, DLGWINDOWEXTRA);
}

LRESULT CALLBACK win32::ButtonProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE:
        ControlOf(hWnd);
        return DefWindowProc(hWnd, message, wParam, lParam);
    case BM_GETCHECK:
        return ControlOf(hWnd).check;
    case BM_SETCHECK:
        // Setting the check from code does not notify the parent; only a click does.
        ControlOf(hWnd).check = static_cast<UINT>(wParam);
        NotifyHost(hWnd, WindowChange::Style);
        return 0;
    case BM_CLICK: {
        if (!IsWindowEnabled(hWnd)) {
            return 0;
        }
        DWORD type = static_cast<DWORD>(GetWindowLongPtr(hWnd, GWL_STYLE)) & BS_TYPEMASK;
        if (type == BS_AUTOCHECKBOX) {
            ControlData& control = ControlOf(hWnd);
            // The state changes before the parent is notified, so a handler that asks with
            // BM_GETCHECK gets the new one. Other button types only report the click.
            control.check = control.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
            NotifyHost(hWnd, WindowChange::Style);
        }
        NotifyParentClicked(hWnd);
        return 0;
    }
    default:
        return DefWindowProc(hWnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK win32::StaticProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE: {
        ControlData& control = ControlOf(hWnd);
        auto create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // An SS_ICON control's title is the name of an icon resource, not text to show.
        if ((static_cast<DWORD>(create->style) & SS_TYPEMASK) == SS_ICON && create->lpszName != nullptr) {
            control.icon = LoadIcon(create->hInstance, create->lpszName);
        }
        return DefWindowProc(hWnd, message, wParam, lParam);
    }
    case STM_SETICON: {
        ControlData& control = ControlOf(hWnd);
        // The previous icon goes back to the sender; neither icon is destroyed here.
        HICON old = control.icon;
        control.icon = reinterpret_cast<HICON>(wParam);
        NotifyHost(hWnd, WindowChange::Icon);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(ControlOf(hWnd).icon);
    default:
        return DefWindowProc(hWnd, message, wParam, lParam);
    }
}

HICON HostGetControlIcon(HWND control) {
    Window* window = LookupWindow(control);
    // Unlike ControlOf, this query creates nothing: an unknown window or one without control data
    // gives null.
    return window != nullptr && window->control ? window->control->icon : nullptr;
}
