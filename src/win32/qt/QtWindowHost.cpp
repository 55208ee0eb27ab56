#include "win32/qt/QtWindowHost.h"

#include "win32/qt/ButtonControl.h"
#include "win32/qt/CheckBoxControl.h"
#include "win32/qt/DevicePixels.h"
#include "win32/qt/DialogWindow.h"
#include "win32/qt/FrameWindow.h"
#include "win32/qt/HostedWindow.h"
#include "win32/qt/InputRouter.h"
#include "win32/qt/LockKeys.h"
#include "win32/qt/ModalPrompts.h"
#include "win32/qt/OffscreenOpenGLSurface.h"
#include "win32/qt/OpenGLWindowSurface.h"
#include "win32/qt/ScreenWatcher.h"
#include "win32/qt/StaticControl.h"
#include "win32/qt/StatusBarWindow.h"
#include "win32/qt/ToolbarWindow.h"
#include "win32/qt/WindowSurface.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QIcon>
#include <QScreen>
#include <QSettings>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

// The platform's average character width: the 52 letters' advance, halved and rounded.
constexpr const char* AverageWidthSample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The system cursors the host shows over all its windows. The arrow is not among them: under it each
// widget shows whatever cursor is its own.
struct SystemCursorShape {
    LPCSTR cursorName; // IDC_xxx
    Qt::CursorShape shape;
};
const SystemCursorShape s_systemCursorShapes[] = {
    {IDC_IBEAM, Qt::IBeamCursor},     {IDC_WAIT, Qt::WaitCursor},    {IDC_CROSS, Qt::CrossCursor},
    {IDC_SIZEALL, Qt::SizeAllCursor}, {IDC_NO, Qt::ForbiddenCursor}, {IDC_APPSTARTING, Qt::BusyCursor},
};

bool CursorShapeOf(WORD cursorId, Qt::CursorShape* shape) {
    for (const SystemCursorShape& cursor : s_systemCursorShapes) {
        if (LOWORD(cursor.cursorName) == cursorId) {
            *shape = cursor.shape;
            return true;
        }
    }
    return false;
}

HWND TopLevelOf(HWND hWnd) {
    while (IsWindow(hWnd) && (GetWindowLongPtr(hWnd, GWL_STYLE) & WS_CHILD) != 0) {
        hWnd = GetParent(hWnd);
    }
    return IsWindow(hWnd) ? hWnd : nullptr;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return {};
}

} // namespace

// Marks that the window system is calling this host: widget events that Qt sends meanwhile must not
// call back into it, so their calls wait until the event loop runs again.
class QtWindowHost::Notification {
public:
    explicit Notification(QtWindowHost& host) : m_host(host) { ++m_host.m_notificationDepth; }
    ~Notification() {
        if (--m_host.m_notificationDepth == 0 && !m_host.m_pendingCalls.empty()) {
            m_host.ScheduleFlush();
        }
    }
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

private:
    QtWindowHost& m_host;
};

QtWindowHost::QtWindowHost() {
    Q_ASSERT_X(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr, "QtWindowHost",
               "needs a QApplication");
    QApplication::setQuitOnLastWindowClosed(false);
    m_clock.start();
    auto bootMs = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    m_clockBase = static_cast<DWORD>(bootMs.count());
    m_waitTimeout.setSingleShot(true);
    m_waitTimeout.setTimerType(Qt::PreciseTimer);
    m_dialogFont = QApplication::font();
    // Qt's widgets keep settings of their own (the file dialog its history and last folder) in a file
    // of Qt's; the program keeps nothing but its own settings file. That file of Qt's is looked for
    // under a path that is no folder, where it can be neither read nor written.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
    }
    // A change of a lock wakes the program's loop, whose idle processing brings the indicator panes up
    // to date.
    m_lockKeys =
        std::make_unique<LockKeys>([this] { CallWindowSystem([] { PostMessage(nullptr, WM_NULL, 0, 0); }); });
    m_inputRouter = std::make_unique<InputRouter>(*this);
    m_screens = std::make_unique<ScreenWatcher>(*this);
}

