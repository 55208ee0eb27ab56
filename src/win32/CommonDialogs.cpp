// Message boxes and file-name prompts, shown modally by the host.
#include "win32/WindowSystem.h"

#include <cstring>

using namespace win32;

namespace {

// Kept per thread and set back to 0 at the start of each file prompt, so after a FALSE return 0
// means the user cancelled and anything else names the failure.
thread_local DWORD s_commonDialogError = 0;

// Disables the owner's top-level window while a host prompt is up, as a modal loop would.
class OwnerDisabled {
public:
    explicit OwnerDisabled(HWND owner) : m_owner(GetTopLevel(owner)) {
        // EnableWindow returns nonzero when the window was already disabled, so m_disabled is true
        // only if this object did the disabling. With nested prompts the inner one then leaves the
        // owner disabled for the outer one.
        m_disabled = m_owner != nullptr && IsWindowEnabled(m_owner) && !EnableWindow(m_owner, FALSE);
    }
    ~OwnerDisabled() {
        // The owner may have been destroyed while the prompt was up.
        if (m_disabled && IsWindow(m_owner)) {
            EnableWindow(m_owner, TRUE);
        }
    }
    OwnerDisabled(const OwnerDisabled&) = delete;
    OwnerDisabled& operator=(const OwnerDisabled&) = delete;

private:
    HWND m_owner;
    bool m_disabled = false;
};

// The chosen name gets the default extension when it has none of its own.
std::string WithDefaultExtension(std::string path, LPCSTR defaultExtension) {
    // The dot is looked for only after the last slash: "/a.b/file" with "txt" becomes
    // "/a.b/file.txt". A path that ends in a slash has no name and comes back unchanged.
    size_t nameStart = path.find_last_of('/');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    bool hasExtension = path.find('.', nameStart) != std::string::npos;
    if (!hasExtension && defaultExtension != nullptr && defaultExtension[0] != '\0' &&
        nameStart < path.size()) {
        path += ".";
        path += defaultExtension;
    }
    return path;
}

BOOL PromptForFileName(FilePromptKind kind, LPOPENFILENAME ofn) {
    s_commonDialogError = 0;
    if (ofn == nullptr || ofn->lStructSize != sizeof(OPENFILENAME)) {
        s_commonDialogError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
        s_commonDialogError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::string path;
    {
        // The inner scope enables the owner again before the result is checked and copied.
        OwnerDisabled disabled(ofn->hwndOwner);
        if (!GetHost().PromptForFile(kind, *ofn, &path)) {
            return FALSE; // cancelled
        }
    }
    path = WithDefaultExtension(path, ofn->lpstrDefExt);
    // One character is for the terminating null, so nMaxFile 10 takes a path of 9. The second
    // limit keeps the offsets below within a WORD. The caller's buffer is still untouched here.
    if (path.size() + 1 > ofn->nMaxFile || path.size() > 0xFFFF) {
        s_commonDialogError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    size_t slash = path.find_last_of('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of('.');
    ofn->nFileOffset = static_cast<WORD>(nameStart);
    // For "/a.b/file.txt" the name starts at 5 and the extension at 10. A dot in a folder name
    // does not count and gives 0.
    ofn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= nameStart ? dot + 1 : 0);
    if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0) {
        CopyText(path.substr(nameStart), ofn->lpstrFileTitle, static_cast<int>(ofn->nMaxFileTitle));
    }
    return TRUE;
}

} // namespace

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (owner != nullptr && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    OwnerDisabled disabled(owner);
    return GetHost().ShowMessageBox(owner, text != nullptr ? text : "",
                                    caption != nullptr ? caption : "Error", type);
}

BOOL GetOpenFileName(LPOPENFILENAME ofn) {
    return PromptForFileName(FilePromptKind::Open, ofn);
}
BOOL GetSaveFileName(LPOPENFILENAME ofn) {
    return PromptForFileName(FilePromptKind::Save, ofn);
}
DWORD CommDlgExtendedError() {
    return s_commonDialogError;
}
