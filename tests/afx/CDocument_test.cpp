// Documents and files: Open of readable, missing, directory, unreadable and damaged files; Save through an
// atomic replace; a failed write leaving the old file; Save As.
#include "AfxTestApp.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using CDocumentTest = AfxFixture;

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

ino_t InodeOf(const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_ino;
}

TEST_F(CDocumentTest, OpenReadsTheFileIntoTheSameDocument) {
    ASSERT_TRUE(StartApp());
    CTestDoc* pDocument = Document();
    std::string path = WriteFile("letter.tst", DocumentBytes("hello"));
    ASSERT_EQ(App()->OpenDocumentFile(path.c_str()), pDocument);
    EXPECT_EQ(pDocument->m_strText, "hello");
    EXPECT_EQ(pDocument->GetPathName(), path.c_str());
    EXPECT_EQ(pDocument->GetTitle(), "letter.tst");
    EXPECT_FALSE(pDocument->IsModified());
    EXPECT_EQ(Caption(), "letter.tst - AfxTest");
    EXPECT_EQ(g_events.nInitialUpdates, 2);
    EXPECT_TRUE(Host().MessageBoxes().empty());
}

struct BadFileCase {
    const char* name;
    const char* reason;
};

class CDocumentBadFileTest : public AfxFixture, public ::testing::WithParamInterface<BadFileCase> {
protected:
    // The path of a file that cannot be opened for the case's reason.
    std::string MakeBadFile() {
        std::string which = GetParam().name;
        if (which == "Missing") {
            return Folder() + "/missing.tst";
        }
        if (which == "Directory") {
            std::filesystem::create_directory(Folder() + "/folder.tst");
            return Folder() + "/folder.tst";
        }
        std::string path = WriteFile("secret.tst", DocumentBytes("secret"));
        chmod(path.c_str(), 0);
        return path;
    }
};

