// Modal dialogs: OK, Enter, Cancel, Escape and the close box end them with their results; data moves
// into the controls at the start and back only on OK; the main window takes no input meanwhile.
#include "AfxTestApp.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class CTestDialog : public CDialog {
public:
    CTestDialog() : CDialog(IDD_TEST) {}

    CString m_strText = "from the member";
    int m_nExchangesIn = 0;
    int m_nExchangesOut = 0;

protected:
    // Runs once for each direction: m_bSaveAndValidate is TRUE when data goes from the controls to
    // the members and FALSE when it fills the controls. DDX_Text follows the same flag, and the
    // counters show which transfers took place.
    void DoDataExchange(CDataExchange* pDX) override {
        ++(pDX->m_bSaveAndValidate ? m_nExchangesOut : m_nExchangesIn);
        DDX_Text(pDX, IDC_TEST_TEXT, m_strText);
    }
};

struct EndCase {
    const char* name;
    // Tells the host how to end the dialog. It has to be called before DoModal, which does not
    // return until the dialog has ended.
    std::function<void(HeadlessHost&)> answer;
    INT_PTR expected;
};

class CDialogTest : public AfxFixture, public ::testing::WithParamInterface<EndCase> {};

TEST_P(CDialogTest, EndsWithItsResult) {
    ASSERT_TRUE(StartApp());
    CTestDialog dialog;
    BOOL bMainWindowEnabled = TRUE;
    std::string shownText;
    // Runs while the dialog is up, the one time when the disabled main window and the filled
    // control can be seen. The text is read before it is replaced, so shownText holds what the
    // first exchange put there.
    Host().AnswerDialogWith([&](HWND hDialog) {
        bMainWindowEnabled = IsWindowEnabled(Frame()->m_hWnd);
        char text[64] = {};
        GetDlgItemText(hDialog, IDC_TEST_TEXT, text, sizeof text);
        shownText = text;
        SetDlgItemText(hDialog, IDC_TEST_TEXT, "typed by the user");
    });
    GetParam().answer(Host());
    EXPECT_EQ(dialog.DoModal(), GetParam().expected);
    EXPECT_FALSE(bMainWindowEnabled);
    // The owner has to be enabled again whichever way the dialog ended, or the program would take
    // no more input.
    EXPECT_TRUE(IsWindowEnabled(Frame()->m_hWnd));
    EXPECT_EQ(shownText, "from the member");
    EXPECT_EQ(dialog.m_nExchangesIn, 1);
    BOOL bOk = GetParam().expected == IDOK;
    // Cancel, Escape and the close box skip the second exchange, so the typed text is dropped and
    // the member keeps its value.
    EXPECT_EQ(dialog.m_nExchangesOut, bOk ? 1 : 0);
    EXPECT_EQ(dialog.m_strText, bOk ? "typed by the user" : "from the member");
    // The C++ object outlives its window and must have let go of the handle.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    ASSERT_EQ(Host().DialogsShown().size(), 1u);
    EXPECT_EQ(Host().DialogsShown()[0], "Test Dialog");
}

INSTANTIATE_TEST_SUITE_P(
    Endings, CDialogTest,
    ::testing::Values(
        EndCase{"OkButton", [](HeadlessHost& host) { host.AnswerDialog(IDOK); }, IDOK},
        EndCase{"EnterKey", [](HeadlessHost& host) { host.AnswerDialogWithKey(VK_RETURN); }, IDOK},
        EndCase{"CancelButton", [](HeadlessHost& host) { host.AnswerDialog(IDCANCEL); }, IDCANCEL},
        EndCase{"EscapeKey", [](HeadlessHost& host) { host.AnswerDialogWithKey(VK_ESCAPE); }, IDCANCEL},
        EndCase{"CloseBox", [](HeadlessHost& host) { host.AnswerDialogWithClose(); }, IDCANCEL}),
    [](const auto& info) { return std::string(info.param.name); });

using CDialogTemplateTest = AfxFixture;

TEST_F(CDialogTemplateTest, DialogWithoutTemplateCannotBeShown) {
    CTestApp app;
    // No template is registered under 999, so no window can be made and DoModal reports -1, which
    // differs from both IDOK and IDCANCEL.
    CDialog dialog(999u);
    EXPECT_EQ(dialog.DoModal(), -1);
}

} // namespace

namespace {

using CDialogPlacementTest = AfxFixture;

// A dialog whose OnInitDialog leaves it where its template put it opens centred over its owner.
TEST_F(CDialogPlacementTest, OpensCentredOverItsOwner) {
    ASSERT_TRUE(StartApp());
    RECT owner{};
    ASSERT_TRUE(GetWindowRect(Frame()->m_hWnd, &owner));
    RECT placed{};
    // The position is taken while the dialog is open, because its window no longer exists once
    // DoModal returns.
    Host().AnswerDialogWith([&](HWND hDialog) { GetWindowRect(hDialog, &placed); });
    Host().AnswerDialog(IDOK);
    CTestDialog dialog;
    dialog.DoModal();
    const LONG ownerCentreX = (owner.left + owner.right) / 2;
    const LONG ownerCentreY = (owner.top + owner.bottom) / 2;
    // If the callback had not run, placed would still be all zeros; a positive width rules that
    // out.
    EXPECT_GT(placed.right - placed.left, 0);
    // Halving whole numbers drops a half: edges 100 and 201 give 150. The centres may therefore
    // differ by one pixel.
    EXPECT_NEAR((placed.left + placed.right) / 2, ownerCentreX, 1);
    EXPECT_NEAR((placed.top + placed.bottom) / 2, ownerCentreY, 1);
}

} // namespace
