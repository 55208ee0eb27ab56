// Files that the framework's documents and the settings store read and replace: opening never blocks
// and takes only regular files; a replacement is written beside its target and renamed over it, so a
// reader sees the old file or the new one and a failed write leaves the old one as it was.
#pragma once

#include <string>
#include <sys/stat.h>

namespace win32 {

// The error of a file that exists but is not a regular file (a FIFO, a device, a socket). Every other
// error is a system error number.
constexpr int ErrorNotRegularFile = -1;
// The reason in words: the system's text for an error number, "Not a regular file" for the one above.
std::string FileErrorText(int error);

// Opens a regular file (flags as for open(2); O_CLOEXEC is added). The type is checked on a
// non-blocking descriptor before anything is read or written, so a FIFO or a device never blocks the
// caller: a folder gives EISDIR, anything else that is not a regular file ErrorNotRegularFile. Returns
// the descriptor (blocking again), or -1 with *error set; info (if given) receives the file's status.
int OpenRegularFile(const std::string& path, int flags, mode_t mode, int* error, struct stat* info = nullptr);

// TRUE for a file that exists (following links) and that this user may not write, or that has no write
// permission for anybody: a file made read-only stays so even for the superuser.
bool IsReadOnlyFile(const std::string& path);

// Removes what replacements of path left behind when their process died before the rename: regular
// files of this user in path's folder (links followed) named as AtomicFile names its temporary files
// for path, last modified at least minimumAgeSeconds ago. A replacement in progress is younger.
void RemoveStaleTemporaryFiles(const std::string& path, int minimumAgeSeconds);

class AtomicFile {
public:
    AtomicFile() = default;
    // Abandons a replacement that was not committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Starts replacing path. Symbolic links are followed to the path they end at, which need not exist,
    // so the links stay links. The target must be missing or a regular file that IsReadOnlyFile does not
    // refuse. The temporary file is created exclusively (never through a link) in the target's folder,
    // under a name that fits the folder's name limit, with the target's owner and permissions (for a new
    // file newFileMode less the umask), never set-user or set-group bits. FALSE with Error() on failure.
    bool Create(const std::string& path, mode_t newFileMode);
    // The temporary file to write, owned by this object; -1 when none.
    int Descriptor() const { return m_descriptor; }
    // The file that Commit replaces: path with its links followed.
    const std::string& Target() const { return m_target; }
    int Error() const { return m_error; }

    // Flushes the temporary file to disk, closes it and renames it over the target, then makes the
    // rename durable. On failure the temporary file is removed and the target is as it was.
    bool Commit();
    // The same, and the file that was replaced is kept beside it under its name with keptSuffix added,
    // which is put there only once the new file is in place: when the commit fails, nothing has moved.
    bool CommitKeepingOld(const std::string& keptSuffix);
    // Removes the temporary file; the target stays as it was.
    void Abandon();

private:
    bool Fail(int error);
    // Flushes and closes the temporary file: 0, else the error.
    int FlushAndClose();
    // Gives the target a second, temporary name before it is replaced (a hard link, else a copy):
    // 0 (*keptTemporary empty when there is no target), else the error.
    int KeepTarget(std::string* keptTemporary);

    std::string m_target;
    std::string m_targetName;    // the last part of m_target
    std::string m_temporaryName; // in the target's folder
    int m_folder = -1;
    int m_descriptor = -1;
    int m_error = 0;
};

} // namespace win32
