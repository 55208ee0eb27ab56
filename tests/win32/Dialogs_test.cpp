// Modal dialogs from templates, message boxes and file prompts, answered through the headless host.
#include "support/HeadlessFixture.h"

#include <gmock/gmock.h>

#include <cstring>

using felvaro::test::HeadlessFixture;
using felvaro::test::TestWindow;
using ::testing::ElementsAre;

namespace {

// Answers modal calls from a script: a dialog built from an in-memory template, message boxes and
// file prompts. An answer is queued on the host first, because the modal call returns only once
// the dialog has ended. RunAbout passes the address of m_log as the creation parameter,
// AboutProcedure keeps that pointer in the dialog and logs command ids through it, and the tests
// compare the log with the value the modal call returned. Tests that provoke a host failure on
// purpose check it and then clear it.
const DLGITEMTEMPLATE s_aboutItems[] = {
    {WS_CHILD | WS_VISIBLE | SS_ICON, 0, 11, 17, 20, 20, 0xFFFF, "Static", MAKEINTRESOURCE(128)},
    {WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX, 0, 40, 10, 119, 8, 0xFFFF, "Static",
     "Felvaro 1.0"},
    {WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 178, 7, 50, 14, IDOK,
     MAKEINTRESOURCE(0x0080), "OK"},
};

// The 3 has to agree with the number of entries in s_aboutItems. Positions and sizes are in dialog
// units, not pixels.
const DLGTEMPLATE s_about = {DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
                             0,
                             3,
                             0,
                             0,
                             235,
                             55,
                             "About Felvaro",
                             8,
                             "MS Sans Serif",
                             s_aboutItems};

// Owned by the fixture, so it outlives the dialog that writes to it through a raw pointer.
struct DialogLog {
    LPARAM initParam = 0;
    std::vector<int> commands;
};

// Returning FALSE leaves a message to the dialog manager, whose default handling turns Enter,
// Escape and the close box into IDOK or IDCANCEL commands that come back here.
INT_PTR CALLBACK AboutProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Only WM_INITDIALOG carries the creation parameter, so the pointer is stored for the
        // WM_COMMAND branch to pick up.
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        reinterpret_cast<DialogLog*>(lParam)->initParam = lParam;
        return TRUE;
    }
    if (message == WM_COMMAND) {
        auto log = reinterpret_cast<DialogLog*>(GetWindowLongPtr(dialog, DWLP_USER));
        // The low word is the control id. It is logged before EndDialog, so the command that ends
        // the dialog is in the log too.
        log->commands.push_back(LOWORD(wParam));
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            // The command id becomes the return value of DialogBoxIndirectParam, so one expected
            // number serves for both the result and the log.
            EndDialog(dialog, LOWORD(wParam));
        }
        return TRUE;
    }
    return FALSE;
}

class DialogsTest : public HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        m_hOwner = m_owner.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 640, 480);
        Host().Pump();
    }
    // Blocks until the dialog ends. With no answer queued it returns -1 and the host records a
    // failure.
    INT_PTR RunAbout() {
        return DialogBoxIndirectParam(nullptr, &s_about, m_hOwner, AboutProcedure,
                                      reinterpret_cast<LPARAM>(&m_log));
    }
    TestWindow m_owner;
    HWND m_hOwner = nullptr;
    DialogLog m_log;
};

TEST_F(DialogsTest, OkEnterEscapeAndTheCloseBoxEndTheDialog) {
    struct Case {
        const char* name;
        std::function<void(HeadlessHost&)> answer;
        INT_PTR result;
    };
    const Case cases[] = {
        {"OK button", [](HeadlessHost& host) { host.AnswerDialog(IDOK); }, IDOK},
        {"Enter", [](HeadlessHost& host) { host.AnswerDialogWithKey(VK_RETURN); }, IDOK},
        {"Escape", [](HeadlessHost& host) { host.AnswerDialogWithKey(VK_ESCAPE); }, IDCANCEL},
        {"close box", [](HeadlessHost& host) { host.AnswerDialogWithClose(); }, IDCANCEL},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Without a fresh log the second case would find two commands, and ElementsAre accepts
        // exactly one.
        m_log = DialogLog{};
        each.answer(Host());
        EXPECT_EQ(RunAbout(), each.result);
        EXPECT_THAT(m_log.commands, ElementsAre(static_cast<int>(each.result)));
        EXPECT_EQ(m_log.initParam, reinterpret_cast<LPARAM>(&m_log));
        EXPECT_TRUE(IsWindowEnabled(m_hOwner));
    }
    EXPECT_THAT(Host().DialogsShown(),
                ElementsAre("About Felvaro", "About Felvaro", "About Felvaro", "About Felvaro"));
}

