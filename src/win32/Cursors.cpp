// System cursors and the cursor the host shows (the wait cursor while the program is busy).
#include "win32/WindowSystem.h"

#include <algorithm>
#include <iterator>

using namespace win32;

namespace {

WORD ResourceId(LPCSTR name) {
    // An integer resource name carries its number in the pointer's low 16 bits. For a real string
    // the result means nothing, so LoadCursor uses it only once IS_INTRESOURCE holds.
    return static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
}

bool IsSystemCursor(WORD id) {
    const LPCSTR systemCursors[] = {IDC_ARROW,   IDC_IBEAM, IDC_WAIT,       IDC_CROSS,
                                    IDC_SIZEALL, IDC_NO,    IDC_APPSTARTING};
    return std::any_of(std::begin(systemCursors), std::end(systemCursors),
                       [id](LPCSTR cursor) { return ResourceId(cursor) == id; });
}

// Returns 0 for a handle that LoadCursor did not give out.
WORD CursorIdOf(HCURSOR cursor) {
    auto& cursors = GetSession().cursors;
    auto found = cursors.find(HandleValue(cursor));
    return found == cursors.end() ? 0 : found->second;
}

} // namespace

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR cursorName) {
    WORD id = ResourceId(cursorName);
    if (instance != nullptr || !IS_INTRESOURCE(cursorName) || !IsSystemCursor(id)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND); // the program has no cursors of its own
        return nullptr;
    }
    auto& cursors = GetSession().cursors;
    // Loading the same cursor again returns the handle made the first time, so handles can be
    // compared to tell cursors apart.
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
    // A refused handle leaves the current cursor in place. Null is accepted, and the host is then
    // told the arrow.
    if (cursor != nullptr && CursorIdOf(cursor) == 0) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return previous;
    }
    // Stored before the host is notified, because HostGetCursorId reads the id from the session.
    session.cursor = cursor;
    if (cursor != previous) {
        GetHost().CursorChanged(HostGetCursorId());
    }
    return previous;
}

WORD HostGetCursorId() {
    WORD id = CursorIdOf(GetSession().cursor);
    return id != 0 ? id : ResourceId(IDC_ARROW); // no cursor set: the arrow
}
