#include "win32/AtomicFile.h"
#include "win32/WindowSystemFaults.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <unistd.h>

namespace win32 {
namespace {

// The kernel's own limit on symbolic links followed in one lookup.
constexpr int MaximumLinkHops = 40;
constexpr size_t RandomLength = 6;

// 0 when this user may write the file, else why not: EACCES for a file without write permission for
// anybody, else what the system says (EACCES, EROFS on a read-only file system).
int WriteRefusal(const std::string& path, const struct stat& info) {
    if ((info.st_mode & 0222) == 0) {
        return EACCES;
    }
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// The path a chain of symbolic links ends at (path itself when it is no link); it need not exist. A
// relative link is taken from the folder the link is in.
bool FollowLinks(std::string path, std::string* target, int* error) {
    for (int hop = 0; hop <= MaximumLinkHops; ++hop) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            *target = std::move(path);
            return true;
        }
        // Links in /proc report size 0: allow for the longest path.
        std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
        ssize_t length = readlink(path.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<size_t>(length) >= link.size()) {
            *error = length < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        link.resize(static_cast<size_t>(length));
        size_t slash = path.rfind('/');
        path = link.front() == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
    *error = ELOOP;
    return false;
}

// ".<name>.", the name cut at a character boundary so that the prefix and the random part that follows
// it fit the folder's limit.
std::string TemporaryPrefix(const std::string& name, long nameMax) {
    size_t limit = nameMax > 0 ? static_cast<size_t>(nameMax) : NAME_MAX;
    size_t room = limit > RandomLength + 2 ? limit - RandomLength - 2 : 0;
    size_t kept = std::min(name.size(), room);
    while (kept > 0 && kept < name.size() && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) {
        --kept; // a UTF-8 continuation byte: the character would be cut in two
    }
    return "." + name.substr(0, kept) + ".";
}

const char s_randomLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string TemporaryName(const std::string& name, long nameMax) {
    thread_local std::mt19937 s_random{std::random_device{}()};
    std::string result = TemporaryPrefix(name, nameMax);
    std::uniform_int_distribution<size_t> pick(0, sizeof(s_randomLetters) - 2);
    for (size_t index = 0; index < RandomLength; ++index) {
        result += s_randomLetters[pick(s_random)];
    }
    return result;
}

bool IsTemporaryName(std::string_view name, const std::string& prefix) {
    if (name.size() != prefix.size() + RandomLength || name.substr(0, prefix.size()) != prefix) {
        return false;
    }
    std::string_view random = name.substr(prefix.size());
    return random.find_first_not_of(s_randomLetters) == std::string_view::npos;
}

// The folder of a path (with its slash) and its last part.
void SplitPath(const std::string& path, std::string* folder, std::string* name) {
    size_t slash = path.rfind('/');
    *folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates a file of a new temporary name for target in folder, exclusively: its descriptor, or -1
// with errno set.
int CreateTemporaryFile(int folder, const std::string& targetName, mode_t mode, std::string* name) {
    long nameMax = fpathconf(folder, _PC_NAME_MAX);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = TemporaryName(targetName, nameMax);
        int descriptor =
            openat(folder, name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    errno = EEXIST;
    return -1;
}

bool CopyBytes(int from, int to) {
    char buffer[64 * 1024];
    for (;;) {
        ssize_t count = read(from, buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return count == 0;
        }
        for (ssize_t written = 0; written < count;) {
            ssize_t each = write(to, buffer + written, static_cast<size_t>(count - written));
            if (each < 0 && errno == EINTR) {
                continue;
            }
            if (each <= 0) {
                return false;
            }
            written += each;
        }
    }
}

} // namespace

std::string FileErrorText(int error) {
    return error == ErrorNotRegularFile ? std::string("Not a regular file")
                                        : std::string(std::strerror(error));
}

int OpenRegularFile(const std::string& path, int flags, mode_t mode, int* error, struct stat* info) {
    struct stat status {};
    int failure = 0;
    // A device is not even opened (opening some has effects of its own); the check on the descriptor
    // below covers a file that changes in between.
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        failure = S_ISDIR(status.st_mode) ? EISDIR : ErrorNotRegularFile;
    }
    int descriptor = failure == 0 ? open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode) : -1;
    if (failure == 0 && descriptor < 0) {
        failure = errno;
    }
    if (failure == 0 && fstat(descriptor, &status) != 0) {
        failure = errno;
    }
    if (failure == 0 && !S_ISREG(status.st_mode)) {
        failure = S_ISDIR(status.st_mode) ? EISDIR : ErrorNotRegularFile;
    }
    int statusFlags = failure == 0 ? fcntl(descriptor, F_GETFL) : -1;
    if (failure == 0 && (statusFlags < 0 || fcntl(descriptor, F_SETFL, statusFlags & ~O_NONBLOCK) != 0)) {
        failure = errno;
    }
    if (failure != 0) {
        if (descriptor >= 0) {
            close(descriptor);
        }
        *error = failure;
        return -1;
    }
    if (info != nullptr) {
        *info = status;
    }
    return descriptor;
}

bool IsReadOnlyFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && WriteRefusal(path, info) != 0;
}

void RemoveStaleTemporaryFiles(const std::string& path, int minimumAgeSeconds) {
    std::string target;
    int error = 0;
    if (!FollowLinks(path, &target, &error)) {
        return;
    }
    std::string folderPath;
    std::string name;
    SplitPath(target, &folderPath, &name);
    DIR* listing = opendir(folderPath.c_str());
    if (listing == nullptr) {
        return;
    }
    int folder = dirfd(listing);
    std::string prefix = TemporaryPrefix(name, fpathconf(folder, _PC_NAME_MAX));
    time_t now = time(nullptr);
    while (const dirent* entry = readdir(listing)) {
        struct stat info {};
        if (IsTemporaryName(entry->d_name, prefix) &&
            fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == geteuid() && now - info.st_mtime >= minimumAgeSeconds) {
            unlinkat(folder, entry->d_name, 0);
        }
    }
    closedir(listing);
}

AtomicFile::~AtomicFile() {
    Abandon();
}

bool AtomicFile::Fail(int error) {
    Abandon();
    m_error = error;
    return false;
}

bool AtomicFile::Create(const std::string& path, mode_t newFileMode) {
    Abandon();
    m_error = 0;
    int error = 0;
    if (!FollowLinks(path, &m_target, &error)) {
        return Fail(error);
    }
    struct stat info {};
    bool exists = lstat(m_target.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) {
        return Fail(errno);
    }
    if (exists && !S_ISREG(info.st_mode)) {
        return Fail(S_ISDIR(info.st_mode) ? EISDIR : ErrorNotRegularFile);
    }
    if (int refusal = exists ? WriteRefusal(m_target, info) : 0; refusal != 0) {
        return Fail(refusal);
    }
    std::string folder;
    SplitPath(m_target, &folder, &m_targetName);
    m_folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0) {
        return Fail(errno);
    }
    // An existing file's permissions are set once it is ours alone; a new one's come from the umask.
    mode_t createMode = exists ? 0600 : (newFileMode & 0777);
    m_descriptor = CreateTemporaryFile(m_folder, m_targetName, createMode, &m_temporaryName);
    if (m_descriptor < 0) {
        m_temporaryName.clear();
        return Fail(errno);
    }
    if (exists) {
        // Owner and group as before, where this user may give them; a member keeps at least the group.
        if (fchown(m_descriptor, info.st_uid, info.st_gid) != 0) {
            [[maybe_unused]] int groupOnly = fchown(m_descriptor, static_cast<uid_t>(-1), info.st_gid);
        }
        if (fchmod(m_descriptor, info.st_mode & 0777) != 0) {
            return Fail(errno);
        }
    }
    return true;
}

