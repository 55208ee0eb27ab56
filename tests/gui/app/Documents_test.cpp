// New, Open, Save and Save As on the program's one document, the recent-file list kept across runs, and
// files that cannot be opened.
#include "gui/app/FelvaroAppFixture.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class DocumentsTest : public FelvaroAppFixture {
protected:
    std::string MakeFile(const std::string& name, const std::string& contents = "some bytes\n") {
        std::string path = SettingsFolder() + "/" + name;
        // The temporary stream is destroyed at the end of this statement, so the contents are
        // written and the file is closed before the path is handed out.
        std::ofstream(path) << contents;
        return path;
    }

    // File > Open... with Ctrl+O, the path chosen in the file dialog.
    bool OpenWithDialog(const std::string& path) {
        return WithModal<QFileDialog>([this] { PressKeys("ctrl+o"); },
                                      [&](QFileDialog* dialog) { ChooseFile(dialog, path); });
    }

    // The recent files as the File menu lists them: "&1 <path>", where a long path is shortened in the
    // middle but keeps its file name.
    QStringList RecentFileItems() {
        QStringList items;
        QMenu* file = OpenMenuByMouse("&File");
        // With no menu the list comes back empty, which ListsInOrder rejects when names are
        // expected.
        if (file == nullptr) {
            return items;
        }
        for (QAction* action : file->actions()) {
            // Takes "&1 /tmp/a.fvr" but not "&Open...", whose second character is no digit. The
            // length test comes before the index, so a lone "&" is not read past its end.
            if (action->text().startsWith('&') && action->text().size() > 2 && action->text()[1].isDigit()) {
                items << action->text();
            }
        }
        // The texts are copied by now. The menu has to close before the caller goes on, or the
        // next keys would go to the popup.
        CloseMenus();
        return items;
    }

    static bool ListsInOrder(const QStringList& items, const std::vector<std::string>& names) {
        // Equal lengths catch a surplus entry and keep the indexing below in range.
        if (items.size() != static_cast<qsizetype>(names.size())) {
            return false;
        }
        for (size_t index = 0; index < names.size(); ++index) {
            QString number = QString("&%1 ").arg(index + 1);
            QString item = items[static_cast<qsizetype>(index)];
            // For index 0 and "e.fvr" the item has to start with "&1 " and end with "/e.fvr". The
            // slash makes the whole file name count, so "/some.fvr" does not pass for "e.fvr", and
            // the middle is left open because it may be shortened.
            if (!item.startsWith(number) || !item.endsWith("/" + QString::fromStdString(names[index]))) {
                return false;
            }
        }
        return true;
    }

    // The text of the message box the start runs into, answered with a click on OK. The pointer over
    // the box is the arrow: the program waits for the user, it is not busy. The box shows the program's
    // icon (32 by 32 among its sizes), not the toolkit's generic one.
    std::string MessageOf(const std::function<void()>& start) {
        std::string text;
        Qt::CursorShape cursor = Qt::BlankCursor;
        QList<QSize> iconSizes;
        WithModal<QMessageBox>(start, [&](QMessageBox* box) {
            text = box->text().toStdString();
            const QCursor* shown = QGuiApplication::overrideCursor();
            cursor = shown != nullptr ? shown->shape() : box->cursor().shape();
            iconSizes = box->windowIcon().availableSizes();
            ClickAt(CenterOf(box->button(QMessageBox::Ok)));
        });
        EXPECT_EQ(cursor, Qt::ArrowCursor) << "over the box: " << text;
        EXPECT_TRUE(iconSizes.contains(QSize(32, 32)))
            << "the box's icon has " << iconSizes.size() << " sizes";
        return text;
    }
};

