// The recent-file list: newest first, no duplicates, at most four, kept across runs, shown in the File
// menu with long paths shortened and control characters escaped, entries that cannot name a file and
// files that can no longer be opened dropped from it.
#include "AfxTestApp.h"
#include "support/SpecialFiles.h"
#include "win32/WindowSystemFaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>

namespace {

// These tests fill the recent-file list through a started application and read it back either from
// the list object or from the File menu as it stands once opened. Opening a document puts its path
// at the head, and choosing a menu entry either opens the file or drops the entry. The list in
// memory and the stored "Recent File List" section are separate state: some tests write the
// section directly, before a start or behind a running application. A test that checks what was
// stored calls StopApp, RestartHost and StartApp in that order before reading again.
class CRecentFileListTest : public AfxFixture {
protected:
    // Index 0 is the newest entry. The strings are copies, so a result can still be compared after
    // the list changes.
    std::vector<std::string> Entries() const {
        std::vector<std::string> entries;
        const CRecentFileList* pList = App()->GetRecentFileList();
        for (int i = 0; i < pList->GetCount(); ++i) {
            entries.emplace_back(static_cast<LPCTSTR>((*pList)[i]));
        }
        return entries;
    }

    // The file is written only when it is missing or empty, so opening a name again keeps its
    // contents. The returned path is the plain folder and name, which tests compare with the
    // entries verbatim. A failed open is recorded but does not end the test.
    std::string Open(const std::string& name) {
        std::string path = Folder() + "/" + name;
        if (ReadFile(path).empty()) {
            WriteFile(name, DocumentBytes(name));
        }
        EXPECT_NE(App()->OpenDocumentFile(path.c_str()), nullptr) << path;
        return path;
    }

    // As a person would: open the File menu (which lists the files) and choose the entry.
    BOOL ChooseRecentFile(UINT nID) {
        HMENU hFileMenu = Host().OpenMenu(Frame()->m_hWnd, 0);
        // The item is looked up by command ID because its position depends on how many files are
        // listed.
        for (int i = 0; i < GetMenuItemCount(hFileMenu); ++i) {
            if (GetMenuItemID(hFileMenu, i) == nID) {
                BOOL bChosen = Host().ChooseMenuItem(Frame()->m_hWnd, hFileMenu, i);
                // Callers check the list or the message boxes right after this returns, so
                // whatever the choice queued has to be handled first.
                Host().Pump();
                return bChosen;
            }
        }
        Host().CloseMenu(Frame()->m_hWnd);
        return FALSE;
    }