TEST_F(DialogsTest, TheOwnerIsDisabledWhileItsOtherMessagesStillFlow) {
    // The period equals the single Advance(100) below, which gives exactly one tick.
    SetTimer(m_hOwner, 1, 100, nullptr);
    bool ownerEnabled = true;
    RECT okRect{};
    // This first answer only inspects the dialog and leaves it open; the IDOK queued after it ends
    // the dialog.
    Host().AnswerDialogWith([&](HWND dialog) {
        ownerEnabled = IsWindowEnabled(m_hOwner) != FALSE;
        GetWindowRect(GetDlgItem(dialog, IDOK), &okRect);
        RECT dialogRect{};
        GetWindowRect(dialog, &dialogRect);
        // Makes the button's position relative to the dialog's corner, so the expected numbers do
        // not depend on where the dialog opened.
        OffsetRect(&okRect, -dialogRect.left, -dialogRect.top);
        Host().Advance(100);
    });
    Host().AnswerDialog(IDOK);
    EXPECT_EQ(RunAbout(), IDOK);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_EQ(m_owner.Count(WM_TIMER), 1) << "the modal loop dispatched the owner's tick";
    // Dialog units with the headless font (6 by 13 base units): x * 6 / 4, y * 13 / 8.
    EXPECT_EQ(okRect.left, 178 * 6 / 4);
    // Integer division drops the fraction: 7 * 13 / 8 is 91 / 8, so 11, and the height 14 * 13 / 8
    // is 182 / 8, so 22.
    EXPECT_EQ(okRect.top, 7 * 13 / 8);
    EXPECT_EQ(okRect.right - okRect.left, 50 * 6 / 4);
    EXPECT_EQ(okRect.bottom - okRect.top, 14 * 13 / 8);
}

TEST_F(DialogsTest, AnUnansweredDialogIsRecordedAndEndsInsteadOfHanging) {
    EXPECT_EQ(RunAbout(), -1);
    ASSERT_EQ(Host().Failures().size(), 1u);
    EXPECT_THAT(Host().Failures()[0], ::testing::HasSubstr("About Felvaro"));
    Host().ClearFailures();
    EXPECT_TRUE(IsWindowEnabled(m_hOwner));
    Host().Pump();
    EXPECT_TRUE(Host().QuitReceived()) << "the outer loop is told to end too";
}

TEST_F(DialogsTest, MessageBoxesAreRecordedWithTheirOwnerDisabled) {
    // MB_OK offers a single outcome, so no answer has to be queued for it.
    EXPECT_EQ(MessageBox(m_hOwner, "Cannot open '/x': No such file", "Felvaro", MB_OK | MB_ICONEXCLAMATION),
              IDOK);
    Host().AnswerMessageBox(IDNO);
    EXPECT_EQ(MessageBox(m_hOwner, "Save changes?", "Felvaro", MB_YESNOCANCEL), IDNO);
    ASSERT_EQ(Host().MessageBoxes().size(), 2u);
    const auto& first = Host().MessageBoxes()[0];
    EXPECT_EQ(first.text, "Cannot open '/x': No such file");
    EXPECT_EQ(first.type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_TRUE(first.ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(m_hOwner));

    EXPECT_EQ(MessageBox(m_hOwner, "Really?", "Felvaro", MB_YESNO), 0) << "a choice nobody made";
    EXPECT_EQ(Host().Failures().size(), 1u);
    Host().ClearFailures();
}

TEST_F(DialogsTest, FilePromptsFillTheRequestOrReportWhyNot) {
    char file[64] = "";
    char title[16] = "";
    OPENFILENAME request{};
    request.lStructSize = sizeof(request);
    request.hwndOwner = m_hOwner;
    request.lpstrFile = file;
    request.nMaxFile = sizeof(file);
    request.lpstrFileTitle = title;
    request.nMaxFileTitle = sizeof(title);
    request.lpstrDefExt = "fel";

    Host().AnswerFilePrompt("/home/user/scene");
    ASSERT_TRUE(GetSaveFileName(&request));
    EXPECT_STREQ(file, "/home/user/scene.fel");
    EXPECT_STREQ(title, "scene.fel");
    // "/home/user/" has 11 characters, so the name starts at 11; "scene." adds 6, so the extension
    // starts at 17.
    EXPECT_EQ(request.nFileOffset, 11);
    EXPECT_EQ(request.nFileExtension, 17);

    Host().CancelFilePrompt();
    EXPECT_FALSE(GetOpenFileName(&request));
    // A zero error code is what tells a cancelled prompt from a failed one.
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    // The path has 101 characters and the buffer only 64.
    Host().AnswerFilePrompt("/" + std::string(100, 'a'));
    EXPECT_FALSE(GetOpenFileName(&request));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));

    request.lStructSize = 1;
    EXPECT_FALSE(GetOpenFileName(&request));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
    // Three prompts for four calls: the request with the wrong structure size was refused before a
    // prompt was recorded.
    ASSERT_EQ(Host().FilePrompts().size(), 3u);
    EXPECT_EQ(Host().FilePrompts()[0].kind, FilePromptKind::Save);
}

} // namespace