TEST_P(CDocumentBadFileTest, OpenSaysWhyAndLeavesTheDocumentAsItWas) {
    ASSERT_TRUE(StartApp());
    std::string path = MakeBadFile();
    if (std::string(GetParam().name) == "Unreadable" && access(path.c_str(), R_OK) == 0) {
        GTEST_SKIP() << "running with privileges that read any file (root): chmod 000 does not stop reading";
    }
    Document()->m_strText = "kept";
    EXPECT_EQ(App()->OpenDocumentFile(path.c_str()), nullptr);
    ASSERT_EQ(Host().MessageBoxes().size(), 1u);
    EXPECT_EQ(Host().MessageBoxes()[0].text, "Cannot open '" + path + "': " + GetParam().reason + ".");
    EXPECT_EQ(Host().MessageBoxes()[0].caption, "AfxTest");
    EXPECT_EQ(Document()->m_strText, "kept");
    EXPECT_EQ(Document()->GetTitle(), "Untitled");
    EXPECT_EQ(g_events.nInitialUpdates, 1);
    EXPECT_EQ(App()->GetRecentFileList()->GetCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, CDocumentBadFileTest,
                         ::testing::Values(BadFileCase{"Missing", "No such file or directory"},
                                           BadFileCase{"Directory", "Is a directory"},
                                           BadFileCase{"Unreadable", "Permission denied"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CDocumentTest, DamagedFileLeavesAFreshEmptyDocument) {
    ASSERT_TRUE(StartApp());
    std::string path = WriteFile("short.tst", "\x09"
                                              "abc");
    Document()->m_strText = "before";
    EXPECT_EQ(App()->OpenDocumentFile(path.c_str()), nullptr);
    ASSERT_EQ(Host().MessageBoxes().size(), 1u);
    EXPECT_EQ(Host().MessageBoxes()[0].text, "Cannot read '" + path + "': Unexpected end of file.");
    EXPECT_EQ(Document()->m_strText, "");
    EXPECT_EQ(Document()->GetTitle(), "Untitled");
    EXPECT_FALSE(Document()->IsModified());
}

TEST_F(CDocumentTest, CommandLineFileThatCannotBeOpenedFailsStartUp) {
    std::string path = Folder() + "/absent.tst";
    EXPECT_FALSE(StartApp({path}));
    ASSERT_EQ(Host().MessageBoxes().size(), 1u);
    EXPECT_EQ(Host().MessageBoxes()[0].text, "Cannot open '" + path + "': No such file or directory.");
    EXPECT_EQ(App()->m_pMainWnd, nullptr);
    EXPECT_EQ(g_events.nFramesAlive, 0);
    EXPECT_EQ(g_events.nDocumentsAlive, 0);
}

TEST_F(CDocumentTest, CommandLineFileIsOpenedAtStartUp) {
    std::string path = WriteFile("start.tst", DocumentBytes("from the command line"));
    ASSERT_TRUE(StartApp({path}));
    EXPECT_EQ(Document()->m_strText, "from the command line");
    EXPECT_EQ(Caption(), "start.tst - AfxTest");
}

TEST_F(CDocumentTest, SaveReplacesTheFileAtomically) {
    ASSERT_TRUE(StartApp());
    std::string path = WriteFile("doc.tst", DocumentBytes("old"));
    chmod(path.c_str(), 0640);
    ASSERT_NE(App()->OpenDocumentFile(path.c_str()), nullptr);
    ino_t oldInode = InodeOf(path);
    Document()->m_strText = "new text";
    Document()->SetModifiedFlag();
    ASSERT_TRUE(Host().ChooseMenuCommand(Frame()->m_hWnd, ID_FILE_SAVE));
    EXPECT_EQ(ReadFile(path), DocumentBytes("new text"));
    // A new file took the old one's place: written beside it, then renamed over it.
    EXPECT_NE(InodeOf(path), oldInode);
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
    Document()->m_nPaddingBytes = 1 << 20;
    Document()->SetModifiedFlag();
    // The process may write no file longer than 4 KiB: the save fails part-way, even for root.
    rlimit oldLimit{};
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    rlimit smallLimit = oldLimit;
    smallLimit.rlim_cur = 4096;
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &smallLimit);
    BOOL bSaved = Document()->OnSaveDocument(path.c_str());
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(bSaved);
    EXPECT_EQ(ReadFile(path), DocumentBytes("old"));
    EXPECT_EQ(FolderEntries(Folder()), std::vector<std::string>{"doc.tst"});
    ASSERT_EQ(Host().MessageBoxes().size(), 1u);
    EXPECT_EQ(Host().MessageBoxes()[0].text,
              "Cannot save '" + path + "': File too large. The file on disk was not changed.");
    EXPECT_TRUE(Document()->IsModified());
}

TEST_F(CDocumentTest, SaveOfANewDocumentAsksForAName) {
    ASSERT_TRUE(StartApp());
    Document()->m_strText = "fresh";
    std::string path = Folder() + "/chosen.tst";
    Host().CancelFilePrompt();
    ASSERT_TRUE(Host().ChooseMenuCommand(Frame()->m_hWnd, ID_FILE_SAVE));
    EXPECT_TRUE(FolderEntries(Folder()).empty());
    Host().AnswerFilePrompt(path);
    ASSERT_TRUE(Host().ChooseMenuCommand(Frame()->m_hWnd, ID_FILE_SAVE));
    ASSERT_EQ(Host().FilePrompts().size(), 2u);
    EXPECT_EQ(Host().FilePrompts()[1].kind, FilePromptKind::Save);
    EXPECT_EQ(Host().FilePrompts()[1].initialFile, "Untitled");
    EXPECT_EQ(ReadFile(path), DocumentBytes("fresh"));
    EXPECT_EQ(Document()->GetPathName(), path.c_str());
    EXPECT_EQ(Caption(), "chosen.tst - AfxTest");
    EXPECT_EQ((*App()->GetRecentFileList())[0], path.c_str());
}

TEST_F(CDocumentTest, FileOpenCommandPromptsAndOpens) {
    ASSERT_TRUE(StartApp());
    std::string path = WriteFile("picked.tst", DocumentBytes("picked"));
    Host().AnswerFilePrompt(path);
    ASSERT_TRUE(Host().ChooseMenuCommand(Frame()->m_hWnd, ID_FILE_OPEN));
    ASSERT_EQ(Host().FilePrompts().size(), 1u);
    EXPECT_EQ(Host().FilePrompts()[0].kind, FilePromptKind::Open);
    EXPECT_EQ(Document()->m_strText, "picked");
}

} // namespace