    // The File menu's texts after the menu was opened.
    std::vector<std::string> FileMenuTexts() {
        HMENU hFileMenu = Host().OpenMenu(Frame()->m_hWnd, 0);
        std::vector<std::string> texts;
        // Every item adds one text, even one without a string, so an index into the result is the
        // menu position.
        for (int i = 0; i < GetMenuItemCount(hFileMenu); ++i) {
            char text[256] = {};
            GetMenuString(hFileMenu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            UINT state = GetMenuState(hFileMenu, static_cast<UINT>(i), MF_BYPOSITION);
            texts.push_back(std::string(text) + ((state & MF_GRAYED) ? " (grayed)" : ""));
        }
        Host().CloseMenu(Frame()->m_hWnd);
        return texts;
    }
};

TEST_F(CRecentFileListTest, NewestFirstWithoutDuplicatesAndAtMostFour) {
    ASSERT_TRUE(StartApp());
    std::string a = Open("a.tst");
    std::string b = Open("b.tst");
    std::string c = Open("c.tst");
    EXPECT_EQ(Entries(), (std::vector<std::string>{c, b, a}));
    // The same file by another path moves to the head instead of appearing twice.
    std::filesystem::create_directory(Folder() + "/sub");
    ASSERT_NE(App()->OpenDocumentFile((Folder() + "/./sub/../a.tst").c_str()), nullptr);
    // The entry equals the plain path of a, so "./sub/.." was resolved before comparing and
    // storing.
    EXPECT_EQ(Entries(), (std::vector<std::string>{a, c, b}));
    std::string d = Open("d.tst");
    std::string e = Open("e.tst");
    // d makes the list {d, a, c, b}, which is full; e then pushes out b, the oldest.
    EXPECT_EQ(Entries(), (std::vector<std::string>{e, d, a, c}));
}

TEST_F(CRecentFileListTest, ListIsKeptAcrossRuns) {
    ASSERT_TRUE(StartApp());
    std::string a = Open("a.tst");
    std::string b = Open("b.tst");
    StopApp();
    RestartHost();
    ASSERT_TRUE(StartApp());
    EXPECT_EQ(Entries(), (std::vector<std::string>{b, a}));
}

// A change to the list is one write of the store: a write that fails at any point (as a process killed
// between two writes would) leaves the old list or the new one, never a mixture of both.
TEST_F(CRecentFileListTest, AChangeIsStoredWholeOrNotAtAll) {
    // Storing d takes a single write, so only round 1 makes it fail. In rounds 2 to 4 the fault is
    // never reached by that change and the new list must be there; a change split over several
    // writes would show up here as a mixture.
    for (unsigned failingWrite = 1; failingWrite <= 4; ++failingWrite) {
        SCOPED_TRACE("write " + std::to_string(failingWrite) + " fails");
        // The null entry removes the whole section, since the previous round left its files
        // stored.
        WriteSettingsString("Afx Test Company", "AfxTest", "Recent File List", nullptr, nullptr);
        ASSERT_TRUE(StartApp());
        std::vector<std::string> before;
        for (const char* name : {"a.tst", "b.tst", "c.tst"}) {
            before.insert(before.begin(), Open(name));
        }
        // Set only after the three files are open, so that the counted writes start with the one
        // for d.
        Host().Faults().Fail(WindowSystemFaults::SettingsWrite, FaultRule::Once(failingWrite, EIO));
        testing::internal::CaptureStderr();
        std::string d = Open("d.tst");
        testing::internal::GetCapturedStderr();
        // Cleared before the application stops, so a rule that has not fired cannot hit a later
        // write.
        Host().Faults().Clear(WindowSystemFaults::SettingsWrite);
        StopApp();
        RestartHost();
        ASSERT_TRUE(StartApp());
        std::vector<std::string> after = before;
        after.insert(after.begin(), d);
        EXPECT_EQ(Entries(), failingWrite == 1 ? before : after);
        StopApp();
    }
}

// Two instances whose lives overlap: each change is merged with what the other saved meanwhile, so the
// list keeps the newest entries of both.
TEST_F(CRecentFileListTest, AnotherInstancesEntriesAreKeptWhenTheListChanges) {
    ASSERT_TRUE(StartApp());
    std::string a = Open("a.tst");
    // Only created, not opened: the running application's own list still holds a alone.
    std::string b = WriteFile("b.tst", DocumentBytes("b"));
    std::string c = WriteFile("c.tst", DocumentBytes("c"));
    // The other instance opened b and c after this one started.
    ASSERT_TRUE(WriteSettingsString("Afx Test Company", "AfxTest", "Recent File List", "File1", c.c_str()));
    ASSERT_TRUE(WriteSettingsString("Afx Test Company", "AfxTest", "Recent File List", "File2", b.c_str()));
    ASSERT_TRUE(WriteSettingsString("Afx Test Company", "AfxTest", "Recent File List", "File3", a.c_str()));
    std::string d = Open("d.tst");
    // Without the merge this would be {d, a}, as b and c are known only from the store.
    EXPECT_EQ(Entries(), (std::vector<std::string>{d, c, b, a}));
    std::string e = Open("e.tst");
    EXPECT_EQ(Entries(), (std::vector<std::string>{e, d, c, b})) << "the oldest of both falls off";
    // A removal takes out only the file that failed, whatever the other instance did since.
    std::remove(c.c_str());
    // The store now reads e, d, c, a while the list in memory still ends with b. The third entry
    // is c in both, so the choice below means the same file either way.
    ASSERT_TRUE(WriteSettingsString("Afx Test Company", "AfxTest", "Recent File List", "File4", a.c_str()));
    ASSERT_TRUE(ChooseRecentFile(ID_FILE_MRU_FILE3));
    // c is taken out of the stored list, not the one in memory, which would have left {e, d, b}.
    EXPECT_EQ(Entries(), (std::vector<std::string>{e, d, a}));
    StopApp();
    RestartHost();
    ASSERT_TRUE(StartApp());
    EXPECT_EQ(Entries(), (std::vector<std::string>{e, d, a}));
}

TEST_F(CRecentFileListTest, MenuShowsTheFilesInPlaceOfThePlaceholder) {
    ASSERT_TRUE(StartApp());
    std::vector<std::string> empty = FileMenuTexts();
    ASSERT_GE(empty.size(), 6u);
    EXPECT_EQ(empty[5], "Recent File (grayed)");
    std::string a = Open("a.tst");
    std::string b = Open("b&c.tst");
    std::vector<std::string> texts = FileMenuTexts();
    // Two files take the place of one placeholder, hence one item more.
    ASSERT_EQ(texts.size(), empty.size() + 1);
    auto endsWith = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    // Newest first, numbered, enabled; an '&' in a name is doubled so that it shows.
    EXPECT_EQ(texts[5].rfind("&1 ", 0), 0u) << texts[5];
    EXPECT_TRUE(endsWith(texts[5], "/b&&c.tst")) << texts[5];
    EXPECT_EQ(texts[6].rfind("&2 ", 0), 0u) << texts[6];
    EXPECT_TRUE(endsWith(texts[6], "/a.tst")) << texts[6];
    EXPECT_EQ(texts.back(), "E&xit");
}

TEST_F(CRecentFileListTest, DisplayNamesAreShortenedPathsWithControlCharactersEscaped) {
    struct DisplayCase {
        const char* name;
        std::string path;
        const char* currentDirectory;
        std::string shown; // at most 30 characters
    };
    const std::string e = "\xC3\xA9"; // U+00E9, two bytes, one character
    auto repeat = [](const std::string& text, int count) {
        std::string result;
        for (int i = 0; i < count; ++i) {
            result += text;
        }
        return result;
    };
    // With a limit of 30, a name that is too long keeps 14 characters in front and 13 at the end
    // around the "...": 14 + 3 + 9 + 4 for ".tst". An escape is never split: "\x01" shows as four
    // characters, so three of them (12) fit in front, and two plus ".tst" (12) at the end, giving
    // 27. Twenty two-byte characters in "/tmp/" make 29 characters and stay whole, although they
    // are 49 bytes.
    const DisplayCase cases[] = {
        {"in the current folder", "/tmp/short.tst", "/tmp", "short.tst"},
        {"short enough", "/tmp/short.tst", "/elsewhere", "/tmp/short.tst"},
        {"middle folders left out", "/home/someone/projects/felvaro/documents/letter.tst", "/elsewhere",
         "/home/.../documents/letter.tst"},
        {"name too long even alone", "/home/" + std::string(40, 'a') + ".tst", "/elsewhere",
         std::string(14, 'a') + "..." + std::string(9, 'a') + ".tst"},
        {"characters, not bytes, are counted", "/tmp/" + repeat(e, 20) + ".tst", "/elsewhere",
         "/tmp/" + repeat(e, 20) + ".tst"},
        {"a long name is cut between characters", "/tmp/" + repeat(e, 40) + ".tst", "/tmp",
         repeat(e, 14) + "..." + repeat(e, 9) + ".tst"},
        {"control characters", "/tmp/a\nb\tc\x1b.tst", "/elsewhere", "/tmp/a\\nb\\tc\\x1B.tst"},
        {"DEL and C1 controls", "/tmp/x\x7f\xC2\x85.tst", "/elsewhere", "/tmp/x\\x7F\\xC2\\x85.tst"},
        {"bytes that are not UTF-8", "/tmp/caf\xE9.tst", "/elsewhere", "/tmp/caf\\xE9.tst"},
        {"escapes count as what they show", "/tmp/" + std::string(8, '\x01') + ".tst", "/elsewhere",
         repeat("\\x01", 3) + "..." + repeat("\\x01", 2) + ".tst"},
    };
    CTestApp app;
    for (const DisplayCase& each : cases) {
        SCOPED_TRACE(each.name);
        app.WriteProfileString("Recent File List", nullptr, nullptr); // a list merges with the stored one
        CRecentFileList list(0, "Recent File List", "File%d", 4, 30);
        list.Add(each.path.c_str());
        CString name;
        ASSERT_TRUE(list.GetDisplayName(name, 0, each.currentDirectory));
        EXPECT_EQ(name.Str(), each.shown);
        // Only one path was added, so slot 1 is empty and has no display name.
        EXPECT_FALSE(list.GetDisplayName(name, 1, each.currentDirectory));
    }
}

TEST_F(CRecentFileListTest, EntriesTooLongToNameAFileAreDroppedWhenTheListIsRead) {
    const std::string longest = "/" + std::string(PATH_MAX - 2, 'k'); // PATH_MAX with its terminating zero
    // File1 is far over the limit, File3 by a single character, and File4 just fits.
    const std::pair<const char*, std::string> stored[] = {
        {"File1", "/" + std::string(5 << 20, 'x')},
        {"File2", "/tmp/ok.tst"},
        {"File3", longest + "t"},
        {"File4", longest},
    };
    for (const auto& [entry, path] : stored) {
        ASSERT_TRUE(
            WriteSettingsString("Afx Test Company", "AfxTest", "Recent File List", entry, path.c_str()));
    }
    ASSERT_TRUE(StartApp());
    // The dropped entries leave no gaps: File2 and File4 move up to the first two places.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"/tmp/ok.tst", longest}));
    App()->AddToRecentFileList((longest + "t").c_str());
    // Two of the four places are free, so an unchanged count means the path was refused, not that
    // another fell off.
    EXPECT_EQ(Entries().size(), 2u) << "nor is one added";
}

TEST_F(CRecentFileListTest, MenuShowsLongAndOddNamesShortAndVisible) {
    ASSERT_TRUE(StartApp());
    std::filesystem::create_directories(Folder() + "/" + std::string(200, 'd') + "/" + std::string(200, 'e'));
    std::string deep =
        Open(std::string(200, 'd') + "/" + std::string(200, 'e') + "/" + std::string(100, 'n') + ".tst");
    std::string odd = Open("line\nbreak\x1b.tst");
    std::vector<std::string> texts = FileMenuTexts();
    ASSERT_GE(texts.size(), 7u);
    EXPECT_EQ(texts[5].rfind("&1 ", 0), 0u);
    EXPECT_NE(texts[5].find("line\\nbreak\\x1B.tst"), std::string::npos) << texts[5];
    EXPECT_EQ(texts[6].rfind("&2 ", 0), 0u);
    EXPECT_NE(texts[6].find("...nnnn"), std::string::npos) << texts[6];
    for (const std::string& text : {texts[5], texts[6]}) {
        // Three characters for "&1 " and 30 for the name. Counting bytes works here because the
        // shown names are plain ASCII without an '&' to double.
        EXPECT_LE(text.size(), 3u + 30u) << text;
        EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](unsigned char c) {
            return c < 0x20 || c == 0x7f;
        })) << text;
    }
}

