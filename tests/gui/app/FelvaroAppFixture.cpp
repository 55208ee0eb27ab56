#include "gui/app/FelvaroAppFixture.h"

#include "res/Resources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {

// The view's procedure, wrapped so the tests see what reaches it however it comes.
WNDPROC s_viewProcedure = nullptr;
int s_initialUpdates = 0;

LRESULT CALLBACK RecordingViewProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITIALUPDATE) {
        ++s_initialUpdates;
    }
    return CallWindowProc(s_viewProcedure, hWnd, message, wParam, lParam);
}

QWidget* ShownTopLevel(const std::function<bool(QWidget*)>& isWanted) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && isWanted(widget)) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace

void FelvaroAppFixture::SetUp() {
    ProgramFixture::SetUp();
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(StartProgram({}));
}

void FelvaroAppFixture::TearDown() {
    StopProgram();
    ProgramFixture::TearDown();
}

bool FelvaroAppFixture::StartProgram(const std::vector<std::string>& arguments) {
    // What the program's own start-up does before the framework's entry point: the resources.
    EXPECT_TRUE(RegisterFelvaroResources());
    s_initialUpdates = 0;
    m_app = std::make_unique<CFelvaroApp>();
    InitProgram(m_app.get(), "felvaro", arguments);
    if (!m_app->InitApplication() || !m_app->InitInstance()) {
        // As the framework's entry point does when start-up fails.
        if (m_app->m_pMainWnd != nullptr) {
            m_app->m_pMainWnd->DestroyWindow();
        }
        return false;
    }
    RecordFrameCommands();
    s_viewProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(ViewHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingViewProcedure)));
    Activate(FrameWidget());
    // Up once the view shows the scene's dark grey.
    EXPECT_TRUE(WaitUntil([this] {
        return felvaro::test::OnScreen(ViewWidget(), QPoint(2, 2)) == 0x545454u;
    })) << "the view never showed the scene";
    return true;
}

void FelvaroAppFixture::StopProgram() {
    EndProgram();
    m_app.reset();
    // What the ended program left in the queue (its WM_QUIT above all) ends with it, as with its process.
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

bool FelvaroAppFixture::RestartProgram(const std::vector<std::string>& arguments) {
    StopProgram();
    return StartProgram(arguments);
}

std::string FelvaroAppFixture::Caption() const {
    char text[256] = {};
    GetWindowText(FrameHandle(), text, sizeof text);
    return text;
}

void FelvaroAppFixture::CloseMenus() {
    PressKeys("Escape");
    EXPECT_TRUE(WaitUntil([] { return OpenPopup() == nullptr; })) << "a menu stayed open";
    // The menu bar keeps the keyboard after its popup closed; a click into the view takes it back.
    ClickAt(CenterOf(ViewWidget()));
    EXPECT_TRUE(WaitUntil([] { return qobject_cast<QMenuBar*>(QApplication::focusWidget()) == nullptr; }))
        << "the menu bar kept the keyboard";
}

void FelvaroAppFixture::ChooseMenuItem(const QString& title, const QString& item) {
    QMenu* popup = OpenMenuByMouse(title);
    ASSERT_NE(popup, nullptr);
    QAction* action = PopupAction(popup, item);
    ASSERT_NE(action, nullptr) << "no item " << item.toStdString();
    ClickAt(CenterOf(popup, popup->actionGeometry(action)));
}

int FelvaroAppFixture::InitialUpdates() const {
    return s_initialUpdates;
}

bool FelvaroAppFixture::WithModalWidget(const std::function<void()>& start,
                                        const std::function<bool(QWidget*)>& isWanted,
                                        const std::function<void(QWidget*)>& script) {
    // The prompt runs a loop of its own; a timer of Qt's reaches the script inside it once the prompt has
    // the keyboard.
    // A prompt that has no owner window may not get the keyboard at once on a desktop without a window
    // manager; it is taken as it is a while after it is on screen (the while is generous: a loaded machine
    // is slow to activate), and scripts click rather than type into such prompts.
    constexpr int ActivationGraceMs = 2000;
    bool scriptRan = false;
    QElapsedTimer shownFor;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* prompt = ShownTopLevel(isWanted);
        if (scriptRan || prompt == nullptr || prompt->windowHandle() == nullptr ||
            !prompt->windowHandle()->isExposed()) {
            return;
        }
        if (!shownFor.isValid()) {
            shownFor.start();
        }
        if (!prompt->isActiveWindow() && shownFor.elapsed() < ActivationGraceMs) {
            return;
        }
        poll.stop();
        scriptRan = true;
        script(prompt);
    });
    poll.start();
    start();
    bool ended = WaitUntil([&] { return scriptRan && ShownTopLevel(isWanted) == nullptr; }, 15000);
    poll.stop();
    EXPECT_TRUE(scriptRan) << "the prompt did not show";
    EXPECT_TRUE(ended) << "the prompt did not end";
    return scriptRan && ended;
}

void FelvaroAppFixture::ChooseFile(QWidget* fileDialog, const std::string& path) {
    auto* dialog = dynamic_cast<QFileDialog*>(fileDialog);
    ASSERT_NE(dialog, nullptr);
    // The name field, as the user fills it (selectFile leaves a field that has the focus alone).
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(path));
    static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept: what Enter in the name field does
    if (dialog->isVisible()) {
        ADD_FAILURE() << "the file dialog did not take " << path;
        dialog->reject(); // rather than leave the test waiting in the dialog's loop
    }
}
