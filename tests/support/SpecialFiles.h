// Files of the kinds a user may name where a document or the settings are expected, what a path looks
// like before and after, a limit that makes writes fail, and a watchdog that turns a call blocked on a
// FIFO into a failure, not a hang:
//
//   ASSERT_TRUE(MakeSpecialFile(path, FileKind::Fifo, &why)) << why;
//   FileSnapshot before = SnapshotOf(path);
//   EXPECT_TRUE(ReturnsWithin(folder, [&] { App()->OpenDocumentFile(path.c_str()); }));
//   EXPECT_EQ(SnapshotOf(path), before);
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>

namespace felvaro::test {

enum class FileKind { Fifo, CharacterDevice, Socket, Directory };

// FALSE, with the reason in *why, where the system does not let this process make one (a device node,
// like /dev/null, needs the privilege to make devices): the test should skip then.
bool MakeSpecialFile(const std::string& path, FileKind kind, std::string* why);

// A path as a test compares it: its type, a regular file's bytes, the permission bits (set-user and
// set-group included) and a link's target. A link is described, not followed.
struct FileSnapshot {
    std::string type; // "missing", "regular file", "directory", "FIFO", "character device", "socket", "link"
    std::string bytes;
    mode_t mode = 0;
    std::string linkTarget;

    bool operator==(const FileSnapshot&) const = default;
};
FileSnapshot SnapshotOf(const std::string& path);
// Every entry directly in the folder by name: what a test expects of all the files a call may touch.
std::map<std::string, FileSnapshot> SnapshotOfFolder(const std::string& folder);
void PrintTo(const FileSnapshot& snapshot, std::ostream* out);

// While it lives, this process may write no file longer than maxBytes (and is not killed for trying):
// a write fails part-way with "File too large", whatever the privileges.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t maxBytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_oldLimit{};
    void (*m_oldHandler)(int) = nullptr;
};

// Runs action on this thread. If it has not returned after bound, every FIFO directly in folder is
// opened for reading and for writing and closed again, as often as needed for another bound, which lets
// a caller blocked opening one of them go on, and the result is FALSE; if the action does not return
// even then, the program aborts rather than hang.
bool ReturnsWithin(const std::string& folder, const std::function<void()>& action,
                   std::chrono::milliseconds bound = std::chrono::seconds(10));

} // namespace felvaro::test