int AtomicFile::FlushAndClose() {
    int error = 0;
    std::int32_t planned = 0;
    if (FaultFires(WindowSystemFaults::FileFlush, &planned)) {
        error = planned;
    } else if (fsync(m_descriptor) != 0 && errno != EINVAL) { // EINVAL: a file system with nothing to flush
        error = errno;
    }
    if (close(m_descriptor) != 0 && errno != EINTR && error == 0) {
        error = errno;
    }
    m_descriptor = -1;
    return error;
}

int AtomicFile::KeepTarget(std::string* keptTemporary) {
    keptTemporary->clear();
    long nameMax = fpathconf(m_folder, _PC_NAME_MAX);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TemporaryName(m_targetName, nameMax);
        if (linkat(m_folder, m_targetName.c_str(), m_folder, name.c_str(), 0) == 0) {
            *keptTemporary = name;
            return 0;
        }
        if (errno == ENOENT) {
            return 0; // nothing to keep
        }
        if (errno != EEXIST) {
            break; // a file system without hard links: copy the bytes
        }
    }
    int from = openat(m_folder, m_targetName.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (from < 0) {
        return errno == ENOENT ? 0 : errno;
    }
    std::string name;
    int to = CreateTemporaryFile(m_folder, m_targetName, 0600, &name);
    int error = to < 0 ? errno : 0;
    if (error == 0 && (!CopyBytes(from, to) || fsync(to) != 0)) {
        error = errno != 0 ? errno : EIO;
    }
    close(from);
    if (to >= 0) {
        close(to);
        if (error != 0) {
            unlinkat(m_folder, name.c_str(), 0);
        }
    }
    if (error == 0) {
        *keptTemporary = name;
    }
    return error;
}

bool AtomicFile::Commit() {
    return CommitKeepingOld({});
}

bool AtomicFile::CommitKeepingOld(const std::string& keptSuffix) {
    if (m_descriptor < 0) {
        return Fail(EBADF);
    }
    int error = FlushAndClose();
    std::string kept;
    if (error == 0 && !keptSuffix.empty()) {
        error = KeepTarget(&kept);
    }
    if (error == 0 && renameat(m_folder, m_temporaryName.c_str(), m_folder, m_targetName.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        if (!kept.empty()) {
            unlinkat(m_folder, kept.c_str(), 0);
        }
        return Fail(error);
    }
    m_temporaryName.clear();
    if (!kept.empty()) {
        // Should this fail, the old file stays under its temporary name until stale ones are removed.
        renameat(m_folder, kept.c_str(), m_folder, (m_targetName + keptSuffix).c_str());
    }
    fsync(m_folder);
    close(m_folder);
    m_folder = -1;
    return true;
}

void AtomicFile::Abandon() {
    if (m_descriptor >= 0) {
        close(m_descriptor);
        m_descriptor = -1;
    }
    if (m_folder >= 0) {
        if (!m_temporaryName.empty()) {
            unlinkat(m_folder, m_temporaryName.c_str(), 0);
        }
        close(m_folder);
        m_folder = -1;
    }
    m_temporaryName.clear();
}

} // namespace win32
