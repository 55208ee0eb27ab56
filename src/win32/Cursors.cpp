// System cursors and the cursor the host shows (the wait cursor while the program is busy).
#include "win32/WindowSystem.h"

using namespace win32;

namespace {

bool IsSystemCursor(WORD id) {
    switch (id) {
    case 32512: // IDC_ARROW
    case 32513: // IDC_IBEAM
    case 32514: // IDC_WAIT
    case 32515: // IDC_CROSS
    case 32646: // IDC_SIZEALL
    case 32648: // IDC_NO
    case 32650: // IDC_APPSTARTING
        return true;
    default:
        return false;
    }
}

WORD CursorIdOf(HCURSOR cursor) {
    auto& cursors = GetSession().cursors;
    auto found = cursors.find(HandleValue(cursor));
    return found == cursors.end() ? 0 : found->second;
}

} // namespace

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR cursorName) {
    auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(cursorName));
    if (instance != nullptr || !IS_INTRESOURCE(cursorName) || !IsSystemCursor(id)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND); // the program has no cursors of its own
        return nullptr;
    }
    auto& cursors = GetSession().cursors;
    for (auto& [handle, cursorId] : cursors) {
        if (cursorId == id) {
            return MakeHandle<HCURSOR>(handle);
        }
    }
    HCURSOR cursor = MakeHandle<HCURSOR>(NewHandleValue());
    cursors[HandleValue(cursor)] = id;
    return cursor;
}

HCURSOR SetCursor(HCURSOR cursor) {
    Session& session = GetSession();
    HCURSOR previous = session.cursor;
    if (cursor != nullptr && CursorIdOf(cursor) == 0) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return previous;
    }
    session.cursor = cursor;
    if (cursor != previous) {
        GetHost().CursorChanged(HostGetCursorId());
    }
    return previous;
}

WORD HostGetCursorId() {
    WORD id = CursorIdOf(GetSession().cursor);
    return id != 0 ? id : 32512;
}
