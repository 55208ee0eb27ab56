// The Qt host's OpenGL surfaces: a view's native child window with its own context, what it shows on the
// X server (read back from the screen, as a person sees it), the view's paints while the child covers
// it, and what is left once the surface or the window goes.
#include "GuiTestApp.h"

#include "win32/qt/OpenGLWindowSurface.h"
#include "win32/surface.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScreen>
#include <QWindow>

#include <functional>
#include <memory>
#include <utility>

namespace {

using felvaro::test::OnScreen;

constexpr QRgb Orange = 0xF08020;
constexpr QRgb Teal = 0x20A0B0;

// The four corner pixels and the centre of the widget all show the colour on screen.
bool ShowsOnScreen(const QWidget* widget, QRgb color) {
    int right = widget->width() - 1;
    int bottom = widget->height() - 1;
    for (QPoint at : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom),
                      QPoint(right / 2, bottom / 2)}) {
        if (OnScreen(widget, at) != color) {
            return false;
        }
    }
    return true;
}

// Clears the surface's framebuffer to the colour with plain OpenGL calls and presents it.
bool ClearAndPresent(OpenGLSurface& surface, QRgb color) {
    if (!surface.MakeCurrent()) {
        return false;
    }
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    SIZE size = surface.GetFramebufferSize();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, surface.GetFramebuffer());
    gl->glViewport(0, 0, size.cx, size.cy);
    gl->glClearColor(qRed(color) / 255.0f, qGreen(color) / 255.0f, qBlue(color) / 255.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    return surface.Present() != FALSE;
}

// Sizes as pairs (width, height), which the test's messages print.
using Size = std::pair<int, int>;

Size ClientSizeOf(HWND hWnd) {
    RECT client{};
    GetClientRect(hWnd, &client);
    return Size(client.right, client.bottom);
}

Size FramebufferSizeOf(OpenGLSurface& surface) {
    SIZE size = surface.GetFramebufferSize();
    return Size(size.cx, size.cy);
}

// The view of the test program with an OpenGL surface; every paint of the view clears it to m_glColor.
class OpenGLSurfaceTest : public GuiAppFixture {
protected:
    void SetUp() override {
        GuiAppFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        m_surface.reset(CreateOpenGLSurface(ViewHandle()));
        ASSERT_NE(m_surface, nullptr) << "no OpenGL surface for the view";
        View()->m_draw = [this] { ClearAndPresent(*m_surface, m_glColor); };
    }
    void TearDown() override {
        if (m_surface != nullptr) {
            View()->m_draw = nullptr;
            m_surface.reset();
        }
        GuiAppFixture::TearDown();
    }

    // Returns once the view has painted for every expose and invalidation so far: a key given through
    // the X server arrives after the exposes the server sent before it, and their paints follow.
    void SettlePaints() {
        SettleInput();
        Host().WaitForEvents(0);
        ASSERT_TRUE(WaitUntil([this] { return GetUpdateRect(ViewHandle(), nullptr, FALSE) == FALSE; }));
    }

    std::unique_ptr<OpenGLSurface> m_surface;
    QRgb m_glColor = Orange;
};

TEST_F(OpenGLSurfaceTest, SurfaceIsCurrentWithACoreContextWithoutDepthThatSwapsWithoutWaiting) {
    ASSERT_TRUE(m_surface->MakeCurrent());
    QOpenGLContext* context = QOpenGLContext::currentContext();
    ASSERT_NE(context, nullptr);
    QSurfaceFormat format = context->format();
    EXPECT_FALSE(context->isOpenGLES());
    EXPECT_GE(format.version(), qMakePair(3, 3));
    EXPECT_EQ(format.profile(), QSurfaceFormat::CoreProfile);
    EXPECT_EQ(context->surface()->format().swapInterval(), 0);
    EXPECT_EQ(m_surface->GetFramebuffer(), context->defaultFramebufferObject());

    // What the driver really made: the window's own framebuffer has no depth or stencil buffer, and reset
    // notification is reported exactly when the context loses itself on a reset.
    QOpenGLFunctions* gl = context->functions();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, m_surface->GetFramebuffer());
    for (GLenum attachment : {GLenum(GL_DEPTH), GLenum(GL_STENCIL)}) {
        GLint type = -1;
        gl->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        EXPECT_EQ(type, GL_NONE) << "attachment 0x" << std::hex << attachment;
    }
    GLint strategy = 0;
    gl->glGetIntegerv(GL_RESET_NOTIFICATION_STRATEGY, &strategy);
    auto* windowSurface = dynamic_cast<OpenGLWindowSurface*>(m_surface.get());
    ASSERT_NE(windowSurface, nullptr);
    EXPECT_EQ(windowSurface->ReportsResets(), strategy == GL_LOSE_CONTEXT_ON_RESET);
    EXPECT_FALSE(m_surface->IsContextLost());
}

