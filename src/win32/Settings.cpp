// Per-user settings: one text file per application under the host's settings folder. A file is read and
// parsed once and kept in memory; each call asks the system (one stat, no read) whether the file is
// still the one read, and reads it afresh when it changed. Every write replaces the file atomically.
#include "win32/WindowSystem.h"
#include "win32/AtomicFile.h"
#include "win32/SettingsFile.h"
#include "win32/WindowSystemFaults.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <list>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace win32;

namespace {

constexpr off_t MaximumFileBytes = 16 * 1024 * 1024;
// Files kept in memory at once, the most recently used first: a program has one, a test a few.
constexpr size_t CachedFiles = 4;
// A file changed this recently may change again without a new modification time (the system's clock
// for file times advances in steps): its copy is not trusted until it is older than this.
constexpr long SettledNanoseconds = 1000L * 1000 * 1000;

thread_local std::string s_settingsError;

// Missing: there is no file. Damaged: read, but lines that did not parse were skipped. Unusable: it
// exists but is not a readable regular file of at most MaximumFileBytes; its settings are the defaults.
enum class FileState { Missing, Read, Damaged, Unusable };

// What tells one version of a file from another without reading it.
struct FileVersion {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileVersion& other) const {
        auto same = [](const timespec& a, const timespec& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return exists == other.exists && device == other.device && inode == other.inode &&
               size == other.size && same(modified, other.modified) && same(changed, other.changed);
    }
};

struct CachedSettings {
    std::string path;
    FileVersion version;
    timespec readAt{};
    FileState state = FileState::Missing;
    SettingsDocument document;
};

// Settings calls come from the user-interface thread; the lock keeps the cache whole for any other.
std::mutex s_mutex;
std::list<CachedSettings> s_cache;
std::set<std::string> s_unwritablePaths; // reported on standard error, until a write succeeds

FileVersion VersionOf(const struct stat& info) {
    return FileVersion{true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

FileVersion CurrentVersion(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? VersionOf(info) : FileVersion{};
}

long long NanosecondsBetween(const timespec& earlier, const timespec& later) {
    return (static_cast<long long>(later.tv_sec) - earlier.tv_sec) * 1000000000LL +
           (later.tv_nsec - earlier.tv_nsec);
}

bool IsSettled(const CachedSettings& cached) {
    if (!cached.version.exists) {
        return true;
    }
    return NanosecondsBetween(cached.version.modified, cached.readAt) >= SettledNanoseconds &&
           NanosecondsBetween(cached.version.changed, cached.readAt) >= SettledNanoseconds;
}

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
    case EISDIR:
    case ErrorNotRegularFile:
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
    s_settingsError = "cannot " + what + " '" + path + "': " + FileErrorText(error);
    SetLastError(ErrorFromErrno(error));
    return false;
}

LPCSTR ProgramName() {
#ifdef __GLIBC__
    return program_invocation_short_name;
#else
    return "program";
#endif
}

// One line on standard error the first time a store cannot be written, not at every write after it.
void ReportUnwritable(const std::string& path) {
    if (s_unwritablePaths.insert(path).second) {
        std::fprintf(stderr, "%s: settings are not saved: %s\n", ProgramName(), s_settingsError.c_str());
    }
}

bool ReadAll(int descriptor, off_t expectedSize, std::string* text) {
    text->reserve(static_cast<size_t>(expectedSize));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t count = read(descriptor, buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 || text->size() + static_cast<size_t>(std::max<ssize_t>(count, 0)) >
                             static_cast<size_t>(MaximumFileBytes)) {
            return false;
        }
        if (count == 0) {
            return true;
        }
        text->append(buffer, static_cast<size_t>(count));
    }
}

// Reads and parses the file. The file is opened without blocking, so a FIFO or device in its place is
// Unusable rather than waited on.
void ReadSettings(const std::string& path, CachedSettings* cached) {
    cached->document = SettingsDocument{};
    cached->state = FileState::Unusable;
    struct stat info {};
    std::int32_t error = 0;
    int descriptor = FaultFires(WindowSystemFaults::SettingsRead, &error)
                         ? -1
                         : OpenRegularFile(path, O_RDONLY, 0, &error, &info);
    clock_gettime(CLOCK_REALTIME, &cached->readAt);
    if (descriptor < 0) {
        cached->version = CurrentVersion(path);
        cached->state = error == ENOENT ? FileState::Missing : FileState::Unusable;
        return;
    }
    cached->version = VersionOf(info);
    std::string text;
    bool read = info.st_size <= MaximumFileBytes && ReadAll(descriptor, info.st_size, &text);
    close(descriptor);
    if (read) {
        cached->state = ParseSettings(text, &cached->document) == 0 ? FileState::Read : FileState::Damaged;
    }
}

// The settings of the file at path, read afresh only when the file is not the one read last time.
CachedSettings& LoadSettings(const std::string& path) {
    FileVersion version = CurrentVersion(path);
    for (auto each = s_cache.begin(); each != s_cache.end(); ++each) {
        if (each->path != path) {
            continue;
        }
        s_cache.splice(s_cache.begin(), s_cache, each);
        if (!(each->version == version) || !IsSettled(*each)) {
            ReadSettings(path, &*each);
        }
        return s_cache.front();
    }
    s_cache.emplace_front();
    s_cache.front().path = path;
    ReadSettings(path, &s_cache.front());
    if (s_cache.size() > CachedFiles) {
        s_cache.pop_back();
    }
    return s_cache.front();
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

// Replaces the file (the file a link names, keeping the link and the file's mode) through an
// AtomicFile. A file that could not be read whole is kept aside as <name>.corrupt.
bool SaveSettings(const std::string& folder, const std::string& path, const SettingsDocument& document,
                  FileState oldState) {
    std::int32_t error = 0;
    if (FaultFires(WindowSystemFaults::SettingsWrite, &error)) {
        return Fail("write", path, error);
    }
    if (!MakeFolder(folder)) {
        return false;
    }
    AtomicFile file;
    if (!file.Create(path, 0600)) {
        return Fail("write", path, file.Error());
    }
    if (!WriteAll(file.Descriptor(), SerializeSettings(document))) {
        return Fail("write", path, errno);
    }
    if (oldState == FileState::Damaged || oldState == FileState::Unusable) {
        rename(file.Target().c_str(), (file.Target() + ".corrupt").c_str());
    }
    if (!file.Commit()) {
        return Fail("replace", path, file.Error());
    }
    return true;
}

DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD bufferSize) {
    if (buffer != nullptr && bufferSize > 0) {
        CopyText(text, buffer, static_cast<int>(std::min<DWORD>(bufferSize, INT_MAX)));
    }
    return static_cast<DWORD>(text.size());
}

} // namespace

