// The recent-file list: newest first, no duplicates, at most four, kept across runs, shown in the File
// menu, and a file that can no longer be opened dropped from it.
#include "AfxTestApp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

class CRecentFileListTest : public AfxFixture {
protected:
    std::vector<std::string> Entries() const {
        std::vector<std::string> entries;
        const CRecentFileList* pList = App()->GetRecentFileList();
        for (int i = 0; i < pList->GetCount(); ++i) {
            entries.emplace_back(static_cast<LPCTSTR>((*pList)[i]));
        }
        return entries;
    }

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
        for (int i = 0; i < GetMenuItemCount(hFileMenu); ++i) {
            if (GetMenuItemID(hFileMenu, i) == nID) {
                BOOL bChosen = Host().ChooseMenuItem(Frame()->m_hWnd, hFileMenu, i);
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
    EXPECT_EQ(Entries(), (std::vector<std::string>{a, c, b}));
    std::string d = Open("d.tst");
    std::string e = Open("e.tst");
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

TEST_F(CRecentFileListTest, MenuShowsTheFilesInPlaceOfThePlaceholder) {
    ASSERT_TRUE(StartApp());
    std::vector<std::string> empty = FileMenuTexts();
    ASSERT_GE(empty.size(), 6u);
    EXPECT_EQ(empty[5], "Recent File (grayed)");
    std::string a = Open("a.tst");
    std::string b = Open("b&c.tst");
    std::vector<std::string> texts = FileMenuTexts();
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

TEST_F(CRecentFileListTest, DisplayNamesAreShortenedPaths) {
    CRecentFileList list(0, "Recent File List", "File%d", 4, 30);
    CTestApp app;
    list.Add("/home/someone/projects/felvaro/documents/letter.tst");
    list.Add("/tmp/short.tst");
    CString name;
    ASSERT_TRUE(list.GetDisplayName(name, 0, "/tmp"));
    EXPECT_EQ(name, "short.tst");
    ASSERT_TRUE(list.GetDisplayName(name, 0, "/elsewhere"));
    EXPECT_EQ(name, "/tmp/short.tst");
    ASSERT_TRUE(list.GetDisplayName(name, 1, "/elsewhere"));
    EXPECT_EQ(name, "/home/.../documents/letter.tst");
    EXPECT_LE(name.GetLength(), 30);
    EXPECT_FALSE(list.GetDisplayName(name, 2, "/tmp"));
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
    EXPECT_EQ(Entries(), std::vector<std::string>{b});
}

TEST_F(CRecentFileListTest, ChoosingAnEntryOpensIt) {
    ASSERT_TRUE(StartApp());
    std::string a = Open("a.tst");
    std::string b = Open("b.tst");
    ASSERT_TRUE(ChooseRecentFile(ID_FILE_MRU_FILE2));
    EXPECT_EQ(Document()->GetPathName(), a.c_str());
    EXPECT_EQ(Entries(), (std::vector<std::string>{a, b}));
}

} // namespace