QtWindowHost::~QtWindowHost() {
    if (GetWindowSystemHost() == this) {
        SetWindowSystemHost(nullptr);
    }
    if (m_overrideCursorShown) {
        QGuiApplication::restoreOverrideCursor();
    }
    m_inputRouter.reset();
    // Top-level widgets first: they take their children with them.
    std::vector<QPointer<QWidget>> widgets;
    for (auto& [hWnd, entry] : m_windows) {
        if (entry.widget == nullptr) {
            continue; // gone with a parent widget already
        }
        entry.window->Detach();
        if (entry.widget->isWindow()) {
            widgets.push_back(entry.widget);
        }
    }
    for (QPointer<QWidget>& widget : widgets) {
        delete widget.data();
    }
    for (QPointer<QWidget>& widget : m_retired) {
        delete widget.data();
    }
    for (auto& [hWnd, entry] : m_windows) {
        delete entry.widget.data();
    }
}

// --- Clock and waiting ---------------------------------------------------------------------------

DWORD QtWindowHost::GetTickCount() {
    return m_clockBase + static_cast<DWORD>(m_clock.elapsed());
}

BOOL QtWindowHost::WaitForEvents(DWORD timeoutMs) {
    FlushWindowSystemCalls();
    // Qt's events are handled here, outside any notification, even when a modal loop waits inside one.
    int notificationDepth = m_notificationDepth;
    m_notificationDepth = 0;
    ++m_waitDepth;
    if (timeoutMs == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
        if (timeoutMs != InfiniteWait) {
            m_waitTimeout.start(static_cast<int>(std::min<DWORD>(timeoutMs, INT_MAX)));
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        m_waitTimeout.stop();
    }
    FlushWindowSystemCalls();
    if (m_waitDepth == 1) {
        // Widgets of destroyed windows go here, where no Qt event handler of theirs can be running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    --m_waitDepth;
    m_notificationDepth = notificationDepth;
    return TRUE;
}

void QtWindowHost::WakeUp() {
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        dispatcher->wakeUp();
    }
}

void QtWindowHost::CallWindowSystem(std::function<void()> call) {
    if (m_notificationDepth == 0 && m_pendingCalls.empty()) {
        call();
        return;
    }
    m_pendingCalls.push_back(std::move(call));
    if (m_notificationDepth == 0) {
        FlushWindowSystemCalls();
    } else {
        ScheduleFlush();
    }
}

void QtWindowHost::ScheduleFlush() {
    if (m_flushScheduled) {
        return;
    }
    m_flushScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_flushScheduled = false;
        FlushWindowSystemCalls();
    });
}

void QtWindowHost::FlushWindowSystemCalls() {
    while (m_notificationDepth == 0 && !m_pendingCalls.empty()) {
        std::function<void()> call = std::move(m_pendingCalls.front());
        m_pendingCalls.pop_front();
        call();
    }
    if (!m_pendingCalls.empty()) {
        ScheduleFlush();
    }
}

void QtWindowHost::RunModalPrompt(QWidget* prompt, const bool& finished) {
    int notificationDepth = m_notificationDepth;
    m_notificationDepth = 0;
    ++m_promptDepth;
    ShowSystemCursor();
    bool quit = false;
    int quitCode = 0;
    while (!finished && !m_endRequested) {
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                quitCode = static_cast<int>(msg.wParam);
                break;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            continue;
        }
        WaitForEvents(HostMillisecondsToNextTimer());
    }
    if (!finished) {
        if (auto* dialog = qobject_cast<QDialog*>(prompt)) {
            dialog->reject();
        } else {
            prompt->hide();
        }
    }
    if (quit) {
        PostQuitMessage(quitCode); // the program's own loop must end too
    }
    --m_promptDepth;
    ShowSystemCursor();
    m_notificationDepth = notificationDepth;
    FinishEndRequest();
}

