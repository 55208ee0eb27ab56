// Documents and files: Open of readable, missing, damaged and unreadable files and of files that are no
// regular files; Save through an atomic replace; a failed write leaving the old file; Save and Save As
// onto links, read-only and special files, and under the longest names.
#include "AfxTestApp.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using CDocumentTest = AfxFixture;
using felvaro::test::FileKind;
using felvaro::test::FileSnapshot;

// Lists the names directly in the folder, without their paths. Tests compare the whole list, so a
// temporary file left behind by a save makes them fail.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no fixed order, so the names are sorted to make the comparison
    // repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

ino_t InodeOf(const std::string& path) {
    // Zeroed first, so a path that stat cannot reach gives 0 and not a random number. Links are
    // followed to the file they name.
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_ino;
}

TEST_F(CDocumentTest, OpenReadsTheFileIntoTheSameDocument) {
    ASSERT_TRUE(StartApp());
    CTestDoc* pDocument = Document();
    std::string path = WriteFile("letter.tst", DocumentBytes("hello"));
    // The template keeps one document and loads the file into it, so the pointer taken before the
    // open must still be the right one.
    ASSERT_EQ(App()->OpenDocumentFile(path.c_str()), pDocument);
    EXPECT_EQ(pDocument->m_strText, "hello");
    EXPECT_EQ(pDocument->GetPathName(), path.c_str());
    EXPECT_EQ(pDocument->GetTitle(), "letter.tst");
    EXPECT_FALSE(pDocument->IsModified());
    EXPECT_EQ(Caption(), "letter.tst - AfxTest");
    // One for the new document at start-up and one for the opened file.
    EXPECT_EQ(g_events.nInitialUpdates, 2);
    EXPECT_TRUE(Host().MessageBoxes().empty());
}

// How the user opens a file: the framework's call, the command line, File > Open, the recent-file list.
enum class OpenedBy { Call, CommandLine, FileOpen, RecentFile };
// What is at the path the user opens.
enum class BadFile { Missing, Directory, Unreadable, Fifo, LinkToFifo, Device, Socket };

// Pairs a kind of obstacle with a way to open it. The reason is the part of the message between
// the path and the final full stop.
struct BadFileCase {
    const char* name;
    BadFile file;
    OpenedBy by;
    const char* reason;
};

void PrintTo(const BadFileCase& badFileCase, std::ostream* out) {
    *out << badFileCase.name;
}

// WithParamInterface adds the parameter to AfxFixture. TestWithParam would bring in a second
// ::testing::Test base.
class CDocumentBadFileTest : public AfxFixture, public ::testing::WithParamInterface<BadFileCase> {
protected:
    // The path of a file that cannot be opened for the case's reason; empty (with *why) where this system
    // cannot make one.
    std::string MakeBadFile(std::string* why) {
        std::string path = Folder() + "/bad.tst";
        switch (GetParam().file) {
        case BadFile::Missing:
            // Nothing is created, so the path itself is the bad file.
            return path;
        case BadFile::Directory:
            return felvaro::test::MakeSpecialFile(path, FileKind::Directory, why) ? path : "";
        case BadFile::Unreadable:
            path = WriteFile("bad.tst", DocumentBytes("secret"));
            // The file holds valid document bytes, so the permissions alone can stop the open.
            // TearDown can still remove it, because that takes rights on the folder and not on the
            // file.
            chmod(path.c_str(), 0);
            return path;
        case BadFile::Fifo:
            return felvaro::test::MakeSpecialFile(path, FileKind::Fifo, why) ? path : "";
        case BadFile::LinkToFifo:
            if (!felvaro::test::MakeSpecialFile(Folder() + "/fifo", FileKind::Fifo, why)) {
                return "";
            }
            // The target is relative and is looked up from the link's own folder, so it reaches
            // the fifo made just above.
            std::filesystem::create_symlink("fifo", path);
            return path;
        case BadFile::Device:
            return felvaro::test::MakeSpecialFile(path, FileKind::CharacterDevice, why) ? path : "";
        case BadFile::Socket:
            return felvaro::test::MakeSpecialFile(path, FileKind::Socket, why) ? path : "";
        }
        return "";
    }