TEST_F(DocumentsTest, NewAndOpenKeepTheDocumentFrameAndViewAndUpdateTheViewAgain) {
    // Taken before New and Open, so that the comparisons at the end are with the objects the
    // program started with.
    CDocument* document = Document();
    CFrameWnd* frame = Frame();
    CView* view = View();
    PressKeys("ctrl+n");
    ASSERT_TRUE(WaitUntil([this] { return InitialUpdates() == 1; }));
    EXPECT_EQ(Caption(), "Untitled - Felvaro");

    ASSERT_TRUE(OpenWithDialog(MakeFile("scene.fvr")));
    EXPECT_TRUE(WaitUntil([this] { return InitialUpdates() == 2; }));
    EXPECT_EQ(Caption(), "scene.fvr - Felvaro");
    EXPECT_EQ(Document(), document);
    EXPECT_EQ(Frame(), frame);
    EXPECT_EQ(View(), view);
    EXPECT_FALSE(Document()->IsModified());
}

TEST_F(DocumentsTest, SaveAndSaveAsWriteFilesThatHoldNothingOfTheProgram) {
    std::string first = SettingsFolder() + "/first.fvr";
    // Save on an untitled document asks for a name, as Save As does.
    ASSERT_TRUE(WithModal<QFileDialog>([this] { PressKeys("ctrl+s"); },
                                       [&](QFileDialog* dialog) { ChooseFile(dialog, first); }));
    // The caption is waited for first, because file_size throws when the file does not exist.
    ASSERT_TRUE(WaitUntil([&] { return Caption() == "first.fvr - Felvaro"; })) << Caption();
    EXPECT_EQ(std::filesystem::file_size(first), 0u);

    std::string second = SettingsFolder() + "/second.fvr";
    ASSERT_TRUE(WithModal<QFileDialog>([this] { ChooseMenuItem("&File", "Save As"); },
                                       [&](QFileDialog* dialog) { ChooseFile(dialog, second); }));
    ASSERT_TRUE(WaitUntil([&] { return Caption() == "second.fvr - Felvaro"; })) << Caption();
    EXPECT_EQ(std::filesystem::file_size(second), 0u);
}

TEST_F(DocumentsTest, OpenedFilesHeadTheRecentFileListOfFourKeptForTheNextRun) {
    // One file more than the list holds: the fifth opening has to push a.fvr out.
    for (const char* name : {"a.fvr", "b.fvr", "c.fvr", "d.fvr", "e.fvr"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(OpenWithDialog(MakeFile(name)));
        // Each file has to be open before the next Ctrl+O, so that the order of the list is the
        // order of this loop.
        ASSERT_TRUE(WaitUntil([&] { return Caption() == std::string(name) + " - Felvaro"; })) << Caption();
    }
    // Newest first, numbered from 1, at most four.
    const std::vector<std::string> expected = {"e.fvr", "d.fvr", "c.fvr", "b.fvr"};
    QStringList items = RecentFileItems();
    EXPECT_TRUE(ListsInOrder(items, expected)) << items.join(" | ").toStdString();

    // Started without a file argument, the new run opens nothing that could add to the list, so
    // its entries come from what the last run stored.
    ASSERT_TRUE(RestartProgram({}));
    items = RecentFileItems();
    EXPECT_TRUE(ListsInOrder(items, expected)) << items.join(" | ").toStdString();

    // The program wrote one settings file of its own and nothing else (the file dialogs neither).
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SettingsFolder())) {
        // The .fvr files are the test's own and are left out; directories do not count either.
        if (entry.is_regular_file() && entry.path().extension() != ".fvr") {
            written.push_back(entry.path().string());
        }
    }
    EXPECT_EQ(written.size(), 1u) << ::testing::PrintToString(written);
}