DWORD GetSettingsString(LPCSTR companyKey, LPCSTR application, LPCSTR section, LPCSTR entry,
                        LPCSTR defaultValue, LPSTR buffer, DWORD bufferSize) {
    std::string fallback = defaultValue != nullptr ? defaultValue : "";
    std::string folder;
    std::string path;
    if (section == nullptr || entry == nullptr || !SettingsPaths(companyKey, application, &folder, &path)) {
        return CopyOut(fallback, buffer, bufferSize);
    }
    std::lock_guard lock(s_mutex);
    const std::string* stored = LoadSettings(path).document.Find(section, entry);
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
    std::lock_guard lock(s_mutex);
    CachedSettings& cached = LoadSettings(path);
    bool changed = entry == nullptr   ? cached.document.RemoveSection(section)
                   : value == nullptr ? cached.document.Remove(section, entry)
                                      : cached.document.Set(section, entry, value);
    if (!changed) {
        return TRUE; // the file stays as it is
    }
    if (!SaveSettings(folder, path, cached.document, cached.state)) {
        ReadSettings(path, &cached); // the copy in memory holds the change the file did not get
        ReportUnwritable(path);
        return FALSE;
    }
    cached.state = FileState::Read;
    cached.version = CurrentVersion(path);
    clock_gettime(CLOCK_REALTIME, &cached.readAt);
    s_unwritablePaths.erase(path);
    s_settingsError.clear();
    return TRUE;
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
