// The per-user settings store: round trips, restarts, damaged, special, linked and unwritable files, and
// files changed by others.
#include "support/HeadlessFixture.h"
#include "support/SpecialFiles.h"
#include "win32/AtomicFile.h"
#include "win32/SettingsSection.h"
#include "win32/WindowSystemFaults.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using felvaro::test::FileKind;
using felvaro::test::FileSnapshot;
using felvaro::test::HeadlessFixture;

namespace {

// Writes and reads a per-user settings file on disk and checks what the file, the last error, the
// error text and standard error say, above all when something goes wrong. SettingsTest knows the
// path the store uses: WriteFile plants contents there without going through the store, and
// FileText reads the raw bytes back. Failures come from faults planned on the host, from file
// modes, a file size limit and a read-only mount. Tests that need a second process fork one and
// take its verdict from the exit status. SettingsStoreTest runs one scenario over several kinds of
// file in the store's place.
constexpr const char* Company = "Local AppWizard-Generated Applications";
constexpr const char* App = "Felvaro";

// Calls twice: the first call has no buffer and returns the length, the second gets one byte more
// for the terminator, so "abc" gives 3 and then a size of 4. The default fallback tells a missing
// entry from one stored empty.
std::string ReadString(const char* section, const char* entry, const char* fallback = "<missing>") {
    DWORD length = GetSettingsString(Company, App, section, entry, fallback, nullptr, 0);
    std::string value(length, '\0');
    GetSettingsString(Company, App, section, entry, fallback, value.data(), length + 1);
    return value;
}

// Binary mode keeps the line ends as they are. A file that cannot be opened gives an empty string.
std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class SettingsTest : public HeadlessFixture {
protected:
    std::string SettingsFile() const { return SettingsFolder() + "/" + Company + "/" + App + ".ini"; }
    void WriteFile(const std::string& text) {
        std::filesystem::create_directories(SettingsFolder() + "/" + Company);
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before the method returns.
        std::ofstream(SettingsFile(), std::ios::binary) << text;
    }
};

TEST_F(SettingsTest, ValuesRoundTripAnyText) {
    const std::string values[] = {"",
                                  "plain",
                                  "/home/user/My Documents/scene one.fel",
                                  "two\nlines\r\nand\ttabs",
                                  "back\\slash \\n not a newline",
                                  "=starts with equals; [brackets] and ;semicolons",
                                  std::string("\x01\x1f\x7f", 3),
                                  "caf\xC3\xA9 \xE2\x82\xAC"};
    int index = 0;
    for (const std::string& value : values) {
        // The number counts up from File1. It is reset before the second loop so that each value
        // is compared with its own entry.
        std::string entry = "File" + std::to_string(++index);
        ASSERT_TRUE(WriteSettingsString(Company, App, "Recent File List", entry.c_str(), value.c_str()));
    }
    // After the restart the values have to come from the file and not from memory.
    RestartHost();
    index = 0;
    for (const std::string& value : values) {
        std::string entry = "File" + std::to_string(++index);
        EXPECT_EQ(ReadString("Recent File List", entry.c_str()), value) << entry;
    }
}

TEST_F(SettingsTest, NamesThatLookLikeSyntaxRoundTripToo) {
    ASSERT_TRUE(WriteSettingsString(Company, App, "Odd ] [Section]", "key=with;equals", "v"));
    ASSERT_TRUE(WriteSettingsString(Company, App, ";Comment-like", "[entry", "w"));
    EXPECT_EQ(ReadString("Odd ] [Section]", "key=with;equals"), "v");
    EXPECT_EQ(ReadString(";Comment-like", "[entry"), "w");
}

TEST_F(SettingsTest, EntriesAndSectionsAreDeleted) {
    WriteSettingsString(Company, App, "Recent File List", "File1", "a");
    WriteSettingsString(Company, App, "Recent File List", "File2", "b");
    WriteSettingsString(Company, App, "Other", "Keep", "c");
    // A null value deletes the entry; a null entry name, further down, deletes the whole section.
    ASSERT_TRUE(WriteSettingsString(Company, App, "Recent File List", "File1", nullptr));
    EXPECT_EQ(ReadString("Recent File List", "File1"), "<missing>");
    EXPECT_EQ(ReadString("Recent File List", "File2"), "b");
    ASSERT_TRUE(WriteSettingsString(Company, App, "Recent File List", nullptr, nullptr));
    EXPECT_EQ(ReadString("Recent File List", "File2"), "<missing>");
    EXPECT_EQ(ReadString("Other", "Keep"), "c");
}

TEST_F(SettingsTest, DamagedFilesKeepTheirGoodLinesAndAreKeptAsideWhenReplaced) {
    struct DamagedCase {
        const char* name;
        std::string text;
        const char* good; // what Good reads as
    };
    const DamagedCase damaged[] = {
        {"binary garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), "<missing>"},
        {"value outside a section", "File1=a\n[Recent File List]\nGood=kept\n", "kept"},
        {"line without equals", "[Recent File List]\nFile1\nGood=kept\n", "kept"},
        {"bad escape", "[Recent File List]\nFile1=a\\q\nGood=kept\n", "kept"},
        {"unterminated section", "[Recent File List\nFile1=a\n[Recent File List]\nGood=kept\n", "kept"},
        {"empty name", "[Recent File List]\n=a\nGood=kept\n", "kept"},
    };
    for (const DamagedCase& each : damaged) {
        SCOPED_TRACE(each.name);
        // Each round replaces the file behind the store's back, so the read that follows also
        // depends on the store noticing the change.
        WriteFile(each.text);
        EXPECT_EQ(ReadString("Recent File List", "File1"), "<missing>");
        EXPECT_EQ(ReadString("Recent File List", "Good"), each.good);
        // The new file is built from the lines that did parse, so Good survives the write along
        // with the new entry.
        ASSERT_TRUE(WriteSettingsString(Company, App, "Recent File List", "File1", "new"));
        EXPECT_EQ(ReadString("Recent File List", "File1"), "new");
        EXPECT_EQ(ReadString("Recent File List", "Good"), each.good);
        // Compared with this round's text: a copy kept from an earlier round has to give way to
        // the newer one.
        EXPECT_EQ(FileText(SettingsFile() + ".corrupt"), each.text) << "the damaged file is kept aside";
        EXPECT_THAT(FileText(SettingsFile()), ::testing::HasSubstr("File1=new"));
    }
}

TEST_F(SettingsTest, AFolderWhereTheFileShouldBeIsNotTakenForSettings) {
    // Makes a directory with the very name of the settings file.
    std::filesystem::create_directories(SettingsFile());
    EXPECT_EQ(ReadString("A", "B"), "<missing>");
    EXPECT_FALSE(WriteSettingsString(Company, App, "A", "B", "c"));
    char error[512];
    GetSettingsError(error, sizeof(error));
    EXPECT_THAT(error, ::testing::HasSubstr(SettingsFile()));
    EXPECT_TRUE(std::filesystem::is_directory(SettingsFile())) << "nothing was moved or removed";
}

TEST_F(SettingsTest, AFailedWriteLeavesTheOldFileAsItWas) {
    ASSERT_TRUE(WriteSettingsString(Company, App, "Recent File List", "File1", "old"));
    std::string before = FileText(SettingsFile());
    BOOL bWritten = FALSE;
    std::string report;
    {
        // The limit holds to the end of this block, and a value of 8192 bytes cannot fit under it.
        // The result and the report are declared outside so that they can be checked once it is
        // lifted.
        felvaro::test::FileSizeLimit limit(4096); // the write fails part-way
        testing::internal::CaptureStderr();
        bWritten =
            WriteSettingsString(Company, App, "Recent File List", "File1", std::string(8192, 'x').c_str());
        report = testing::internal::GetCapturedStderr();
    }
    EXPECT_FALSE(bWritten);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
    char error[512];
    EXPECT_GT(GetSettingsError(error, sizeof(error)), 0u);
    // "File too large" is the system's text for EFBIG, the error of a write beyond the size limit.
    EXPECT_EQ(std::string(error), "cannot write '" + SettingsFile() + "': File too large");
    EXPECT_THAT(report, ::testing::HasSubstr(error));
    EXPECT_EQ(FileText(SettingsFile()), before);
    EXPECT_EQ(ReadString("Recent File List", "File1"), "old");
    // Counts the names in the folder; the one expected is the settings file itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(SettingsFolder() + "/" + Company),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left";
}

TEST_F(SettingsTest, PlannedReadAndWriteFailuresGiveDefaultsAndKeepTheFile) {
    WriteFile("[S]\nE=stored\n");
    // This fault stays in force until it is cleared below, unlike the write fault after it, which
    // strikes once.
    Host().Faults().Fail(WindowSystemFaults::SettingsRead, FaultRule::From(1, EIO));
    EXPECT_EQ(ReadString("S", "E"), "<missing>") << "an unreadable file gives the defaults";
    Host().Faults().Clear(WindowSystemFaults::SettingsRead);

    Host().Faults().Fail(WindowSystemFaults::SettingsWrite, FaultRule::Once(1, ENOSPC));
    // The failed write reports on standard error; capturing it here just keeps that out of the
    // test's output.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteSettingsString(Company, App, "S", "E", "new"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
    char error[512];
    GetSettingsError(error, sizeof(error));
    EXPECT_EQ(std::string(error), "cannot write '" + SettingsFile() + "': No space left on device");
    EXPECT_EQ(FileText(SettingsFile()), "[S]\nE=stored\n");
    EXPECT_EQ(ReadString("S", "E"), "stored");
}

TEST_F(SettingsTest, ADamagedFileStaysInPlaceWhenTheNewOneCannotBeCommitted) {
    // The third line has no equals sign, which makes the file damaged while E can still be read.
    const std::string damaged = "[S]\nE=stored\nnot a line\n";
    WriteFile(damaged);
    ASSERT_EQ(ReadString("S", "E"), "stored");
    // The failure strikes at the flush, after the new contents were written but before they take
    // the old file's place. That is why the message says "replace" and not "write".
    Host().Faults().Fail(WindowSystemFaults::FileFlush, FaultRule::Once(1, EIO));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteSettingsString(Company, App, "S", "E", "new"));
    testing::internal::GetCapturedStderr();
    char error[512];
    GetSettingsError(error, sizeof(error));
    EXPECT_EQ(std::string(error), "cannot replace '" + SettingsFile() + "': Input/output error");
    EXPECT_EQ(FileText(SettingsFile()), damaged) << "the old file stays where it was";
    // The damaged file may be set aside only together with a successful replacement; done earlier,
    // a failed commit would leave no settings file at all.
    EXPECT_FALSE(std::filesystem::exists(SettingsFile() + ".corrupt"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(SettingsFolder() + "/" + Company),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left";
    // Once a write goes through, the damaged file is kept aside.
    ASSERT_TRUE(WriteSettingsString(Company, App, "S", "E", "new"));
    EXPECT_EQ(FileText(SettingsFile() + ".corrupt"), damaged);
    EXPECT_EQ(ReadString("S", "E"), "new");
}

TEST_F(SettingsTest, StaleTemporaryFilesOfTheStoreAreRemovedAtTheNextWrite) {
    ASSERT_TRUE(WriteSettingsString(Company, App, "S", "E", "a"));
    const std::string folder = SettingsFolder() + "/" + Company + "/";
    struct Leftover {
        const char* name;
        int ageSeconds;
        bool removed;
    };
    // A file goes only if both its name and its age fit. The ones aged 600 seconds are older than
    // the one removed at 61, so only their names can have saved them.
    const Leftover leftovers[] = {
        {".Felvaro.ini.Ab3xYz", 61, true},    // a writer killed before its rename
        {".Felvaro.ini.Qw9Rt2", 5, false},    // perhaps a writer at work now
        {".Felvaro.ini.Ab3xY", 600, false},   // not the pattern: five random characters
        {".Felvaro.ini.Ab3x-z", 600, false},  // not the pattern: a character it never picks
        {".Other.ini.Ab3xYz", 600, false},    // another store's
        {"Felvaro.ini.Ab3xYz", 600, false},   // not hidden: not ours
        {".Felvaro.ini.corrupt", 600, false}, // the user's kept file, not a temporary one
    };
    for (const Leftover& each : leftovers) {
        std::ofstream(folder + each.name) << "partial";
        // Sets access and modification time back by the given age, so the test need not wait a
        // minute.
        timespec times[2] = {{time(nullptr) - each.ageSeconds, 0}, {time(nullptr) - each.ageSeconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (folder + each.name).c_str(), times, 0), 0);
    }
    ASSERT_TRUE(WriteSettingsString(Company, App, "S", "E", "b"));
    for (const Leftover& each : leftovers) {
        EXPECT_EQ(std::filesystem::exists(folder + each.name), !each.removed) << each.name;
    }
}

TEST_F(SettingsTest, WritersInTwoProcessesKeepEachOthersChanges) {
    // Written before the children start; it must still be there after their changes.
    ASSERT_TRUE(WriteSettingsString(Company, App, "S", "Start", "1"));
    constexpr int Writers = 4;
    constexpr int WritesEach = 25;
    std::vector<pid_t> children;
    for (int writer = 0; writer < Writers; ++writer) {
        // Each of the 4 children makes 25 entries in S and 25 in List, 200 in all. A writer that
        // read the file, changed its copy and wrote it back without regard to the others would
        // drop entries made in between.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool allWritten = true;
            for (int write = 0; write < WritesEach; ++write) {
                std::string entry = "W" + std::to_string(writer) + "." + std::to_string(write);
                // The call stands left of the && so that it still runs after an earlier write has
                // failed.
                allWritten = WriteSettingsString(Company, App, "S", entry.c_str(), "x") && allWritten;
                // A section changed as a whole merges the same way.
                allWritten = UpdateSettingsSection(
                                 Company, App, "List",
                                 [&](SettingsEntries* entries) { entries->emplace_back(entry, "y"); }) &&
                             allWritten;
            }
            // _exit skips the exit handlers and the buffered output copied from the parent. A
            // failed expectation in the child would not reach the parent either, so the exit
            // status carries the result.
            _exit(allWritten ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        // The entries are read only after the last child has ended.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int writer = 0; writer < Writers; ++writer) {
        for (int write = 0; write < WritesEach; ++write) {
            std::string entry = "W" + std::to_string(writer) + "." + std::to_string(write);
            EXPECT_EQ(ReadString("S", entry.c_str()), "x") << entry;
            EXPECT_EQ(ReadString("List", entry.c_str()), "y") << entry;
        }
    }
    EXPECT_EQ(ReadString("S", "Start"), "1");
}

TEST_F(SettingsTest, NoSettingsFolderIsSaidOnceOnStandardError) {
    Host().SetSettingsFolder("");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteSettingsString(Company, App, "S", "E", "a"));
    // The second refused write must add nothing to the report.
    EXPECT_FALSE(WriteSettingsString(Company, App, "S", "E", "b"));
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(report, std::string(program_invocation_short_name) +
                          ": settings are not saved: there is no folder for them (neither XDG_CONFIG_HOME "
                          "nor a home folder is known)\n");
}

// A file on a read-only file system is refused with that reason, not as a permission problem. The file
// system is mounted in a child process of its own user and mount namespaces; where the system allows
// none, the test is skipped.
TEST_F(SettingsTest, AReadOnlyFileSystemIsNamedAsTheReason) {
    // mkdtemp replaces the X characters in place, so this has to be a writable array.
    char folder[] = "/tmp/settings-ro-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string file = std::string(folder) + "/Felvaro.ini";
        // Both ids are read before unshare: in the new namespace they would show as the overflow
        // id until the maps are written.
        std::string uid = std::to_string(getuid());
        std::string gid = std::to_string(getgid());
        // Exit status 100 means that the system does not allow the setup and the test is skipped;
        // 101 and 102 are setup steps that failed and make the test fail.
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            _exit(100);
        }
        // Root of the new namespace is this user, so that files made there have an owner.
        std::ofstream("/proc/self/setgroups") << "deny";
        // Maps id 0 inside to this user's id outside, for a range of one id.
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        // The kernel accepts this from an unprivileged process only after setgroups has been
        // denied, so that write has to come first.
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        // The mount exists only in the child's namespace and goes away with it, so the parent
        // finds an empty folder to remove.
        if (mount("none", folder, "tmpfs", 0, nullptr) != 0) {
            _exit(100);
        }
        if (!(std::ofstream(file) << "[S]\nE=a\n")) {
            _exit(101);
        }
        // Made read-only only now, since the settings file had to be written first.
        if (mount("none", folder, "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            _exit(102);
        }
        win32::AtomicFile replacement;
        // The error number travels as the exit status. EROFS is 30 on Linux, which fits in the
        // status byte and does not collide with 100 to 102.
        _exit(!replacement.Create(file, 0600) ? replacement.Error() : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Removed before the checks below, which can leave the test early.
    rmdir(folder);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 100) {
        GTEST_SKIP() << "no user and mount namespaces here";
    }
    EXPECT_EQ(WEXITSTATUS(status), EROFS) << win32::FileErrorText(WEXITSTATUS(status));
}

// What stands where the settings file should be.
enum class StoreFile { Fifo, Device, LinkToAFifo, ReadOnly, LinkToAFile, DanglingLink };

// One row of the table: the file to set up, what reading gives before the write, and whether the
// write goes through.
struct StoreCase {
    const char* name;
    StoreFile file;
    const char* stored; // what S/E reads as before the write
    const char* reason; // the write is refused with this reason; nullptr: it is written
};

void PrintTo(const StoreCase& storeCase, std::ostream* out) {
    *out << storeCase.name;
}

class SettingsStoreTest : public SettingsTest, public ::testing::WithParamInterface<StoreCase> {
protected:
    // The folder the settings file is in.
    std::string StoreFolder() const { return SettingsFolder() + "/" + Company; }
    // The file a link in the store's place names, in a folder of its own.
    std::string Elsewhere() const { return SettingsFolder() + "/elsewhere/real.ini"; }

    // Puts the case's file where the settings file should be; FALSE (with *why) where this system
    // cannot make one.
    bool MakeStoreFile(std::string* why) {
        std::filesystem::create_directories(StoreFolder());
        // A sibling of the store's folder, so a changed link target does not show in the snapshot
        // of the store's folder.
        std::filesystem::create_directories(SettingsFolder() + "/elsewhere");
        const std::string stored = "[S]\nE=stored\n";
        switch (GetParam().file) {
        case StoreFile::Fifo:
            return felvaro::test::MakeSpecialFile(SettingsFile(), FileKind::Fifo, why);
        case StoreFile::Device:
            return felvaro::test::MakeSpecialFile(SettingsFile(), FileKind::CharacterDevice, why);
        case StoreFile::LinkToAFifo:
            // The link is relative to its own folder and dangles until the next statement makes
            // the pipe.
            std::filesystem::create_symlink("fifo", SettingsFile());
            return felvaro::test::MakeSpecialFile(StoreFolder() + "/fifo", FileKind::Fifo, why);
        case StoreFile::ReadOnly:
            WriteFile(stored);
            // Renaming a new file over this one would need write permission on the folder only, so
            // the case shows that the file's own mode is respected.
            chmod(SettingsFile().c_str(), 0444);
            return true;
        case StoreFile::LinkToAFile:
            std::ofstream(Elsewhere(), std::ios::binary) << stored;
            // 0640 differs from the 0600 expected for a new file, so the later check can tell a
            // kept mode from a default one.
            chmod(Elsewhere().c_str(), 0640);
            std::filesystem::create_symlink("../elsewhere/real.ini", SettingsFile());
            return true;
        case StoreFile::DanglingLink:
            // The target's folder exists but the target does not, so the write has to create it
            // through the link.
            std::filesystem::create_symlink("../elsewhere/real.ini", SettingsFile());
            return true;
        }
        return false;
    }
};

TEST_P(SettingsStoreTest, SpecialAndReadOnlyFilesAreNeverReplacedAndLinksStayLinks) {
    std::string why;
    if (!MakeStoreFile(&why)) {
        GTEST_SKIP() << why;
    }
    // Taken before the first settings call, so that even a change made by reading would show.
    auto before = felvaro::test::SnapshotOfFolder(StoreFolder());
    auto elsewhereBefore = felvaro::test::SnapshotOf(Elsewhere());
    std::string stored;
    BOOL bWritten = FALSE;
    BOOL bWrittenAgain = FALSE;
    testing::internal::CaptureStderr();
    // Opening a pipe with no process at the other end can block for good, so the calls run under a
    // time limit. The second write shows that a link still works after the first, or that a
    // refusal is reported just once.
    bool bReturned = felvaro::test::ReturnsWithin(StoreFolder(), [&] {
        stored = ReadString("S", "E");
        bWritten = WriteSettingsString(Company, App, "S", "E", "new");
        bWrittenAgain = WriteSettingsString(Company, App, "S", "E", "newer");
    });
    std::string report = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(bReturned) << "a settings call blocked";
    EXPECT_EQ(stored, GetParam().stored);
    auto after = felvaro::test::SnapshotOfFolder(StoreFolder());
    if (GetParam().reason == nullptr) {
        EXPECT_TRUE(bWritten && bWrittenAgain);
        EXPECT_EQ(after, before) << "the link stays as it was; nothing is left beside it";
        FileSnapshot target = felvaro::test::SnapshotOf(Elsewhere());
        EXPECT_EQ(target.type, "regular file");
        // The dangling link's target was missing before and gets 0600; the existing target keeps
        // its 0640.
        EXPECT_EQ(target.mode, elsewhereBefore.type == "missing" ? 0600u : elsewhereBefore.mode);
        // The line feeds on both sides pin down the whole line, with the value of the second
        // write.
        EXPECT_THAT(target.bytes, ::testing::HasSubstr("\nE=newer\n"));
        EXPECT_EQ(report, "");
        return;
    }
    EXPECT_FALSE(bWritten);
    EXPECT_FALSE(bWrittenAgain);
    EXPECT_EQ(after, before);
    char error[512];
    GetSettingsError(error, sizeof(error));
    std::string expected = "cannot write '" + SettingsFile() + "': " + GetParam().reason;
    EXPECT_EQ(std::string(error), expected);
    EXPECT_EQ(report,
              std::string(program_invocation_short_name) + ": settings are not saved: " + expected + "\n")
        << "one line for both writes";
    // Refused writes must not leave the new value behind in memory either.
    EXPECT_EQ(ReadString("S", "E"), GetParam().stored);
}

// "<missing>" stands for files that are not read, the pipes and the device, as well as for the
// dangling link, where there is nothing to read yet.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsStoreTest,
    ::testing::Values(StoreCase{"Fifo", StoreFile::Fifo, "<missing>", "Not a regular file"},
                      StoreCase{"Device", StoreFile::Device, "<missing>", "Not a regular file"},
                      StoreCase{"LinkToAFifo", StoreFile::LinkToAFifo, "<missing>", "Not a regular file"},
                      StoreCase{"ReadOnly", StoreFile::ReadOnly, "stored", "Permission denied"},
                      StoreCase{"LinkToAFile", StoreFile::LinkToAFile, "stored", nullptr},
                      StoreCase{"DanglingLink", StoreFile::DanglingLink, "<missing>", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, AnUnwritableStoreIsReportedAgainOnlyAfterAWriteSucceeded) {
    WriteFile("[S]\nE=stored\n");
    chmod(SettingsFile().c_str(), 0444);
    std::vector<std::string> reports;
    // Makes one write and stores what it printed, so that reports holds one string per write, in
    // order.
    auto writeAndReport = [&](const char* value) {
        testing::internal::CaptureStderr();
        BOOL bWritten = WriteSettingsString(Company, App, "S", "E", value);
        reports.push_back(testing::internal::GetCapturedStderr());
        return bWritten;
    };
    EXPECT_FALSE(writeAndReport("a"));
    EXPECT_FALSE(writeAndReport("b"));
    chmod(SettingsFile().c_str(), 0644);
    EXPECT_TRUE(writeAndReport("c"));
    chmod(SettingsFile().c_str(), 0444);
    EXPECT_FALSE(writeAndReport("d"));
    std::string line = std::string(program_invocation_short_name) +
                       ": settings are not saved: cannot write '" + SettingsFile() + "': Permission denied\n";
    // The first refusal is reported and the second is silent; the write that succeeds arms the
    // report again, so the fourth prints the same line.
    EXPECT_EQ(reports, (std::vector<std::string>{line, "", "", line}));
    EXPECT_EQ(ReadString("S", "E"), "c");
}

TEST_F(SettingsTest, ChangesMadeOutsideTheProgramAreSeen) {
    // In the first two changes the new text has as many bytes as the old, 10 each, so the size
    // alone cannot give the change away.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"rewritten in place, same size",
         [&] { std::ofstream(SettingsFile(), std::ios::binary) << "[S]\nE=bbb\n"; }},
        {"replaced by another file",
         [&] {
             std::ofstream(SettingsFile() + ".new", std::ios::binary) << "[S]\nE=bbb\n";
             // The rename puts a different file under the same name, where the first case keeps
             // the file and changes its contents.
             std::filesystem::rename(SettingsFile() + ".new", SettingsFile());
         }},
        {"removed", [&] { std::filesystem::remove(SettingsFile()); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // Puts the file back for each round, including after the one that removes it. The read
        // that follows makes sure that the store has already seen the old value.
        WriteFile("[S]\nE=aaa\n");
        ASSERT_EQ(ReadString("S", "E"), "aaa");
        change();
        // The expected value follows from what the change left: the new text, or no file and so
        // the fallback.
        EXPECT_EQ(ReadString("S", "E"), std::filesystem::exists(SettingsFile()) ? "bbb" : "<missing>");
    }
}

TEST_F(SettingsTest, TheFileSitsUnderTheCompanyKeyAndApplication) {
    char path[512];
    // The returned length does not count the terminator, so it gives exactly the path.
    DWORD length = GetSettingsPath(Company, App, path, sizeof(path));
    EXPECT_EQ(std::string(path, length), SettingsFile());
    WriteSettingsString(Company, App, "S", "E", "v");
    EXPECT_TRUE(std::filesystem::is_regular_file(SettingsFile()));
    auto permissions = std::filesystem::status(SettingsFile()).permissions();
    EXPECT_EQ(permissions & std::filesystem::perms::others_read, std::filesystem::perms::none) << "per-user";
}

TEST_F(SettingsTest, BadNamesAndAMissingFolderAreRefused) {
    // The company name becomes a folder name: ".." would lead out of the settings folder and "a/b"
    // would add a level.
    for (const char* company : {"", ".", "..", "a/b"}) {
        SCOPED_TRACE(company);
        EXPECT_FALSE(WriteSettingsString(company, App, "S", "E", "v"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    Host().SetSettingsFolder("");
    EXPECT_FALSE(WriteSettingsString(Company, App, "S", "E", "v"));
    // Reading without a folder is no error for the caller, who gets the fallback passed in.
    EXPECT_EQ(ReadString("S", "E", "d"), "d");
}

TEST_F(SettingsTest, ShortBuffersGetATruncatedValueAndTheFullLength) {
    WriteSettingsString(Company, App, "S", "E", "0123456789");
    char buffer[4];
    // Four bytes hold three characters and the terminator, so "012" is stored. The result is still
    // 10, from which a caller can tell that it needs 11 bytes.
    EXPECT_EQ(GetSettingsString(Company, App, "S", "E", "", buffer, sizeof(buffer)), 10u);
    EXPECT_STREQ(buffer, "012");
}

} // namespace