void QtWindowHost::RequestEnd() {
    m_endRequested = true;
    // The prompts' loops see the request as they wake; a dialog's loop ends as its Cancel would end it.
    std::vector<HWND> dialogs = m_modalDialogs;
    CallWindowSystem([dialogs] {
        for (HWND dialog : dialogs) {
            EndDialog(dialog, IDCANCEL);
        }
    });
    FinishEndRequest();
}

void QtWindowHost::FinishEndRequest() {
    if (!m_endRequested || m_promptDepth > 0 || !m_modalDialogs.empty()) {
        return;
    }
    m_endRequested = false;
    CloseTopLevelWindows();
}

bool QtWindowHost::ShowsATopLevelWindow() const {
    return std::any_of(m_windows.begin(), m_windows.end(), [](const auto& each) {
        const Entry& entry = each.second;
        return entry.widget != nullptr && entry.widget->isWindow() && entry.widget->isVisible() &&
               GetWindow(each.first, GW_OWNER) == nullptr;
    });
}

// --- Windows -------------------------------------------------------------------------------------

HostedWindow* QtWindowHost::Find(HWND hWnd) const {
    auto found = m_windows.find(hWnd);
    if (found == m_windows.end() || found->second.widget == nullptr) {
        return nullptr;
    }
    return found->second.window;
}

void QtWindowHost::CloseTopLevelWindows() {
    std::vector<HWND> topLevel;
    for (const auto& [hWnd, entry] : m_windows) {
        if (entry.widget != nullptr && entry.widget->isWindow()) {
            topLevel.push_back(hWnd);
        }
    }
    CallWindowSystem([topLevel] {
        for (HWND hWnd : topLevel) {
            if (IsWindow(hWnd) && GetWindow(hWnd, GW_OWNER) == nullptr) {
                PostMessage(hWnd, WM_CLOSE, 0, 0);
            }
        }
    });
}

QWidget* QtWindowHost::WidgetOf(HWND hWnd) const {
    HostedWindow* window = Find(hWnd);
    return window != nullptr ? window->Widget() : nullptr;
}

HostedWindow* QtWindowHost::WindowOfWidget(const QWidget* widget) const {
    for (auto* each = const_cast<QWidget*>(widget); each != nullptr; each = each->parentWidget()) {
        auto* hosted = dynamic_cast<HostedWindow*>(each);
        if (hosted != nullptr && hosted->IsAlive()) {
            // A frame's client area shares the frame's handle; the frame is the window.
            HostedWindow* registered = Find(hosted->Handle());
            return registered != nullptr ? registered : hosted;
        }
    }
    return nullptr;
}

HostedWindow* QtWindowHost::CreateHostedWindow(HWND hWnd, WindowKind kind) {
    HWND relative = GetParent(hWnd); // the parent of a child, the owner of a top-level window
    HostedWindow* relativeWindow = Find(relative);
    switch (kind) {
    case WindowKind::TopLevel:
    case WindowKind::Dialog: {
        QWidget* owner = relativeWindow != nullptr ? relativeWindow->Widget()->window() : nullptr;
        if (kind == WindowKind::Dialog) {
            return new DialogWindow(*this, hWnd, owner, m_dialogFont);
        }
        return new FrameWindow(*this, hWnd, owner);
    }
    default:
        break;
    }
    if (relativeWindow == nullptr) {
        return nullptr; // a child of a window that is not shown here
    }
    QWidget* container = relativeWindow->ChildContainer();
    switch (kind) {
    case WindowKind::Toolbar:
        return new ToolbarWindow(*this, hWnd, relativeWindow);
    case WindowKind::StatusBar:
        return new StatusBarWindow(*this, hWnd, relativeWindow);
    case WindowKind::Button: {
        DWORD type = static_cast<DWORD>(GetWindowLongPtr(hWnd, GWL_STYLE)) & BS_TYPEMASK;
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) {
            return new CheckBoxControl(*this, hWnd, container);
        }
        return new ButtonControl(*this, hWnd, container);
    }
    case WindowKind::Static:
        return new StaticControl(*this, hWnd, container);
    default: {
        auto* surface = new WindowSurface(*this, hWnd, container, WindowSurface::SizeReports::Report);
        surface->Changed(WindowChange::Geometry);
        return surface;
    }
    }
}