TEST_F(CRecentFileListTest, ASettingsFileThatIsAFifoGivesAnEmptyListAndOneReport) {
    std::string folder = SettingsFolder() + "/Afx Test Company";
    std::string settingsFile = folder + "/AfxTest.ini";
    std::filesystem::create_directories(folder);
    std::string why;
    if (!felvaro::test::MakeSpecialFile(settingsFile, felvaro::test::FileKind::Fifo, &why)) {
        GTEST_SKIP() << why;
    }
    BOOL bStarted = FALSE;
    std::string a;
    testing::internal::CaptureStderr();
    // Opening a FIFO can wait forever for its other end, so the work runs under a time limit.
    bool bReturned = felvaro::test::ReturnsWithin(folder, [&] {
        bStarted = StartApp();
        a = Open("a.tst");
        Open("b.tst");
    });
    std::string report = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(bReturned) << "the settings blocked the program";
    EXPECT_TRUE(bStarted);
    EXPECT_EQ(Entries(), (std::vector<std::string>{Folder() + "/b.tst", a}))
        << "the list still works in memory";
    // The list changed twice, yet the exact comparison allows the message only once.
    EXPECT_EQ(report, std::string(program_invocation_short_name) +
                          ": settings are not saved: cannot write '" + settingsFile +
                          "': Not a regular file\n");
    // The FIFO must not have been replaced by a regular file.
    EXPECT_EQ(felvaro::test::SnapshotOf(settingsFile).type, "FIFO");
}