    // Opens the file the case's way; FALSE when that failed (for the command line: the program did not
    // start).
    BOOL OpenTheCasesWay(const std::string& path) {
        // The command line case starts the program here. The other three need it running already,
        // which the test sees to.
        switch (GetParam().by) {
        case OpenedBy::Call:
            return App()->OpenDocumentFile(path.c_str()) != nullptr;
        case OpenedBy::CommandLine:
            return StartApp({path});
        case OpenedBy::FileOpen:
            // The answer has to be waiting before the command is chosen, since the prompt appears
            // while the command runs.
            Host().AnswerFilePrompt(path);
            // A chosen menu command does not say whether the open worked. The document's path
            // does: it equals the file's path after a successful open.
            return Host().ChooseMenuCommand(Frame()->m_hWnd, ID_FILE_OPEN) &&
                   Document()->GetPathName() == path.c_str();
        case OpenedBy::RecentFile:
            // The first entry of the recent-file list, so the test must have put the path there
            // beforehand.
            return Host().ChooseMenuCommand(Frame()->m_hWnd, ID_FILE_MRU_FILE1) &&
                   Document()->GetPathName() == path.c_str();
        }
        return FALSE;
    }
};

TEST_P(CDocumentBadFileTest, OpenSaysWhyAndLeavesTheDocumentAndTheFileWithoutBlocking) {
    std::string why;
    std::string path = MakeBadFile(&why);
    if (path.empty()) {
        GTEST_SKIP() << why;
    }
    // Mode 0 does not stop root, for whom the open would succeed. Asking access first turns that
    // into a skip and not a false failure.
    if (GetParam().file == BadFile::Unreadable && access(path.c_str(), R_OK) == 0) {
        GTEST_SKIP() << "running with privileges that read any file (root): chmod 000 does not stop reading";
    }
    BOOL bStartedFirst = GetParam().by != OpenedBy::CommandLine;
    if (bStartedFirst) {
        ASSERT_TRUE(StartApp());
        // Set without the modified flag, so a question about saving changes does not join the one
        // message expected below.
        Document()->m_strText = "kept";
        if (GetParam().by == OpenedBy::RecentFile) {
            // Put into the list by hand, because a file that cannot be opened has no other way to
            // get there.
            App()->AddToRecentFileList(path.c_str());
        }
    }
    // Taken after start-up and just before the open, so a difference later can come from the open
    // alone.
    auto before = felvaro::test::SnapshotOfFolder(Folder());
    // Starts as TRUE, so the check below passes only if the call really ran and reported a
    // failure.
    BOOL bOpened = TRUE;
    // Opening a fifo for reading normally waits until someone writes to it. The time limit turns
    // such a wait into a failure of this test, so the run does not hang.
    ASSERT_TRUE(felvaro::test::ReturnsWithin(Folder(), [&] { bOpened = OpenTheCasesWay(path); }))
        << "the open blocked";
    EXPECT_FALSE(bOpened);
    ASSERT_EQ(Host().MessageBoxes().size(), 1u);
    // For the directory case this reads "Cannot open '<folder>/bad.tst': Is a directory."
    EXPECT_EQ(Host().MessageBoxes()[0].text, "Cannot open '" + path + "': " + GetParam().reason + ".");
    EXPECT_EQ(Host().MessageBoxes()[0].caption, "AfxTest");
    EXPECT_EQ(felvaro::test::SnapshotOfFolder(Folder()), before);
    if (!bStartedFirst) {
        EXPECT_EQ(App()->m_pMainWnd, nullptr);
        EXPECT_EQ(g_events.nFramesAlive, 0);
        return;
    }
    EXPECT_EQ(Document()->m_strText, "kept");
    EXPECT_EQ(Document()->GetTitle(), "Untitled");
    // Still the one from start-up: the failed open did not show a document again.
    EXPECT_EQ(g_events.nInitialUpdates, 1);
    // In the recent-file case the list held one entry before the open, so 0 proves that the
    // failure removed it.
    EXPECT_EQ(App()->GetRecentFileList()->GetCount(), 0) << "a file that cannot be opened is no recent file";
}