void QtWindowHost::WindowCreated(HWND hWnd, WindowKind kind) {
    Notification notification(*this);
    HostedWindow* window = CreateHostedWindow(hWnd, kind);
    if (window != nullptr) {
        m_windows[hWnd] = Entry{window, QPointer<QWidget>(window->Widget())};
    }
}

void QtWindowHost::WindowDestroyed(HWND hWnd) {
    Notification notification(*this);
    auto found = m_windows.find(hWnd);
    if (found == m_windows.end()) {
        return;
    }
    Entry entry = found->second;
    m_windows.erase(found);
    if (entry.widget == nullptr) {
        return;
    }
    entry.window->Destroying();
    entry.window->Detach();
    if (auto* parentSurface = dynamic_cast<WindowSurface*>(entry.widget->parentWidget());
        parentSurface != nullptr && parentSurface->FillChild() == entry.widget) {
        parentSurface->SetFillChild(nullptr);
    }
    // Deleted once no event of its own can be under way (a click on a button may have led here).
    entry.widget->hide();
    entry.widget->deleteLater();
    m_retired.push_back(entry.widget);
    DeleteRetiredWidgets();
}

void QtWindowHost::DeleteRetiredWidgets() {
    m_retired.erase(std::remove_if(m_retired.begin(), m_retired.end(),
                                   [](const QPointer<QWidget>& widget) { return widget == nullptr; }),
                    m_retired.end());
}

void QtWindowHost::WindowChanged(HWND hWnd, WindowChange change) {
    Notification notification(*this);
    if (HostedWindow* window = Find(hWnd)) {
        window->Changed(change);
    }
}

SIZE QtWindowHost::GetDefaultWindowSize() {
    // As a desktop sizes a new window: a good part of the screen, never more than the screen.
    QSize size(800, 600);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QSize available = screen->availableGeometry().size() * screen->devicePixelRatio();
        size = size.boundedTo(available * 3 / 4);
    }
    return SIZE{size.width(), size.height()};
}

BOOL QtWindowHost::PaintsWindow(HWND hWnd) {
    HostedWindow* window = Find(hWnd);
    return window != nullptr && window->PaintsItself() ? TRUE : FALSE;
}

void QtWindowHost::WindowInvalidated(HWND hWnd) {
    Notification notification(*this);
    if (HostedWindow* window = Find(hWnd)) {
        window->Invalidated();
    }
}

void QtWindowHost::FillWindowRect(HWND hWnd, const RECT& rect, COLORREF color) {
    Notification notification(*this);
    if (HostedWindow* window = Find(hWnd)) {
        window->Fill(rect, color);
    }
}

SIZE QtWindowHost::MeasureText(HWND hWnd, const std::string& text) {
    QWidget* widget = hWnd != nullptr ? WidgetOf(hWnd) : nullptr;
    QFont font = widget != nullptr ? widget->font() : QApplication::font();
    qreal ratio = widget != nullptr ? DevicePixelRatioOf(widget) : qGuiApp->devicePixelRatio();
    // Whole device pixels, rounded up: a text never gets less room than it needs.
    QFontMetricsF metrics(font);
    qreal widthPx = metrics.horizontalAdvance(QString::fromStdString(text)) * ratio;
    qreal heightPx = metrics.height() * ratio;
    return SIZE{static_cast<LONG>(std::ceil(widthPx)), static_cast<LONG>(std::ceil(heightPx))};
}