TEST_F(OpenGLSurfaceTest, ClearedFrameCoversTheViewOnScreenWhereverTheViewIs) {
    SettlePaints();
    ASSERT_TRUE(ClearAndPresent(*m_surface, Teal));
    EXPECT_TRUE(WaitUntil([this] { return ShowsOnScreen(ViewWidget(), Teal); }));
    // Just outside the view's top-left corner is the toolbar, not the picture.
    EXPECT_NE(OnScreen(ViewWidget(), QPoint(-1, -1)), Teal);

    // Without the toolbar the view moves up and grows; the child window goes with it and is painted.
    QPoint before = ViewWidget()->mapToGlobal(QPoint(0, 0));
    Frame()->ShowControlBar(ToolBar(), FALSE, FALSE);
    ASSERT_TRUE(WaitUntil([&] { return ViewWidget()->mapToGlobal(QPoint(0, 0)) != before; }));
    EXPECT_TRUE(WaitUntil([this] { return ShowsOnScreen(ViewWidget(), Orange); }));
}

TEST_F(OpenGLSurfaceTest, FramebufferAndPictureFollowTheResizedView) {
    EXPECT_EQ(FramebufferSizeOf(*m_surface), ClientSizeOf(ViewHandle()));
    struct Case {
        const char* name;
        int widthChange;
        int heightChange;
        QRgb color;
    };
    // A grown child is exposed where it grew; a shrunk one is not, and must be painted all the same.
    for (const Case& each : {Case{"grown", 90, 50, Teal}, Case{"shrunk", -60, -40, Orange}}) {
        SCOPED_TRACE(each.name);
        SettlePaints();
        Size before = ClientSizeOf(ViewHandle());
        Size after(before.first + each.widthChange, before.second + each.heightChange);
        m_glColor = each.color;
        FrameWidget()->resize(FrameWidget()->size() + QSize(each.widthChange, each.heightChange));
        ASSERT_TRUE(WaitUntil([&] {
            return ClientSizeOf(ViewHandle()) == after && !g_gui.sizes.empty() && g_gui.sizes.back() == after;
        }));
        EXPECT_EQ(FramebufferSizeOf(*m_surface), after);
        EXPECT_TRUE(WaitUntil([&] { return ShowsOnScreen(ViewWidget(), each.color); }));
    }
}

TEST_F(OpenGLSurfaceTest, InvalidatedViewIsPaintedOnceUnderTheChildAndErasedOnlyWhenAsked) {
    struct Case {
        BOOL erase;
        int erases;
        QRgb color;
    };
    for (const Case& each : {Case{FALSE, 0, Teal}, Case{TRUE, 1, Orange}}) {
        SCOPED_TRACE(each.erase ? "with erase" : "without erase");
        SettlePaints();
        int paints = g_gui.paints;
        int erases = g_gui.erases;
        m_glColor = each.color;
        InvalidateRect(ViewHandle(), nullptr, each.erase);
        InvalidateRect(ViewHandle(), nullptr, FALSE); // a second invalidation before the paint adds nothing
        ASSERT_TRUE(WaitUntil([&] { return g_gui.paints > paints; }));
        RunFor(300); // a second paint would come within this interval
        EXPECT_EQ(g_gui.paints, paints + 1);
        EXPECT_EQ(g_gui.erases, erases + each.erases);
        EXPECT_TRUE(WaitUntil([&] { return ShowsOnScreen(ViewWidget(), each.color); }));
    }
}

