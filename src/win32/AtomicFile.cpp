#include "win32/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace win32 {
namespace {

// The kernel's own limit on symbolic links followed in one lookup.
constexpr int MaximumLinkHops = 40;
constexpr size_t RandomLength = 6;

bool IsReadOnly(const std::string& path, const struct stat& info) {
    return (info.st_mode & 0222) == 0 || faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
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

// ".<name>.<random>", the name cut at a character boundary so that the whole fits the folder's limit.
std::string TemporaryName(const std::string& name, long nameMax) {
    static const char s_letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 s_random{std::random_device{}()};
    size_t limit = nameMax > 0 ? static_cast<size_t>(nameMax) : NAME_MAX;
    size_t room = limit > RandomLength + 2 ? limit - RandomLength - 2 : 0;
    size_t kept = std::min(name.size(), room);
    while (kept > 0 && kept < name.size() && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) {
        --kept; // a UTF-8 continuation byte: the character would be cut in two
    }
    std::string result = "." + name.substr(0, kept) + ".";
    std::uniform_int_distribution<size_t> pick(0, sizeof(s_letters) - 2);
    for (size_t index = 0; index < RandomLength; ++index) {
        result += s_letters[pick(s_random)];
    }
    return result;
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
    return stat(path.c_str(), &info) == 0 && IsReadOnly(path, info);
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
    if (exists && IsReadOnly(m_target, info)) {
        return Fail(EACCES);
    }
    size_t slash = m_target.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : m_target.substr(0, slash + 1);
    m_targetName = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    m_folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0) {
        return Fail(errno);
    }
    long nameMax = fpathconf(m_folder, _PC_NAME_MAX);
    // An existing file's permissions are set once it is ours alone; a new one's come from the umask.
    mode_t createMode = exists ? 0600 : (newFileMode & 0777);
    for (int attempt = 0; attempt < 100 && m_descriptor < 0; ++attempt) {
        std::string name = TemporaryName(m_targetName, nameMax);
        m_descriptor =
            openat(m_folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
        if (m_descriptor >= 0) {
            m_temporaryName = name;
        } else if (errno != EEXIST) {
            return Fail(errno);
        }
    }
    if (m_descriptor < 0) {
        return Fail(EEXIST);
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

bool AtomicFile::Commit() {
    if (m_descriptor < 0) {
        return Fail(EBADF);
    }
    int error = 0;
    // EINVAL: a file system that has nothing to flush.
    if (fsync(m_descriptor) != 0 && errno != EINVAL) {
        error = errno;
    }
    if (close(m_descriptor) != 0 && errno != EINTR && error == 0) {
        error = errno;
    }
    m_descriptor = -1;
    if (error == 0 && renameat(m_folder, m_temporaryName.c_str(), m_folder, m_targetName.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        return Fail(error);
    }
    m_temporaryName.clear();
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
