// The single-document template: start-up creates document, frame and view; every later New or Open
// reuses them and updates the view again; a frame or a new document that fails fails the start-up.
#include "AfxTestApp.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

using CSingleDocTemplateTest = AfxFixture;

TEST_F(CSingleDocTemplateTest, StartUpShowsOneUntitledDocument) {
    // An assertion, not an expectation: the lines below dereference the frame and the document,
    // which a failed start-up would not provide.
    ASSERT_TRUE(StartApp());
    EXPECT_EQ(g_events.nDocumentsAlive, 1);
    EXPECT_EQ(g_events.nFramesAlive, 1);
    EXPECT_EQ(g_events.nViewsAlive, 1);
    EXPECT_EQ(g_events.nInitialUpdates, 1);
    EXPECT_TRUE(Frame()->IsWindowVisible());
    EXPECT_EQ(Document()->GetTitle(), "Untitled");
    EXPECT_EQ(Caption(), "Untitled - AfxTest");
    // How often the view draws during start-up is left open; it must only have drawn at least
    // once.
    EXPECT_GT(g_events.nDraws, 0);
}

TEST_F(CSingleDocTemplateTest, NewAgainKeepsTheObjectsAndUpdatesTheViewAgain) {
    ASSERT_TRUE(StartApp());
    // The pointers are kept from before the command because the counts alone could not tell reuse
    // from replacement: a destroyed and recreated document would also leave one alive.
    CTestFrame* pFrame = Frame();
    CTestView* pView = View();
    CTestDoc* pDocument = Document();
    // Set without SetModifiedFlag(), so New has no unsaved changes to ask about and needs no
    // answer prepared.
    pDocument->m_strText = "old contents";
    ASSERT_TRUE(Host().ChooseMenuCommand(pFrame->m_hWnd, ID_FILE_NEW));
    EXPECT_EQ(Frame(), pFrame);
    EXPECT_EQ(View(), pView);
    EXPECT_EQ(Document(), pDocument);
    // One update from start-up and one from New.
    EXPECT_EQ(g_events.nInitialUpdates, 2);
    EXPECT_EQ(g_events.nDocumentsAlive, 1);
    EXPECT_EQ(pDocument->m_strText, ""); // emptied for the new document
}

TEST_F(CSingleDocTemplateTest, NewOfAModifiedDocumentCanBeCancelled) {
    ASSERT_TRUE(StartApp());
    Document()->m_strText = "unsaved";
    Document()->SetModifiedFlag();
    // The answer has to be ready first, since the box comes up while the menu command is still
    // running.
    Host().AnswerMessageBox(IDCANCEL);
    // True even though the user cancels, so this result does not tell whether a new document was
    // made; the checks below do.
    ASSERT_TRUE(Host().ChooseMenuCommand(Frame()->m_hWnd, ID_FILE_NEW));
    ASSERT_EQ(Host().MessageBoxes().size(), 1u);
    EXPECT_EQ(Host().MessageBoxes()[0].text, "Save changes to Untitled?");
    EXPECT_EQ(Document()->m_strText, "unsaved");
    EXPECT_EQ(g_events.nInitialUpdates, 1);
}

// A start-up that fails half-way: the frame cannot be created, or the new document fails after the frame
// was made.
struct StartUpFailure {
    // Also becomes the last part of the test's name, so it must be unique and hold only letters,
    // digits or underscores.
    const char* name;
    // Pointer to the member that switches the failure on, so that one test body serves every case.
    BOOL TestEvents::*pFailure;
    // Compared as a whole and in order; an empty list means that no box may appear.
    std::vector<std::string> messages; // what the framework tells the user
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const StartUpFailure& failure, std::ostream* out) {
    *out << failure.name;
}

class StartUpFailureTest : public AfxFixture, public ::testing::WithParamInterface<StartUpFailure> {};

TEST_P(StartUpFailureTest, FailsStartUpAndLeavesNothing) {
    // The member access on GetParam() binds tighter than .*, so this sets the chosen flag in
    // g_events. It must happen before StartApp(), where the failure is to occur.
    g_events.*GetParam().pFailure = TRUE;
    EXPECT_FALSE(StartApp());
    EXPECT_EQ(App()->m_pMainWnd, nullptr);
    EXPECT_EQ(g_events.nDocumentsAlive, 0);
    EXPECT_EQ(g_events.nFramesAlive, 0);
    EXPECT_EQ(g_events.nViewsAlive, 0);
    std::vector<std::string> messages;
    for (const auto& box : Host().MessageBoxes()) {
        messages.push_back(box.text);
    }
    EXPECT_EQ(messages, GetParam().messages);
}