TEST_F(OpenGLSurfaceTest, ChildUncoveredByAnotherWindowIsPaintedAgain) {
    SettlePaints();
    ASSERT_TRUE(WaitUntil([this] { return ShowsOnScreen(ViewWidget(), Orange); }));
    // A window of another colour over the middle of the view, then gone: the X server keeps nothing of
    // what the child showed there.
    QWidget cover;
    cover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    cover.setAttribute(Qt::WA_ShowWithoutActivating);
    cover.setStyleSheet(QStringLiteral("background: #ffffff"));
    cover.setGeometry(QRect(ViewWidget()->mapToGlobal(QPoint(10, 10)), QSize(60, 40)));
    cover.show();
    ASSERT_TRUE(WaitUntil([&] { return OnScreen(ViewWidget(), QPoint(30, 30)) == 0xFFFFFF; }));
    int paints = g_gui.paints;
    m_glColor = Teal;
    cover.hide();
    EXPECT_TRUE(WaitUntil([&] { return g_gui.paints > paints; }));
    EXPECT_TRUE(WaitUntil([this] { return ShowsOnScreen(ViewWidget(), Teal); }));
}

TEST_F(OpenGLSurfaceTest, KeysReachTheFrameAfterAClickOnTheChild) {
    SettlePaints();
    ClickAt(CenterOf(ViewWidget()));
    SettleInput();
    PressKeys(QStringLiteral("ctrl+k"));
    EXPECT_TRUE(WaitUntil([] { return g_gui.commands == 1; }));
    // The keyboard stays with the frame's own window, never the child's.
    EXPECT_EQ(QGuiApplication::focusWindow(), FrameWidget()->windowHandle());
}

TEST_F(OpenGLSurfaceTest, DeletedSurfaceGivesTheViewBackToPresentedFrames) {
    SettlePaints();
    ASSERT_TRUE(WaitUntil([this] { return ShowsOnScreen(ViewWidget(), Orange); }));
    // As a program does that falls back on the software device: the view presents frames from now on.
    View()->m_draw = nullptr;
    View()->m_color = Teal;
    m_surface.reset();
    EXPECT_TRUE(WaitUntil([this] { return ShowsOnScreen(ViewWidget(), Teal); }));
}

// Windows of a class of their own; their paints call s_plainPaint, when set.
std::function<void()> s_plainPaint;

LRESULT CALLBACK PlainWindowProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT && s_plainPaint) {
        s_plainPaint();
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}

HWND CreatePlainWindow(DWORD style, RECT rect, HWND parent) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = &PlainWindowProcedure;
    windowClass.lpszClassName = "FelvaroPlain";
    RegisterClass(&windowClass); // once for the program; later calls fail harmlessly
    return CreateWindowEx(0, "FelvaroPlain", "", style, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, parent, nullptr, nullptr, nullptr);
}

TEST_F(OpenGLSurfaceTest, SurfaceMadeBeforeItsFrameWasEverShownAppearsWithIt) {
    // As the program makes its device: while the view is created, before the frame is first shown.
    HWND frame = CreatePlainWindow(WS_OVERLAPPEDWINDOW, RECT{200, 150, 500, 400}, nullptr);
    ASSERT_NE(frame, nullptr);
    HWND child = CreatePlainWindow(WS_CHILD | WS_VISIBLE, RECT{10, 20, 110, 100}, frame);
    ASSERT_NE(child, nullptr);
    std::unique_ptr<OpenGLSurface> surface(CreateOpenGLSurface(child));
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->MakeCurrent());
    EXPECT_EQ(FramebufferSizeOf(*surface), Size(100, 80));
    ASSERT_TRUE(MoveWindow(child, 10, 20, 120, 90, FALSE)); // laid out again, still before it is shown
    EXPECT_EQ(FramebufferSizeOf(*surface), Size(120, 90));

    // Once shown, the child is exposed and its window paints.
    s_plainPaint = [&] { ClearAndPresent(*surface, Teal); };
    ShowWindow(frame, SW_SHOW);
    EXPECT_TRUE(WaitUntil([&] { return ShowsOnScreen(Host().WidgetOf(child), Teal); }));
    s_plainPaint = nullptr;
    DestroyWindow(frame);
}

