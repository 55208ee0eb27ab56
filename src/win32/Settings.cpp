// Per-user settings: one text file per application under the host's settings folder. A file is read and
// parsed once and kept in memory; each call asks the system (one stat, no read) whether the file is
// still the one read, and reads it afresh when it changed. Every write replaces the file atomically, and
// merges with the file as it is on disk: under a lock on the file's folder that every writer takes, the
// file is read afresh, the change applied and the result renamed over it.
#include "win32/WindowSystem.h"
#include "win32/AtomicFile.h"
#include "win32/SettingsFile.h"
#include "win32/SettingsSection.h"
#include "win32/WindowSystemFaults.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <sys/file.h>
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
// A temporary file of a replacement this old belongs to a writer that died before its rename.
constexpr int StaleTemporarySeconds = 60;
// How long a writer waits for another one's lock before it writes without: a writer holds the lock for
// one read and one replacement, so only a stopped or hung process holds it longer.
constexpr int LockWaitMilliseconds = 2000;
constexpr int LockPollMilliseconds = 10;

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
// The key is the store's path, empty for "no settings folder at all".
void ReportUnwritable(const std::string& path) {
    if (s_unwritablePaths.insert(path).second) {
        std::fprintf(stderr, "%s: settings are not saved: %s\n", ProgramName(), s_settingsError.c_str());
    }
}

// The lock that writers of the stores in one folder take: flock on the folder itself, so that no lock
// file is left beside the stores. A writer that cannot have it in time writes without it; the write is
// still atomic, it may only miss a change made meanwhile.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder) {
        m_descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int waited = 0; m_descriptor >= 0 && flock(m_descriptor, LOCK_EX | LOCK_NB) != 0;
             waited += LockPollMilliseconds) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= LockWaitMilliseconds) {
                close(m_descriptor);
                m_descriptor = -1;
                return;
            }
            timespec pause{0, LockPollMilliseconds * 1000L * 1000};
            nanosleep(&pause, nullptr);
        }
    }
    ~FolderLock() {
        if (m_descriptor >= 0) {
            close(m_descriptor); // releases the lock
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_descriptor = -1;
};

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
bool SaveSettings(const std::string& path, const SettingsDocument& document, FileState oldState) {
    std::int32_t error = 0;
    if (FaultFires(WindowSystemFaults::SettingsWrite, &error)) {
        return Fail("write", path, error);
    }
    AtomicFile file;
    if (!file.Create(path, 0600)) {
        return Fail("write", path, file.Error());
    }
    if (!WriteAll(file.Descriptor(), SerializeSettings(document))) {
        return Fail("write", path, errno);
    }
    // A file that could not be read whole is kept aside, once the new one is in place.
    bool keepOld = oldState == FileState::Damaged || oldState == FileState::Unusable;
    if (!(keepOld ? file.CommitKeepingOld(".corrupt") : file.Commit())) {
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

// Applies change to the settings of the store as it is on disk now and writes the result, in one
// replacement of the file. change returns whether it changed the document; a change that changes
// nothing leaves the file (and a missing folder) as it is.
BOOL ChangeSettings(LPCSTR companyKey, LPCSTR application,
                    const std::function<bool(SettingsDocument*)>& change) {
    std::string folder;
    std::string path;
    if (!SettingsPaths(companyKey, application, &folder, &path)) {
        if (GetLastError() == ERROR_PATH_NOT_FOUND) {
            s_settingsError =
                "there is no folder for them (neither XDG_CONFIG_HOME nor a home folder is known)";
            ReportUnwritable(std::string());
        }
        return FALSE;
    }
    std::lock_guard lock(s_mutex);
    CachedSettings& cached = LoadSettings(path);
    SettingsDocument changed = cached.document;
    if (!change(&changed)) {
        return TRUE; // the file stays as it is
    }
    if (!MakeFolder(folder)) {
        ReportUnwritable(path);
        return FALSE;
    }
    FolderLock folderLock(folder);
    ReadSettings(path, &cached); // what other writers saved since it was read
    changed = cached.document;
    if (!change(&changed)) {
        return TRUE;
    }
    RemoveStaleTemporaryFiles(path, StaleTemporarySeconds);
    if (!SaveSettings(path, changed, cached.state)) {
        ReportUnwritable(path);
        return FALSE;
    }
    cached.document = std::move(changed);
    cached.state = FileState::Read;
    cached.version = CurrentVersion(path);
    clock_gettime(CLOCK_REALTIME, &cached.readAt);
    s_unwritablePaths.erase(path);
    s_unwritablePaths.erase(std::string());
    s_settingsError.clear();
    return TRUE;
}

BOOL WriteSettingsString(LPCSTR companyKey, LPCSTR application, LPCSTR section, LPCSTR entry, LPCSTR value) {
    if (section == nullptr || section[0] == '\0' || (entry != nullptr && entry[0] == '\0')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ChangeSettings(companyKey, application, [&](SettingsDocument* document) {
        return entry == nullptr   ? document->RemoveSection(section)
               : value == nullptr ? document->Remove(section, entry)
                                  : document->Set(section, entry, value);
    });
}

BOOL UpdateSettingsSection(LPCSTR companyKey, LPCSTR application, LPCSTR section,
                           const SettingsSectionUpdate& update) {
    if (section == nullptr || section[0] == '\0' || !update) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ChangeSettings(companyKey, application, [&](SettingsDocument* document) {
        SettingsEntries entries;
        if (const SettingsSection* stored = document->FindSection(section)) {
            for (const SettingsEntry& entry : stored->entries) {
                entries.emplace_back(entry.name, entry.value);
            }
        }
        SettingsEntries before = entries;
        update(&entries);
        if (entries == before) {
            return false;
        }
        document->RemoveSection(section);
        for (const auto& [name, value] : entries) {
            document->Set(section, name, value);
        }
        return true;
    });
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
