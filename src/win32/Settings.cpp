// Per-user settings: one text file per application under the host's settings folder, read afresh on
// every call and replaced atomically on every write.
#include "win32/WindowSystem.h"
#include "win32/SettingsFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace win32;

namespace {

constexpr off_t MaximumFileBytes = 16 * 1024 * 1024;

thread_local std::string s_settingsError;

bool IsAllowedName(LPCSTR name) {
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    std::string text = name;
    return text != "." && text != ".." && text.find('/') == std::string::npos;
}

bool SettingsPaths(LPCSTR companyKey, LPCSTR application, std::string* folder, std::string* path) {
    if (!IsAllowedName(companyKey) || !IsAllowedName(application)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::string root = GetHost().GetSettingsFolder();
    if (root.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    *folder = root + "/" + companyKey;
    *path = *folder + "/" + application + ".ini";
    return true;
}

DWORD ErrorFromErrno(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_WRITE_FAULT;
    }
}

bool Fail(const std::string& what, const std::string& path, int error) {
    s_settingsError = "cannot " + what + " '" + path + "': " + std::strerror(error);
    SetLastError(ErrorFromErrno(error));
    return false;
}

enum class FileState { Missing, Read, Unusable };

// Reads the whole file. Unusable: it exists but cannot be read, is not a regular file, is too big or
// does not parse; the document is then empty.
FileState LoadDocument(const std::string& path, SettingsDocument* document) {
    *document = SettingsDocument{};
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno == ENOENT ? FileState::Missing : FileState::Unusable;
    }
    struct stat info {};
    std::string text;
    bool usable = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= MaximumFileBytes;
    char buffer[4096];
    while (usable) {
        ssize_t count = read(descriptor, buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 || text.size() > static_cast<size_t>(MaximumFileBytes)) {
            usable = false;
            break;
        }
        if (count == 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(count));
    }
    close(descriptor);
    if (!usable || ParseSettings(text, document) != 0) {
        *document = SettingsDocument{};
        return FileState::Unusable;
    }
    return FileState::Read;
}

bool MakeFolder(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return Fail("create the folder", part, errno);
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

bool WriteAll(int descriptor, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        ssize_t count = write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        written += static_cast<size_t>(count);
    }
    return true;
}

void SyncFolder(const std::string& folder) {
    int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

// Temporary file beside the target, flushed to disk, then renamed over it: a reader sees the old file
// or the new one, never a part of either. An unusable old file is kept aside as <name>.corrupt.
bool SaveDocument(const std::string& folder, const std::string& path, const SettingsDocument& document,
                  FileState oldState) {
    if (!MakeFolder(folder)) {
        return false;
    }
    std::string temporary = path + ".tmp-" + std::to_string(getpid());
    int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return Fail("write", path, errno);
    }
    bool written = WriteAll(descriptor, SerializeSettings(document)) && fsync(descriptor) == 0;
    int error = errno;
    if (close(descriptor) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlink(temporary.c_str());
        return Fail("write", path, error);
    }
    struct stat info {};
    if (oldState == FileState::Unusable && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        rename(path.c_str(), (path + ".corrupt").c_str());
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        unlink(temporary.c_str());
        return Fail("replace", path, error);
    }
    SyncFolder(folder);
    return true;
}

bool ParseInteger(const std::string& text, UINT* value) {
    if (text.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    long long number = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || number < INT_MIN ||
        number > static_cast<long long>(UINT_MAX)) {
        return false;
    }
    *value = static_cast<UINT>(number);
    return true;
}

DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD bufferSize) {
    if (buffer != nullptr && bufferSize > 0) {
        CopyText(text, buffer, static_cast<int>(std::min<DWORD>(bufferSize, INT_MAX)));
    }
    return static_cast<DWORD>(text.size());
}

} // namespace

UINT GetSettingsInt(LPCSTR companyKey, LPCSTR application, LPCSTR section, LPCSTR entry, INT defaultValue) {
    std::string folder;
    std::string path;
    SettingsDocument document;
    UINT value = static_cast<UINT>(defaultValue);
    if (section == nullptr || entry == nullptr || !SettingsPaths(companyKey, application, &folder, &path)) {
        return value;
    }
    LoadDocument(path, &document);
    const std::string* stored = document.Find(section, entry);
    if (stored == nullptr || !ParseInteger(*stored, &value)) {
        return static_cast<UINT>(defaultValue);
    }
    return value;
}

DWORD GetSettingsString(LPCSTR companyKey, LPCSTR application, LPCSTR section, LPCSTR entry,
                        LPCSTR defaultValue, LPSTR buffer, DWORD bufferSize) {
    std::string fallback = defaultValue != nullptr ? defaultValue : "";
    std::string folder;
    std::string path;
    SettingsDocument document;
    if (section == nullptr || entry == nullptr || !SettingsPaths(companyKey, application, &folder, &path)) {
        return CopyOut(fallback, buffer, bufferSize);
    }
    LoadDocument(path, &document);
    const std::string* stored = document.Find(section, entry);
    return CopyOut(stored != nullptr ? *stored : fallback, buffer, bufferSize);
}

BOOL WriteSettingsString(LPCSTR companyKey, LPCSTR application, LPCSTR section, LPCSTR entry, LPCSTR value) {
    std::string folder;
    std::string path;
    if (section == nullptr || section[0] == '\0' || (entry != nullptr && entry[0] == '\0')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!SettingsPaths(companyKey, application, &folder, &path)) {
        return FALSE;
    }
    SettingsDocument document;
    FileState state = LoadDocument(path, &document);
    if (entry == nullptr) {
        document.RemoveSection(section);
    } else if (value == nullptr) {
        document.Remove(section, entry);
    } else {
        const std::string* stored = document.Find(section, entry);
        if (stored != nullptr && *stored == value && state == FileState::Read) {
            return TRUE; // nothing changes; the file stays as it is
        }
        document.Set(section, entry, value);
    }
    if (!SaveDocument(folder, path, document, state)) {
        return FALSE;
    }
    s_settingsError.clear();
    return TRUE;
}

BOOL WriteSettingsInt(LPCSTR companyKey, LPCSTR application, LPCSTR section, LPCSTR entry, INT value) {
    if (entry == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WriteSettingsString(companyKey, application, section, entry, std::to_string(value).c_str());
}

DWORD GetSettingsPath(LPCSTR companyKey, LPCSTR application, LPSTR buffer, DWORD bufferSize) {
    std::string folder;
    std::string path;
    if (!SettingsPaths(companyKey, application, &folder, &path)) {
        if (buffer != nullptr && bufferSize > 0) {
            buffer[0] = '\0';
        }
        return 0;
    }
    return CopyOut(path, buffer, bufferSize);
}

DWORD GetSettingsError(LPSTR buffer, DWORD bufferSize) {
    return CopyOut(s_settingsError, buffer, bufferSize);
}