BOOL QtWindowHost::LaysOutFrame(HWND frame) {
    auto* frameWindow = dynamic_cast<FrameWindow*>(Find(frame));
    if (frameWindow == nullptr) {
        return FALSE;
    }
    Notification notification(*this);
    frameWindow->LayOut();
    return TRUE;
}

BOOL QtWindowHost::PresentFrame(HWND hWnd, const DWORD* pixels, UINT widthPx, UINT heightPx,
                                UINT pitchBytes) {
    Notification notification(*this);
    HostedWindow* window = Find(hWnd);
    return window != nullptr && window->Present(pixels, widthPx, heightPx, pitchBytes) ? TRUE : FALSE;
}

BOOL QtWindowHost::LendWindowPixels(HWND hWnd, WINDOWPIXELS* pixels) {
    // Asked at each step of a frame: a lookup, nothing the window system must hear of.
    HostedWindow* window = Find(hWnd);
    return window != nullptr && window->LendPixels(pixels) ? TRUE : FALSE;
}

BOOL QtWindowHost::ReadLentPixels(HWND hWnd, UINT_PTR version, DWORD* pixels, UINT widthPx, UINT heightPx,
                                  UINT pitchBytes) {
    HostedWindow* window = Find(hWnd);
    return window != nullptr && window->ReadLent(version, pixels, widthPx, heightPx, pitchBytes) ? TRUE
                                                                                                 : FALSE;
}

BOOL QtWindowHost::ReadShownPixels(HWND hWnd, DWORD* pixels, UINT widthPx, UINT heightPx, UINT pitchBytes) {
    HostedWindow* window = Find(hWnd);
    return window != nullptr && window->ReadShown(pixels, widthPx, heightPx, pitchBytes) ? TRUE : FALSE;
}

OpenGLSurface* QtWindowHost::CreateOpenGLSurface(HWND hWnd) {
    Notification notification(*this);
    if (hWnd == nullptr) {
        return OffscreenOpenGLSurface::Create();
    }
    // Only a window that shows its own pixels (a view) has a surface to put a child window over.
    auto* view = dynamic_cast<WindowSurface*>(Find(hWnd));
    return view != nullptr ? OpenGLWindowSurface::Create(*view) : nullptr;
}

BOOL QtWindowHost::OpenGLWindowsShowEverywhere() {
    // FIXME: a native child window with an OpenGL context stays blank under a headless weston (so does a
    // minimal Qt program's); until it is seen to show under a real compositor, Wayland sessions keep the
    // software device unless OpenGL is asked for by name. XWayland is an X11 session here and shows it.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ? FALSE : TRUE;
}

// --- Input, cursor ---------------------------------------------------------------------------------

BOOL QtWindowHost::IsKeyToggled(int virtualKey) {
    return m_lockKeys->IsOn(virtualKey) ? TRUE : FALSE;
}

void QtWindowHost::CursorChanged(WORD cursorId) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    m_systemCursor = CursorShapeOf(cursorId, &shape) ? std::optional(shape) : std::nullopt;
    ShowSystemCursor();
}

void QtWindowHost::ShowSystemCursor() {
    // A prompt waits for the user, so over it the arrow shows, whatever the program was busy with
    // before (a file being opened shows the wait cursor until its "Cannot open" box is answered).
    std::optional<Qt::CursorShape> wanted = m_promptDepth == 0 ? m_systemCursor : std::nullopt;
    if (wanted && m_overrideCursorShown) {
        QGuiApplication::changeOverrideCursor(QCursor(*wanted));
    } else if (wanted) {
        QGuiApplication::setOverrideCursor(QCursor(*wanted));
    } else if (m_overrideCursorShown) {
        QGuiApplication::restoreOverrideCursor();
    }
    m_overrideCursorShown = wanted.has_value();
}

// --- Dialogs and prompts ---------------------------------------------------------------------------