TEST_F(CRecentFileListTest, EntryThatFailsToOpenIsDropped) {
    ASSERT_TRUE(StartApp());
    std::string a = Open("a.tst");
    std::string b = Open("b.tst");
    std::remove(a.c_str());
    // a is the second entry.
    ASSERT_TRUE(ChooseRecentFile(ID_FILE_MRU_FILE2));
    ASSERT_EQ(Host().MessageBoxes().size(), 1u);
    EXPECT_EQ(Host().MessageBoxes()[0].text, "Cannot open '" + a + "': No such file or directory.");
    EXPECT_EQ(Entries(), std::vector<std::string>{b});
    StopApp();
    RestartHost();
    ASSERT_TRUE(StartApp());
    // The removal was stored too, so the entry does not return with the next run.
    EXPECT_EQ(Entries(), std::vector<std::string>{b});
}

TEST_F(CRecentFileListTest, ChoosingAnEntryOpensIt) {
    ASSERT_TRUE(StartApp());
    std::string a = Open("a.tst");
    std::string b = Open("b.tst");
    ASSERT_TRUE(ChooseRecentFile(ID_FILE_MRU_FILE2));
    EXPECT_EQ(Document()->GetPathName(), a.c_str());
    // The chosen file moves from second place to the head.
    EXPECT_EQ(Entries(), (std::vector<std::string>{a, b}));
}

} // namespace