// The last argument names each case, giving for example
// Documents/StartUpFailureTest.FailsStartUpAndLeavesNothing/FrameCreation.
INSTANTIATE_TEST_SUITE_P(Documents, StartUpFailureTest,
                         ::testing::Values(StartUpFailure{"FrameCreation",
                                                          &TestEvents::bFailFrameCreate,
                                                          {"Failed to create the document window: "
                                                           "CTestFrame::OnCreate failed."}},
                                           StartUpFailure{"NewDocument", &TestEvents::bFailNewDocument, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A resource the program's frame needs is missing: start-up fails, and the one message says which step
// failed and on which resource, in the box and (when the diagnostics are echoed) on the standard error.
TEST_F(CSingleDocTemplateTest, StartUpFailureNamesTheMissingResource) {
    struct MissingCase {
        const char* name;
        TestResourceLeftOut leftOut;
        const char* message;
    };
    const MissingCase cases[] = {
        {"menu", TestResourceLeftOut::Menu,
         "Failed to create the document window: menu resource 200 not found."},
        {"toolbar", TestResourceLeftOut::Toolbar,
         "Failed to create the document window: toolbar resource 200 not found."},
        {"toolbar bitmap", TestResourceLeftOut::ToolbarBitmap,
         "Failed to create the document window: bitmap resource 200 not found or not readable."},
        {"status-bar string", TestResourceLeftOut::IndicatorString,
         "Failed to create the document window: string resource 59138 of status-bar pane 2 not found."},
    };
    // The final 1 replaces a value inherited from the environment, so the outcome does not depend
    // on how the tests were launched.
    setenv("FELVARO_TRACE", "1", 1);
    for (const MissingCase& missing : cases) {
        SCOPED_TRACE(missing.name);
        RegisterTestResources(missing.leftOut);
        // Boxes of earlier cases may still be listed, so only those from this index on belong to
        // the present case.
        const std::size_t boxesBefore = Host().MessageBoxes().size();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(StartApp());
        std::string errors = testing::internal::GetCapturedStderr();
        std::vector<std::string> messages;
        for (std::size_t i = boxesBefore; i < Host().MessageBoxes().size(); ++i) {
            messages.push_back(Host().MessageBoxes()[i].text);
        }
        EXPECT_EQ(messages, std::vector<std::string>{missing.message});
        // The prefix is the running executable's own short name, so renaming the test binary
        // breaks nothing. Comparing the whole text also rules out a second line.
        EXPECT_EQ(errors, std::string(program_invocation_short_name) + ": " + missing.message + "\n");
        EXPECT_EQ(g_events.nFramesAlive, 0);
        // Ends this case's application so that the next pass can start another within the same
        // test.
        StopApp();
    }
    // The environment belongs to the whole process and would otherwise carry over into later
    // tests.
    unsetenv("FELVARO_TRACE");
}

TEST_F(CSingleDocTemplateTest, ChangesKeptThroughAnOpenThatFailsAreAskedForAgain) {
    ASSERT_TRUE(StartApp());
    Document()->m_strText = "unsaved";
    Document()->SetModifiedFlag();
    Host().AnswerMessageBox(IDNO); // do not save them before opening
    EXPECT_EQ(App()->OpenDocumentFile((Folder() + "/missing.tst").c_str()), nullptr);
    EXPECT_EQ(Document()->m_strText, "unsaved");
    // They are still unsaved: closing must ask again, and may be cancelled.
    Host().AnswerMessageBox(IDCANCEL);
    // SendMessage returns only after the close has been handled, so the boxes can be checked at
    // once.
    Frame()->SendMessage(WM_CLOSE);
    // The first box was the question answered with IDNO before the open; the one raised by closing
    // must be the third and last.
    ASSERT_EQ(Host().MessageBoxes().size(), 3u);
    EXPECT_EQ(Host().MessageBoxes()[2].text, "Save changes to Untitled?");
    EXPECT_EQ(g_events.nFramesAlive, 1);
}

TEST_F(CSingleDocTemplateTest, EntryPointReturnsFailureWhenStartUpFails) {
    g_events.bFailFrameCreate = TRUE;
    // AfxWinMain is not handed the application, so the object must exist before the call.
    CTestApp app;
    // A writable array, because argv takes char* and a string literal does not convert to that.
    char name[] = "afxtest";
    char* argv[] = {name};
    EXPECT_EQ(AfxWinMain(1, argv), 1);
    EXPECT_EQ(g_events.nFramesAlive, 0);
}

TEST_F(CSingleDocTemplateTest, ClosingTheMainWindowEndsTheProgram) {
    ASSERT_TRUE(StartApp());
    // Posted, not sent: the message waits in the queue until Run() fetches it, so the close goes
    // through the program's own message loop.
    Frame()->PostMessage(WM_CLOSE);
    EXPECT_EQ(App()->Run(), 0);
    EXPECT_EQ(App()->m_pMainWnd, nullptr);
    EXPECT_EQ(g_events.nDocumentsAlive, 0);
    EXPECT_EQ(g_events.nFramesAlive, 0);
    EXPECT_EQ(g_events.nViewsAlive, 0);
}

TEST_F(CSingleDocTemplateTest, ExitCommandClosesLikeTheCloseBox) {
    ASSERT_TRUE(StartApp());
    ASSERT_TRUE(Host().ChooseMenuCommand(Frame()->m_hWnd, ID_APP_EXIT));
    // Run() is not called here, so the quit is looked for in the host instead of in an exit code.
    EXPECT_TRUE(Host().QuitReceived());
    EXPECT_EQ(g_events.nFramesAlive, 0);
}

TEST_F(CSingleDocTemplateTest, CloseOfAModifiedDocumentAsksAndCanBeCancelled) {
    ASSERT_TRUE(StartApp());
    Document()->SetModifiedFlag();
    Host().AnswerMessageBox(IDCANCEL);
    Frame()->SendMessage(WM_CLOSE);
    EXPECT_NE(App()->m_pMainWnd, nullptr);
    EXPECT_EQ(g_events.nFramesAlive, 1);
    // The cancelled close left the document modified, so the second close asks again; this time
    // the changes are dropped and everything goes.
    Host().AnswerMessageBox(IDNO);
    Frame()->SendMessage(WM_CLOSE);
    EXPECT_EQ(App()->m_pMainWnd, nullptr);
    EXPECT_EQ(g_events.nDocumentsAlive, 0);
}

} // namespace
