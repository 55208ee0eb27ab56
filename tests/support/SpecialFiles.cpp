/*
 * Makes files of unusual kinds for tests, records what a path looks like, makes writes over a size
 * limit fail and bounds how long a call may block on a FIFO. Snapshots go through lstat, so a link
 * is recorded and not followed, and contents are read from regular files only, so looking at a
 * FIFO cannot block. The guard runs the action on the calling thread while a second thread waits
 * for it; they share two flags and a mutex local to the call.
 */
#include "support/SpecialFiles.h"

#include <cerrno>
#include <csignal>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <mutex>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace felvaro::test {
namespace {

bool MakeSocket(const std::string& path, std::string* why) {
    sockaddr_un address{};
    // The ending zero needs room too: where sun_path has 108 bytes, as on Linux, a path of 107
    // characters is the longest that fits.
    if (path.size() >= sizeof(address.sun_path)) {
        *why = "the path is too long for a socket";
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int socketHandle = socket(AF_UNIX, SOCK_STREAM, 0);
    // The socket file stays once the socket is closed; nobody listens on it.
    bool made =
        socketHandle >= 0 && bind(socketHandle, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    // Saved before close, which may overwrite errno and with it the reason reported below.
    int error = errno;
    if (socketHandle >= 0) {
        close(socketHandle);
    }
    if (!made) {
        *why = std::string("cannot make a socket: ") + std::strerror(error);
    }
    return made;
}

// Opens and closes each end of every FIFO in folder: a reader or writer waiting for its partner goes on.
void ReleaseFifos(const std::string& folder) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        if (!entry.is_fifo(ignored)) {
            continue;
        }
        for (int mode : {O_RDONLY, O_WRONLY}) {
            // O_NONBLOCK keeps this thread from waiting in its turn: the read end opens at once
            // and wakes a blocked writer, while the write end opens if a reader is waiting and
            // fails otherwise.
            int descriptor = open(entry.path().c_str(), mode | O_NONBLOCK | O_CLOEXEC);
            if (descriptor >= 0) {
                close(descriptor);
            }
        }
    }
}

} // namespace

bool MakeSpecialFile(const std::string& path, FileKind kind, std::string* why) {
    int result = 0;
    // The three plain system calls return 0 on success, so one test after the switch serves them
    // all; the umask may take bits off the modes given here.
    switch (kind) {
    case FileKind::Fifo:
        result = mkfifo(path.c_str(), 0644);
        break;
    case FileKind::CharacterDevice:
        result = mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)); // the null device
        break;
    case FileKind::Socket:
        return MakeSocket(path, why);
    case FileKind::Directory:
        result = mkdir(path.c_str(), 0755);
        break;
    }
    if (result != 0) {
        *why = "cannot make " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

FileSnapshot SnapshotOf(const std::string& path) {
    FileSnapshot snapshot;
    struct stat info {};
    // Any lstat failure gives "missing" with the other fields at their defaults, so two such
    // snapshots compare equal.
    if (lstat(path.c_str(), &info) != 0) {
        snapshot.type = "missing";
        return snapshot;
    }
    // Drops the file type and keeps the set-user, set-group, sticky and permission bits: 0100644
    // becomes 0644.
    snapshot.mode = info.st_mode & 07777;
    switch (info.st_mode & S_IFMT) {
    case S_IFREG: {
        snapshot.type = "regular file";
        std::ifstream file(path, std::ios::binary);
        std::ostringstream bytes;
        // An empty file sets the failbit of bytes, as nothing is inserted, but str() still returns
        // the empty string.
        bytes << file.rdbuf();
        snapshot.bytes = bytes.str();
        break;
    }
    case S_IFDIR:
        snapshot.type = "directory";
        break;
    case S_IFIFO:
        snapshot.type = "FIFO";
        break;
    case S_IFCHR:
        snapshot.type = "character device";
        break;
    case S_IFSOCK:
        snapshot.type = "socket";
        break;
    case S_IFLNK: {
        snapshot.type = "link";
        snapshot.mode = 0; // a link's own permissions mean nothing
        std::error_code ignored;
        snapshot.linkTarget = std::filesystem::read_symlink(path, ignored).string();
        break;
    }
    default:
        snapshot.type = "other";
        break;
    }
    return snapshot;
}

std::map<std::string, FileSnapshot> SnapshotOfFolder(const std::string& folder) {
    std::map<std::string, FileSnapshot> snapshots;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        snapshots[entry.path().filename().string()] = SnapshotOf(entry.path().string());
    }
    return snapshots;
}

// GoogleTest calls this when a comparison fails; a small file reads like "regular file mode 0644
// of 3 bytes 'abc'".
void PrintTo(const FileSnapshot& snapshot, std::ostream* out) {
    *out << snapshot.type;
    if (snapshot.type == "link") {
        *out << " to '" << snapshot.linkTarget << "'";
    } else if (snapshot.type != "missing") {
        *out << " mode " << std::oct << std::setw(4) << std::setfill('0') << snapshot.mode << std::dec;
    }
    if (snapshot.type == "regular file") {
        *out << " of " << snapshot.bytes.size() << " bytes";
        if (snapshot.bytes.size() <= 64) {
            *out << " '" << snapshot.bytes << "'";
        }
    }
}

FileSizeLimit::FileSizeLimit(rlim_t maxBytes) {
    getrlimit(RLIMIT_FSIZE, &m_oldLimit);
    rlimit smallLimit = m_oldLimit;
    smallLimit.rlim_cur = maxBytes;
    // Ignored before the limit drops, so no write meets the lower limit while the signal could
    // still end the process. The hard limit is untouched, so raising the soft one again needs no
    // privilege.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &smallLimit);
}

FileSizeLimit::~FileSizeLimit() {
    // The reverse order of the constructor: the limit is raised while the signal is still ignored.
    setrlimit(RLIMIT_FSIZE, &m_oldLimit);
    std::signal(SIGXFSZ, m_oldHandler);
}

bool ReturnsWithin(const std::string& folder, const std::function<void()>& action,
                   std::chrono::milliseconds bound) {
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    bool released = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        // The predicate covers an action that finished before this wait began, as well as spurious
        // wake-ups.
        if (returned.wait_for(lock, bound, [&] { return done; })) {
            return;
        }
        // A call may open a FIFO again once released: release it as often as it takes, for one more bound.
        released = true;
        constexpr int Releases = 100;
        for (int release = 0; release < Releases; ++release) {
            ReleaseFifos(folder);
            // With the default bound of 10 s this waits 100 ms between releases, for 10 s in all.
            if (returned.wait_for(lock, bound / Releases, [&] { return done; })) {
                return;
            }
        }
        std::fprintf(stderr, "a call blocked for %lld ms and could not be released: aborting\n",
                     static_cast<long long>(2 * bound.count()));
        std::abort();
    });
    action();
    {
        // Setting done under the mutex keeps the notification from falling between the watchdog's
        // test of done and its wait.
        std::lock_guard lock(mutex);
        done = true;
    }
    returned.notify_all();
    watchdog.join();
    // Read after the join, so it needs no lock; an action that finished only after a release still
    // gives false.
    return !released;
}

} // namespace felvaro::test