// File > Open starts in the folder a file was last chosen from, for the rest of the session and in the
// next run too; Save As of an untitled document as well.
TEST_F(DocumentsTest, FilePromptsStartInTheFolderLastChosen) {
    std::filesystem::create_directory(SettingsFolder() + "/elsewhere");
    ASSERT_TRUE(OpenWithDialog(MakeFile("elsewhere/scene.fvr")));
    ASSERT_TRUE(WaitUntil([&] { return Caption() == "scene.fvr - Felvaro"; })) << Caption();
    const QString expected = QString::fromStdString(SettingsFolder() + "/elsewhere");
    // The folder the open prompt shows, then cancelled.
    auto openPromptFolder = [this] {
        QString folder;
        WithModal<QFileDialog>([this] { PressKeys("ctrl+o"); },
                               [&](QFileDialog* dialog) {
                                   folder = dialog->directory().absolutePath();
                                   dialog->reject();
                               });
        return folder;
    };
    EXPECT_EQ(openPromptFolder().toStdString(), expected.toStdString());
    PressKeys("ctrl+n");
    QString saveFolder;
    WithModal<QFileDialog>([this] { ChooseMenuItem("&File", "Save As"); },
                           [&](QFileDialog* dialog) {
                               saveFolder = dialog->directory().absolutePath();
                               dialog->reject();
                           });
    EXPECT_EQ(saveFolder.toStdString(), expected.toStdString());

    ASSERT_TRUE(RestartProgram({}));
    EXPECT_EQ(openPromptFolder().toStdString(), expected.toStdString()) << "not kept for the next run";
}

TEST_F(DocumentsTest, FileThatCannotBeOpenedAtStartIsReportedAndEndsTheProgram) {
    std::string directory = SettingsFolder() + "/folder.fvr";
    // The name has the document extension, so the path differs from a document's only in being a
    // directory.
    std::filesystem::create_directory(directory);
    std::string unreadable = MakeFile("locked.fvr");
    chmod(unreadable.c_str(), 0);
    struct Case {
        const char* name;
        std::string path;
        const char* reason;
    };
    std::vector<Case> cases = {{"missing", SettingsFolder() + "/missing.fvr", "No such file or directory"},
                               {"directory", directory, "Is a directory"}};
    if (access(unreadable.c_str(), R_OK) != 0) {
        cases.push_back({"unreadable", unreadable, "Permission denied"});
    } // else: as root, permissions do not stop reading
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Starts as true, so the false expected below has to come from RestartProgram.
        bool started = true;
        // The box comes up inside RestartProgram, so the start's result is set after the box has
        // been answered.
        std::string message = MessageOf([&] { started = RestartProgram({each.path}); });
        EXPECT_FALSE(started);
        EXPECT_EQ(message, "Cannot open '" + each.path + "': " + each.reason + ".");
        // Either outcome will do: no main window object, or one whose handle no longer names a
        // window. The null test comes first because the second part reads through the pointer.
        EXPECT_TRUE(App()->m_pMainWnd == nullptr || !IsWindow(App()->m_pMainWnd->m_hWnd))
            << "a window was left";
    }
}

TEST_F(DocumentsTest, RecentFileThatIsGoneIsReportedAndNothingChanges) {
    std::string kept = MakeFile("kept.fvr");
    std::string gone = MakeFile("gone.fvr");
    // Opened before kept.fvr, so it stands second in the list, as "&2 ", and is not the current
    // document.
    ASSERT_TRUE(OpenWithDialog(gone));
    ASSERT_TRUE(OpenWithDialog(kept));
    ASSERT_TRUE(WaitUntil([&] { return Caption() == "kept.fvr - Felvaro"; }));
    // Removed after both openings, so the list still has an entry for a file that no longer
    // exists.
    std::filesystem::remove(gone);
    // Taken after both files were opened, so one more update would mean that the failed opening
    // touched the view.
    int updates = InitialUpdates();

    // The second recent file.
    std::string message = MessageOf([&] { ChooseMenuItem("&File", "2 "); });
    EXPECT_EQ(message, "Cannot open '" + gone + "': No such file or directory.");
    EXPECT_EQ(Caption(), "kept.fvr - Felvaro");
    EXPECT_EQ(InitialUpdates(), updates);
}

} // namespace