SIZE QtWindowHost::GetDialogBaseUnits(LPCSTR typeface, WORD pointSize) {
    QFont font = QApplication::font();
    if (typeface != nullptr && typeface[0] != '\0') {
        font.setFamily(QString::fromUtf8(typeface));
        font.setStyleHint(QFont::SansSerif); // "MS Sans Serif" and the like: the desktop's sans serif
    }
    if (pointSize > 0) {
        font.setPointSize(pointSize);
    }
    // Remembered for the dialog about to be created: its controls use the font its units come from.
    m_dialogFont = font;
    QFontMetrics metrics(font);
    qreal ratio = qGuiApp->devicePixelRatio();
    int averageWidth = (metrics.horizontalAdvance(QString::fromLatin1(AverageWidthSample)) / 26 + 1) / 2;
    return SIZE{ToDevicePixels(averageWidth, ratio), ToDevicePixels(metrics.height(), ratio)};
}

void QtWindowHost::ModalLoopStarted(HWND dialog) {
    m_modalDialogs.push_back(dialog);
    if (m_endRequested) {
        EndDialog(dialog, IDCANCEL); // opened while the program is ending: it shows no longer than that
    }
    Notification notification(*this);
    if (auto* window = dynamic_cast<DialogWindow*>(Find(dialog))) {
        window->ModalLoopStarted();
    }
}

void QtWindowHost::ModalLoopEnded(HWND dialog) {
    auto found = std::find(m_modalDialogs.rbegin(), m_modalDialogs.rend(), dialog);
    if (found != m_modalDialogs.rend()) {
        m_modalDialogs.erase(std::next(found).base());
    }
    FinishEndRequest();
}

void QtWindowHost::GiveThePromptsTheProgramsIcon() {
    // Before a main window has been shown (a box at start-up) the toolkit would show its generic icon:
    // the program's is the one of its first top-level window without an owner, shown or not.
    if (!QApplication::windowIcon().isNull() || !CanCallWindowSystem()) {
        return;
    }
    for (const auto& [hWnd, entry] : m_windows) {
        if (entry.widget != nullptr && entry.widget->isWindow() && GetWindow(hWnd, GW_OWNER) == nullptr) {
            if (QIcon icon = entry.window->WindowIcon(); !icon.isNull()) {
                QApplication::setWindowIcon(icon);
                return;
            }
        }
    }
}

int QtWindowHost::ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    GiveThePromptsTheProgramsIcon();
    QWidget* ownerWidget = WidgetOf(TopLevelOf(owner));
    return RunMessageBox(*this, ownerWidget != nullptr ? ownerWidget->window() : nullptr, text, caption,
                         type);
}

BOOL QtWindowHost::PromptForFile(FilePromptKind kind, const OPENFILENAME& request, std::string* path) {
    GiveThePromptsTheProgramsIcon();
    QWidget* ownerWidget = WidgetOf(TopLevelOf(request.hwndOwner));
    return RunFilePrompt(*this, ownerWidget != nullptr ? ownerWidget->window() : nullptr, kind, request,
                         path);
}

// --- Screens, settings -----------------------------------------------------------------------------

UINT QtWindowHost::GetScreenCount() {
    return static_cast<UINT>(m_screens->Screens().size());
}

BOOL QtWindowHost::GetScreenDisplayMode(UINT screen, DISPLAYMODEINFO* mode) {
    std::vector<QScreen*> screens = m_screens->Screens();
    if (mode == nullptr || screen >= screens.size()) {
        return FALSE;
    }
    *mode = ScreenWatcher::ModeOf(*screens[screen]);
    return TRUE;
}

BOOL QtWindowHost::IsDisplayAvailable() {
    return m_screens->Screens().empty() ? FALSE : TRUE;
}

std::string QtWindowHost::GetSettingsFolder() {
    // The XDG base directory rule: an absolute $XDG_CONFIG_HOME, else ~/.config.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
        return config;
    }
    std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.config";
}