TEST_F(OpenGLSurfaceTest, SurfaceOutlivesItsWindowHarmlessly) {
    HWND child = CreatePlainWindow(WS_CHILD | WS_VISIBLE, RECT{4, 4, 44, 34}, ViewHandle());
    ASSERT_NE(child, nullptr);
    std::unique_ptr<OpenGLSurface> surface(CreateOpenGLSurface(child));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(FramebufferSizeOf(*surface), Size(40, 30));
    ASSERT_TRUE(surface->MakeCurrent());

    // Gone while its context is current; then its widget goes too.
    ASSERT_TRUE(DestroyWindow(child));
    EXPECT_FALSE(surface->MakeCurrent());
    EXPECT_FALSE(surface->Present());
    QPointer<QWindow> window = dynamic_cast<OpenGLWindowSurface*>(surface.get())->Window();
    ASSERT_TRUE(WaitUntil([&] { return window == nullptr; }));
    EXPECT_FALSE(surface->MakeCurrent());
    EXPECT_FALSE(surface->Present());
    surface->GetFramebufferSize();
    surface.reset();

    // The view's own surface is untouched.
    EXPECT_TRUE(ClearAndPresent(*m_surface, Teal));
    EXPECT_TRUE(WaitUntil([this] { return ShowsOnScreen(ViewWidget(), Teal); }));
}

class OpenGLSurfaceKindsTest : public GuiAppFixture {};

TEST_F(OpenGLSurfaceKindsTest, SurfaceOfNoWindowAsksTheDriverAndShowsNothing) {
    std::unique_ptr<OpenGLSurface> surface(CreateOpenGLSurface(nullptr));
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(surface->MakeCurrent());
    QOpenGLContext* context = QOpenGLContext::currentContext();
    ASSERT_NE(context, nullptr);
    EXPECT_GE(context->format().version(), qMakePair(3, 3));
    auto* renderer = reinterpret_cast<const char*>(context->functions()->glGetString(GL_RENDERER));
    ASSERT_NE(renderer, nullptr);
    EXPECT_STRNE(renderer, "");
    EXPECT_EQ(FramebufferSizeOf(*surface), Size(1, 1));
    EXPECT_TRUE(surface->Present());
    EXPECT_FALSE(surface->IsContextLost());
}

TEST_F(OpenGLSurfaceKindsTest, WindowsThatShowNoPixelsOfTheirOwnGetNoSurface) {
    struct Case {
        const char* name;
        HWND hWnd;
    };
    for (const Case& each : {Case{"frame", FrameHandle()}, Case{"toolbar", ToolbarHandle()},
                             Case{"status bar", StatusBarHandle()}}) {
        SCOPED_TRACE(each.name);
        std::unique_ptr<OpenGLSurface> surface(CreateOpenGLSurface(each.hWnd));
        EXPECT_EQ(surface, nullptr);
    }
    // Nothing was put over the view either: it still shows what it presents.
    View()->m_color = Teal;
    View()->Invalidate(FALSE);
    EXPECT_TRUE(WaitUntil([this] { return ShowsOnScreen(ViewWidget(), Teal); }));
}

// Run by a CTest entry of its own with Qt's OpenGL for X switched off (QT_XCB_GL_INTEGRATION=none), as on
// a machine without OpenGL; skipped in the ordinary run.
class WithoutOpenGLTest : public GuiAppFixture {};

TEST_F(WithoutOpenGLTest, NoSurfaceIsMadeAndTheViewKeepsShowingPresentedFrames) {
    if (qEnvironmentVariable("QT_XCB_GL_INTEGRATION") != QStringLiteral("none")) {
        GTEST_SKIP() << "needs QT_XCB_GL_INTEGRATION=none";
    }
    std::unique_ptr<OpenGLSurface> viewSurface(CreateOpenGLSurface(ViewHandle()));
    EXPECT_EQ(viewSurface, nullptr);
    std::unique_ptr<OpenGLSurface> driverSurface(CreateOpenGLSurface(nullptr));
    EXPECT_EQ(driverSurface, nullptr);
    View()->m_color = Teal;
    View()->Invalidate(FALSE);
    EXPECT_TRUE(WaitUntil([this] { return ShowsOnScreen(ViewWidget(), Teal); }));
}

} // namespace