// The fifo is opened in three ways because each takes its own path through the framework. The link
// case shows that the target's kind counts, not the link's.
INSTANTIATE_TEST_SUITE_P(
    Files, CDocumentBadFileTest,
    ::testing::Values(
        BadFileCase{"Missing", BadFile::Missing, OpenedBy::Call, "No such file or directory"},
        BadFileCase{"Directory", BadFile::Directory, OpenedBy::Call, "Is a directory"},
        BadFileCase{"Unreadable", BadFile::Unreadable, OpenedBy::Call, "Permission denied"},
        BadFileCase{"FifoOnTheCommandLine", BadFile::Fifo, OpenedBy::CommandLine, "Not a regular file"},
        BadFileCase{"FifoFromFileOpen", BadFile::Fifo, OpenedBy::FileOpen, "Not a regular file"},
        BadFileCase{"FifoFromTheRecentFileList", BadFile::Fifo, OpenedBy::RecentFile, "Not a regular file"},
        BadFileCase{"LinkToAFifo", BadFile::LinkToFifo, OpenedBy::FileOpen, "Not a regular file"},
        BadFileCase{"Device", BadFile::Device, OpenedBy::FileOpen, "Not a regular file"},
        BadFileCase{"Socket", BadFile::Socket, OpenedBy::FileOpen, "Not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CDocumentTest, DamagedFileLeavesAFreshEmptyDocument) {
    ASSERT_TRUE(StartApp());
    // The length byte says 9 but three characters follow, so the read runs out of data. The
    // literal is split because a, b and c are hex digits and would otherwise be read as part of
    // the \x escape.
    std::string path = WriteFile("short.tst", "\x09"
                                              "abc");
    Document()->m_strText = "before";
    EXPECT_EQ(App()->OpenDocumentFile(path.c_str()), nullptr);
    ASSERT_EQ(Host().MessageBoxes().size(), 1u);
    EXPECT_EQ(Host().MessageBoxes()[0].text, "Cannot read '" + path + "': Unexpected end of file.");
    // The old text is gone and not restored: the document was already emptied when the read
    // failed. This differs from a file that cannot be opened at all, which leaves the document as
    // it was.
    EXPECT_EQ(Document()->m_strText, "");
    EXPECT_EQ(Document()->GetTitle(), "Untitled");
    EXPECT_FALSE(Document()->IsModified());
}

// A read that fails half-way over a document opened from a file empties it: it becomes a new untitled
// document, so that neither Save nor closing can write the emptied contents over the file it came from
// (nor over the damaged one).
TEST_F(CDocumentTest, DamagedFileOverAnOpenedOneLeavesAnUntitledDocumentThatOverwritesNeither) {
    ASSERT_TRUE(StartApp());
    const std::string good = WriteFile("good.tst", DocumentBytes("good"));
    const std::string damaged = WriteFile("short.tst", "\x09"
                                                       "abc");
    // Gives the document a path and a recent-file entry first, so the checks below can tell
    // whether the failed read cleared the one and kept the other.
    ASSERT_NE(App()->OpenDocumentFile(good.c_str()), nullptr);
    ASSERT_EQ(Document()->GetPathName(), good.c_str());
    EXPECT_EQ(App()->OpenDocumentFile(damaged.c_str()), nullptr);
    ASSERT_EQ(Host().MessageBoxes().size(), 1u);
    EXPECT_EQ(Host().MessageBoxes()[0].text, "Cannot read '" + damaged + "': Unexpected end of file.");
    EXPECT_EQ(Document()->m_strText, "");
    EXPECT_EQ(Document()->GetTitle(), "Untitled");
    // With an empty path, Save has no file to write to and must ask. A path left over from
    // good.tst would let it write the empty text there.
    EXPECT_EQ(Document()->GetPathName(), "");
    EXPECT_FALSE(Document()->IsModified());
    EXPECT_EQ(Caption(), "Untitled - AfxTest");
    ASSERT_EQ(App()->GetRecentFileList()->GetCount(), 1) << "only the file that was read";
    EXPECT_EQ((*App()->GetRecentFileList())[0], good.c_str());

    // Cancelled, so Save writes nothing and the test can look at how it asked.
    Host().CancelFilePrompt();
    ASSERT_TRUE(Host().ChooseMenuCommand(Frame()->m_hWnd, ID_FILE_SAVE));
    ASSERT_EQ(Host().FilePrompts().size(), 1u) << "Save asks for a name, as for any new document";
    EXPECT_EQ(Host().FilePrompts()[0].kind, FilePromptKind::Save);
    EXPECT_EQ(Host().FilePrompts()[0].initialFile, "Untitled");
    Frame()->SendMessage(WM_CLOSE);
    // The count is a running total, and the one box is the read error from before. A question on
    // closing would make it 2.
    EXPECT_EQ(Host().MessageBoxes().size(), 1u) << "nothing to save: closing asks nothing";
    // The frame is destroyed by now, so the remaining checks look at the files and not at Frame()
    // or Document().
    EXPECT_EQ(g_events.nFramesAlive, 0);
    EXPECT_EQ(ReadFile(good), DocumentBytes("good"));
    EXPECT_EQ(ReadFile(damaged), "\x09"
                                 "abc");
    // Also shows that the cancelled Save left no file called "Untitled" behind.
    EXPECT_EQ(FolderEntries(Folder()), (std::vector<std::string>{"good.tst", "short.tst"}));
}

TEST_F(CDocumentTest, CommandLineFileThatCannotBeOpenedFailsStartUp) {
    std::string path = Folder() + "/absent.tst";
    EXPECT_FALSE(StartApp({path}));
    ASSERT_EQ(Host().MessageBoxes().size(), 1u);
    EXPECT_EQ(Host().MessageBoxes()[0].text, "Cannot open '" + path + "': No such file or directory.");
    // StartApp failed but keeps the application object, so App() can still be asked for its
    // window.
    EXPECT_EQ(App()->m_pMainWnd, nullptr);
    EXPECT_EQ(g_events.nFramesAlive, 0);
    EXPECT_EQ(g_events.nDocumentsAlive, 0);
}

TEST_F(CDocumentTest, CommandLineFileIsOpenedAtStartUp) {
    // Written before StartApp, because the start itself opens it. No separate open call follows.
    std::string path = WriteFile("start.tst", DocumentBytes("from the command line"));
    ASSERT_TRUE(StartApp({path}));
    EXPECT_EQ(Document()->m_strText, "from the command line");
    EXPECT_EQ(Caption(), "start.tst - AfxTest");
}

TEST_F(CDocumentTest, SaveReplacesTheFileAtomically) {
    ASSERT_TRUE(StartApp());
    std::string path = WriteFile("doc.tst", DocumentBytes("old"));
    // Mode 0640 lets the test see that the new file takes over the old one's permissions.
    chmod(path.c_str(), 0640);
    ASSERT_NE(App()->OpenDocumentFile(path.c_str()), nullptr);
    // Read before the save, as the old file is gone afterwards. Writing into the existing file
    // would keep this number.
    ino_t oldInode = InodeOf(path);
    Document()->m_strText = "new text";
    Document()->SetModifiedFlag();
    ASSERT_TRUE(Host().ChooseMenuCommand(Frame()->m_hWnd, ID_FILE_SAVE));
    EXPECT_EQ(ReadFile(path), DocumentBytes("new text"));
    // A new file took the old one's place: written beside it, then renamed over it.
    EXPECT_NE(InodeOf(path), oldInode);
    // The file written beside the old one has been renamed, so just one name remains.
    EXPECT_EQ(FolderEntries(Folder()), std::vector<std::string>{"doc.tst"});
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    EXPECT_FALSE(Document()->IsModified());
    EXPECT_TRUE(Host().MessageBoxes().empty());
}

TEST_F(CDocumentTest, FailedWriteLeavesTheOldFile) {
    ASSERT_TRUE(StartApp());
    std::string path = WriteFile("doc.tst", DocumentBytes("old"));
    ASSERT_NE(App()->OpenDocumentFile(path.c_str()), nullptr);
    // 1 << 20 is 1048576 bytes of padding, far over the limit of 4096 set below, so the write
    // cannot finish.
    Document()->m_nPaddingBytes = 1 << 20;
    Document()->SetModifiedFlag();
    BOOL bSaved = FALSE;
    {
        felvaro::test::FileSizeLimit limit(4096); // the save fails part-way
        // Called directly and not through the menu, because the test needs the return value. The
        // block ends the limit's lifetime before the checks run.
        bSaved = Document()->OnSaveDocument(path.c_str());
    }
    EXPECT_FALSE(bSaved);
    EXPECT_EQ(ReadFile(path), DocumentBytes("old"));
    EXPECT_EQ(FolderEntries(Folder()), std::vector<std::string>{"doc.tst"});
    ASSERT_EQ(Host().MessageBoxes().size(), 1u);
    EXPECT_EQ(Host().MessageBoxes()[0].text,
              "Cannot save '" + path + "': File too large. The file on disk was not changed.");
    // The changes exist in memory alone, so the document must still count as modified for the user
    // to be asked later.
    EXPECT_TRUE(Document()->IsModified());
}

// How the document reaches the file: Save As onto the path, or Save of the document opened from it.
enum class SavedBy { SaveAs, SaveUnchanged, SaveChanged };

// Describes the folder before the save and the one change expected in it. With written set to
// nullptr the folder must end up exactly as it began, and mode has no meaning.
struct SaveCase {
    const char* name;
    // Makes what is at the path before (in the folder given); returns the path, or empty with *why.
    std::string (*make)(const std::string& folder, std::string* why);
    SavedBy by;
    const char* reason; // the save is refused with this reason; nullptr: no message
    const char*
        written; // the file, relative to the folder, that holds the document afterwards; nullptr: none
    mode_t mode; // and its permissions
    int prompts; // file prompts shown
};

void PrintTo(const SaveCase& saveCase, std::ostream* out) {
    *out << saveCase.name;
}

std::string MakeFile(const std::string& path, const std::string& bytes, mode_t mode) {
    std::ofstream(path, std::ios::binary) << bytes;
    // Set after the file is written and closed, so a mode of 0444 does not block the writing, and
    // the result does not depend on the umask.
    chmod(path.c_str(), mode);
    return path;
}

std::string MakeLink(const std::string& path, const std::string& target) {
    // create_symlink takes the target first, the reverse of this helper. The target need not
    // exist, which the dangling link cases rely on.
    std::filesystem::create_symlink(target, path);
    return path;
}

std::string MakeSpecial(const std::string& path, FileKind kind, std::string* why) {
    // An empty path tells the test to skip the case, with the reason in *why.
    return felvaro::test::MakeSpecialFile(path, kind, why) ? path : "";
}

// The document's text written by the test program's Serialize.
constexpr const char* s_savedText = "saved text";
// 255 bytes, the limit of a name on the usual file systems.
const std::string s_longestName = std::string(251, 'n') + ".tst";

// Initialised after s_longestName, whose characters one row points to, so the two must stay in
// this order. Modes follow from the umask of 027 set by the fixture: a new file asked for with
// 0666 gets 0640. An existing file keeps its own mode, except that 04755 becomes 0755 because the
// set-user bit is dropped.
const SaveCase s_saveCases[] = {
    {"SaveOfAnUnchangedDocumentWritesNothing",
     [](const std::string& folder, std::string*) {
         // More than the document reads: the rest is not the document's to drop.
         return MakeFile(folder + "/doc.tst", AfxFixture::DocumentBytes("theirs") + "and more", 0644);
     },
     SavedBy::SaveUnchanged, nullptr, nullptr, 0, 0},
    {"SaveOfAChangedDocumentReplacesItsFile",
     [](const std::string& folder, std::string*) {
         return MakeFile(folder + "/doc.tst", AfxFixture::DocumentBytes("old"), 0640);
     },
     SavedBy::SaveChanged, nullptr, "doc.tst", 0640, 0},
    {"SaveOfAChangedReadOnlyFileAsksForAName",
     [](const std::string& folder, std::string*) {
         // Save does not try to replace a read-only file but asks for another name. The prompt is
         // cancelled, so one prompt is expected, no message and no change.
         return MakeFile(folder + "/doc.tst", AfxFixture::DocumentBytes("old"), 0444);
     },
     SavedBy::SaveChanged, nullptr, nullptr, 0, 1},
    {"SaveAsANewFileTakesTheUmask",
     [](const std::string& folder, std::string*) { return folder + "/new.tst"; }, SavedBy::SaveAs, nullptr,
     "new.tst", 0640, 1},
    {"SaveAsUnderTheLongestNameTheFolderAllows",
     [](const std::string& folder, std::string*) { return folder + "/" + s_longestName; }, SavedBy::SaveAs,
     nullptr, s_longestName.c_str(), 0640, 1},
    {"SaveAsOverASetUserFileDropsTheBit",
     [](const std::string& folder, std::string*) { return MakeFile(folder + "/tool.tst", "old", 04755); },
     SavedBy::SaveAs, nullptr, "tool.tst", 0755, 1},
    {"SaveAsThroughALinkKeepsTheLinkAndTheMode",
     [](const std::string& folder, std::string*) {
         // 0600 differs from the 0640 a new file would get, so the result shows that the mode came
         // from the link's target.
         MakeFile(folder + "/real.tst", "old", 0600);
         return MakeLink(folder + "/link.tst", "real.tst");
     },
     SavedBy::SaveAs, nullptr, "real.tst", 0600, 1},
    {"SaveAsOntoADanglingLinkWritesTheFileItNames",
     [](const std::string& folder, std::string*) { return MakeLink(folder + "/link.tst", "named.tst"); },
     SavedBy::SaveAs, nullptr, "named.tst", 0640, 1},
    {"SaveAsOntoAChainOfLinksWritesTheLastName",
     [](const std::string& folder, std::string*) {
         // One link is absolute and the other relative, and last.tst does not exist yet. The save
         // must follow both and create it, leaving the links in place.
         MakeLink(folder + "/second.tst", folder + "/last.tst");
         return MakeLink(folder + "/first.tst", "second.tst");
     },
     SavedBy::SaveAs, nullptr, "last.tst", 0640, 1},
    {"SaveAsOntoALinkIntoAMissingFolder",
     [](const std::string& folder, std::string*) { return MakeLink(folder + "/link.tst", "nowhere/x.tst"); },
     SavedBy::SaveAs, "No such file or directory", nullptr, 0, 1},
    {"SaveAsOntoAReadOnlyFile",
     [](const std::string& folder, std::string*) {
         // Save As names this file directly, so the refusal is a message and not a second prompt
         // as with Save.
         return MakeFile(folder + "/locked.tst", "precious", 0444);
     },
     SavedBy::SaveAs, "Permission denied", nullptr, 0, 1},
    {"SaveAsOntoAFifo",
     [](const std::string& folder, std::string* why) {
         return MakeSpecial(folder + "/fifo.tst", FileKind::Fifo, why);
     },
     SavedBy::SaveAs, "Not a regular file", nullptr, 0, 1},
    {"SaveAsOntoALinkToAFifo",
     [](const std::string& folder, std::string* why) {
         // If the fifo cannot be made, the empty string is passed on and the case is skipped, with
         // no link created.
         return MakeSpecial(folder + "/fifo.tst", FileKind::Fifo, why).empty()
                    ? ""
                    : MakeLink(folder + "/link.tst", "fifo.tst");
     },
     SavedBy::SaveAs, "Not a regular file", nullptr, 0, 1},
    {"SaveAsOntoADevice",
     [](const std::string& folder, std::string* why) {
         return MakeSpecial(folder + "/null.tst", FileKind::CharacterDevice, why);
     },
     SavedBy::SaveAs, "Not a regular file", nullptr, 0, 1},
    {"SaveAsOntoASocket",
     [](const std::string& folder, std::string* why) {
         return MakeSpecial(folder + "/socket.tst", FileKind::Socket, why);
     },
     SavedBy::SaveAs, "Not a regular file", nullptr, 0, 1},
    {"SaveAsOntoAFolder",
     [](const std::string& folder, std::string* why) {
         return MakeSpecial(folder + "/folder.tst", FileKind::Directory, why);
     },
     SavedBy::SaveAs, "Is a directory", nullptr, 0, 1},
};

class CDocumentSaveTest : public AfxFixture, public ::testing::WithParamInterface<SaveCase> {
protected:
    void SetUp() override {
        AfxFixture::SetUp();
        // Fixed at 027, so the modes in the table do not depend on the settings of the account
        // that runs the tests.
        m_oldUmask = umask(027);
    }
    void TearDown() override {
        // The umask belongs to the whole process. Left in place, it would change the files made by
        // later tests.
        umask(m_oldUmask);
        AfxFixture::TearDown();
    }

    // Saves the document the case's way, answering the file prompt with path (Save As) or cancelling it.
    void SaveTheCasesWay(const std::string& path) {
        if (GetParam().by == SavedBy::SaveAs) {
            // The modified flag is not set: Save As writes the document whether it was changed or
            // not.
            Document()->m_strText = s_savedText;
            Host().AnswerFilePrompt(path);
            Host().ChooseMenuCommand(Frame()->m_hWnd, ID_FILE_SAVE_AS);
            return;
        }
        if (GetParam().by == SavedBy::SaveChanged) {
            // SaveUnchanged skips this block, so Save meets a document that still matches what was
            // read and has nothing to write.
            Document()->m_strText = s_savedText;
            Document()->SetModifiedFlag();
        }
        // Set for cases that expect no prompt too. One that appears is then cancelled, and the
        // prompt count shows it.
        Host().CancelFilePrompt();
        Host().ChooseMenuCommand(Frame()->m_hWnd, ID_FILE_SAVE);
    }

private:
    mode_t m_oldUmask = 0;
};

TEST_P(CDocumentSaveTest, SaveWritesOnlyARegularFileItMayReplaceAndKeepsLinks) {
    std::string why;
    // Runs after SetUp has fixed the umask and before the program starts, so the program meets the
    // files already in place.
    std::string path = GetParam().make(Folder(), &why);
    if (path.empty()) {
        GTEST_SKIP() << why;
    }
    ASSERT_TRUE(StartApp());
    if (GetParam().by != SavedBy::SaveAs) {
        // Save needs a document that has this path. Save As works from the untitled one made at
        // start-up and gets the path through the prompt.
        ASSERT_NE(App()->OpenDocumentFile(path.c_str()), nullptr);
    }
    auto expected = felvaro::test::SnapshotOfFolder(Folder());
    if (GetParam().written != nullptr) {
        // Adds or replaces one entry in the snapshot. For a save through link.tst the entry is
        // real.tst, so the link's own entry must still match, which proves it was not replaced by
        // a file.
        expected[GetParam().written] =
            FileSnapshot{"regular file", DocumentBytes(s_savedText), GetParam().mode, ""};
    }
    // Guards against a save that waits on a fifo or a device.
    ASSERT_TRUE(felvaro::test::ReturnsWithin(Folder(), [&] { SaveTheCasesWay(path); })) << "the save blocked";
    EXPECT_EQ(felvaro::test::SnapshotOfFolder(Folder()), expected);
    EXPECT_EQ(static_cast<int>(Host().FilePrompts().size()), GetParam().prompts);
    if (GetParam().reason == nullptr) {
        EXPECT_TRUE(Host().MessageBoxes().empty());
        return;
    }
    ASSERT_EQ(Host().MessageBoxes().size(), 1u);
    EXPECT_EQ(Host().MessageBoxes()[0].text,
              "Cannot save '" + path + "': " + GetParam().reason + ". The file on disk was not changed.");
    // Holds for the refused cases because they are Save As cases, which start from an untitled
    // document.
    EXPECT_EQ(Document()->GetTitle(), "Untitled")
        << "the document did not take the name it was not saved under";
}

INSTANTIATE_TEST_SUITE_P(Files, CDocumentSaveTest, ::testing::ValuesIn(s_saveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CDocumentTest, SaveOfANewDocumentAsksForAName) {
    ASSERT_TRUE(StartApp());
    Document()->m_strText = "fresh";
    std::string path = Folder() + "/chosen.tst";
    // The first round cancels and the second answers, so one test shows that cancelling writes
    // nothing and leaves the document able to be saved.
    Host().CancelFilePrompt();
    ASSERT_TRUE(Host().ChooseMenuCommand(Frame()->m_hWnd, ID_FILE_SAVE));
    EXPECT_TRUE(FolderEntries(Folder()).empty());
    Host().AnswerFilePrompt(path);
    ASSERT_TRUE(Host().ChooseMenuCommand(Frame()->m_hWnd, ID_FILE_SAVE));
    // Both prompts are counted, so index 1 is the second one. It proposes "Untitled" again, as the
    // cancelled prompt gave the document no name.
    ASSERT_EQ(Host().FilePrompts().size(), 2u);
    EXPECT_EQ(Host().FilePrompts()[1].kind, FilePromptKind::Save);
    EXPECT_EQ(Host().FilePrompts()[1].initialFile, "Untitled");
    EXPECT_EQ(ReadFile(path), DocumentBytes("fresh"));
    EXPECT_EQ(Document()->GetPathName(), path.c_str());
    EXPECT_EQ(Caption(), "chosen.tst - AfxTest");
    // A saved file goes to the front of the recent-file list, as an opened one does.
    EXPECT_EQ((*App()->GetRecentFileList())[0], path.c_str());
}

TEST_F(CDocumentTest, FileOpenCommandPromptsAndOpens) {
    ASSERT_TRUE(StartApp());
    std::string path = WriteFile("picked.tst", DocumentBytes("picked"));
    // Queued before the command, which shows the prompt and opens the file before
    // ChooseMenuCommand returns.
    Host().AnswerFilePrompt(path);
    ASSERT_TRUE(Host().ChooseMenuCommand(Frame()->m_hWnd, ID_FILE_OPEN));
    ASSERT_EQ(Host().FilePrompts().size(), 1u);
    EXPECT_EQ(Host().FilePrompts()[0].kind, FilePromptKind::Open);
    EXPECT_EQ(Document()->m_strText, "picked");
}

} // namespace
