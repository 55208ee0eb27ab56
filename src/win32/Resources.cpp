// The program's resources: constant tables registered at start-up, found by type and name.
#include "win32/WindowSystem.h"

#include <algorithm>
#include <cstring>

using namespace win32;

namespace {

// HRSRC values are positions in the resource list plus one; HGLOBAL is the data itself.
const RESOURCEENTRY* EntryOf(HRSRC resource) {
    auto& resources = GetState().resources;
    UINT_PTR value = HandleValue(resource);
    // Zero is the null handle. The upper bound also rejects handles kept from before the list was
    // cleared, as long as the list is still shorter than their position.
    if (value == 0 || value > resources.size()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return &resources[value - 1];
}

const char* FindString(UINT id) {
    auto& resources = GetState().resources;
    // Walks from the newest entry to the oldest, so a string registered later hides an earlier one
    // with the same id.
    for (auto entry = resources.rbegin(); entry != resources.rend(); ++entry) {
        if (!IsSameResourceName(entry->type, RT_STRING) || entry->data == nullptr) {
            continue;
        }
        auto strings = static_cast<const STRINGTABLEENTRY*>(entry->data);
        // The entry's size is in bytes, so dividing by the record size gives the number of
        // strings.
        size_t count = entry->size / sizeof(STRINGTABLEENTRY);
        for (size_t index = 0; index < count; ++index) {
            if (strings[index].id == id && strings[index].text != nullptr) {
                return strings[index].text;
            }
        }
    }
    return nullptr;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    // The length test comes first so that a text shorter than the prefix is refused before any
    // comparison.
    return text.size() >= prefix.size() && ToLower(text.substr(0, prefix.size())) == ToLower(prefix);
}

} // namespace

BOOL RegisterResources(const RESOURCEENTRY* entries, UINT count) {
    if (entries == nullptr || count == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Every entry is checked before anything is stored, so one bad entry leaves the registry
    // unchanged.
    for (UINT index = 0; index < count; ++index) {
        if (entries[index].type == nullptr || entries[index].name == nullptr ||
            entries[index].data == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    State& state = GetState();
    // A table is recognised by its address, which makes registering it again a successful no-op.
    if (std::find(state.tables.begin(), state.tables.end(), entries) != state.tables.end()) {
        return TRUE;
    }
    state.tables.push_back(entries);
    // The entries are copied but the names and data they point to are not, so those must outlive
    // the registration. Appending keeps the positions behind existing HRSRC values unchanged.
    state.resources.insert(state.resources.end(), entries, entries + count);
    return TRUE;
}

void UnregisterAllResources() {
    State& state = GetState();
    state.resources.clear();
    // Must be cleared along with the entries; otherwise registering a table again would report
    // success and add nothing.
    state.tables.clear();
}

HRSRC FindResource(HMODULE /*module*/, LPCSTR name, LPCSTR type) {
    if (name == nullptr || type == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto& resources = GetState().resources;
    bool typeSeen = false;
    // Counts down without letting the unsigned index wrap: three entries are visited as 2, 1, 0.
    // The newest match wins, as in FindString.
    for (size_t index = resources.size(); index-- > 0;) {
        if (!IsSameResourceName(resources[index].type, type)) {
            continue;
        }
        typeSeen = true;
        if (IsSameResourceName(resources[index].name, name)) {
            return MakeHandle<HRSRC>(index + 1);
        }
    }
    // Tells a missing name apart from a type that no entry has.
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HGLOBAL LoadResource(HMODULE /*module*/, HRSRC resource) {
    const RESOURCEENTRY* entry = EntryOf(resource);
    // No copy is made. The const is dropped only to fit the handle type, so callers must not write
    // through it.
    return entry == nullptr ? nullptr : const_cast<void*>(entry->data);
}

LPVOID LockResource(HGLOBAL resourceData) {
    // The handle is already the data's address, so there is nothing to lock or release.
    return resourceData;
}

DWORD SizeofResource(HMODULE /*module*/, HRSRC resource) {
    const RESOURCEENTRY* entry = EntryOf(resource);
    return entry == nullptr ? 0 : entry->size;
}

ResourceData win32::FindResourceData(HINSTANCE instance, LPCSTR name, LPCSTR type) {
    HRSRC resource = FindResource(instance, name, type);
    if (resource == nullptr) {
        return {};
    }
    return {LockResource(LoadResource(instance, resource)), SizeofResource(instance, resource)};
}

int LoadString(HINSTANCE /*instance*/, UINT id, LPSTR buffer, int bufferMax) {
    if (buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char* text = FindString(id);
    if (text == nullptr) {
        // Leaves an empty string rather than old contents when the id is unknown and there is room
        // for a terminator.
        if (bufferMax > 0) {
            buffer[0] = '\0';
        }
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // With a size of 0, buffer is really the address of a pointer, which receives the stored
    // string itself. It must therefore have room for a pointer, and the text is read-only.
    if (bufferMax == 0) {
        *reinterpret_cast<LPCSTR*>(buffer) = text;
        return static_cast<int>(std::strlen(text));
    }
    CopyText(text, buffer, bufferMax);
    // Measures what was copied, so a truncated string returns its shortened length.
    return static_cast<int>(std::strlen(buffer));
}

BOOL VerQueryValue(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length) {
    if (block == nullptr || subBlock == nullptr || buffer == nullptr || length == nullptr) {
        return FALSE;
    }
    // The block must be a VERSIONINFO structure. Results point into it or to strings it refers to,
    // so the caller frees nothing and must keep the block alive.
    auto info = static_cast<const VERSIONINFO*>(block);
    std::string path = subBlock;
    if (path == "\\" || path.empty()) {
        *buffer = const_cast<VS_FIXEDFILEINFO*>(&info->fixed);
        *length = sizeof(VS_FIXEDFILEINFO);
        return TRUE;
    }
    if (ToLower(path) == ToLower("\\VarFileInfo\\Translation")) {
        *buffer = const_cast<WORD*>(info->translation);
        *length = sizeof(info->translation);
        return TRUE;
    }
    // With a table key of K, the path \StringFileInfo\K\ProductName passes the prefix test and
    // leaves productname as the key to look for. A null table key counts as empty.
    std::string prefix = std::string("\\StringFileInfo\\") +
                         (info->stringTableKey != nullptr ? info->stringTableKey : "") + "\\";
    if (!StartsWithNoCase(path, prefix)) {
        return FALSE;
    }
    std::string key = ToLower(path.substr(prefix.size()));
    for (UINT index = 0; index < info->stringCount; ++index) {
        const VERSIONSTRING& entry = info->strings[index];
        // Names match regardless of case, and a null value reads as an empty string. The length
        // includes the terminator, so the value 1.0 reports 4.
        if (entry.key != nullptr && ToLower(entry.key) == key) {
            *buffer = const_cast<char*>(entry.value != nullptr ? entry.value : "");
            *length = static_cast<UINT>(std::strlen(static_cast<const char*>(*buffer)) + 1);
            return TRUE;
        }
    }
    return FALSE;
}
