#include "win32/qt/FrameWindow.h"

#include "win32/qt/DevicePixels.h"
#include "win32/qt/QtWindowHost.h"
#include "win32/qt/StatusBarWindow.h"
#include "win32/qt/ToolbarWindow.h"
#include "win32/qt/WindowSurface.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMenuBar>
#include <QTimer>

#include <algorithm>

FrameWindow::FrameWindow(QtWindowHost& host, HWND hWnd, QWidget* owner)
    : QMainWindow(owner, Qt::Window), HostedWindow(host, hWnd),
      m_clientArea(new WindowSurface(host, hWnd, this, WindowSurface::SizeReports::Silent)) {
    setCentralWidget(m_clientArea);
    m_clientArea->show();
    setDockNestingEnabled(false);
    setAnimated(false); // a bar dropped at an edge is there at once, ready for the next drag
    menuBar()->installEventFilter(this);
    m_menus = std::make_unique<FrameMenus>(host, hWnd, menuBar());
    menuBar()->hide();
    ApplyWindowFlags();
    ApplyGeometry();
}

FrameWindow::~FrameWindow() {
    // The menus call back into m_menus while they close; they go first.
    delete menuWidget();
    m_menus.reset();
}

QWidget* FrameWindow::ChildContainer() {
    return m_clientArea;
}

QPoint FrameWindow::ClientOriginInContainer() const {
    // The window system's client area starts below the menu bar; the client area widget sits below the
    // top toolbars as well.
    qreal ratio = DevicePixelRatioOf(this);
    QPoint containerInFrame = m_clientArea->mapTo(this, QPoint(0, 0)) - QPoint(0, MenuBarHeight());
    return QPoint(-ToDevicePixels(containerInFrame.x(), ratio), -ToDevicePixels(containerInFrame.y(), ratio));
}

int FrameWindow::MenuBarHeight() const {
    QWidget* bar = menuWidget();
    if (bar == nullptr || bar->isHidden()) {
        return 0;
    }
    return isVisible() ? bar->height() : bar->sizeHint().height();
}

void FrameWindow::Changed(WindowChange change) {
    switch (change) {
    case WindowChange::Visibility:
        ApplyShowState();
        break;
    case WindowChange::Geometry:
        ApplyGeometry();
        break;
    case WindowChange::Text:
        setWindowTitle(QString::fromStdString(Text()));
        break;
    case WindowChange::Menu:
        m_menus->Rebuild();
        if (!isVisible()) {
            ApplyGeometry(); // the menu bar's height is not part of the client area
        }
        break;
    case WindowChange::Layout:
        ApplyClientWindow();
        break;
    case WindowChange::Icon:
        ScheduleIconUpdate();
        break;
    case WindowChange::Style:
        ApplyWindowFlags();
        break;
    case WindowChange::Focus:
        ApplyFocus();
        break;
    case WindowChange::Enabled:
        // A disabled frame keeps its look; the host takes its input away (a modal dialog owns it).
        ApplyTopLevelEnabled();
        break;
    case WindowChange::Toolbar:
    case WindowChange::StatusBar:
    case WindowChange::Docking:
        break; // changes of the bars, which are windows of their own
    }
}

void FrameWindow::ApplyWindowFlags() {
    DWORD style = Style();
    Qt::WindowFlags flags = Qt::Window;
    if ((style & WS_CAPTION) != WS_CAPTION && (style & WS_POPUP) != 0) {
        flags |= Qt::FramelessWindowHint;
    }
    if ((style & WS_THICKFRAME) == 0 && (style & WS_POPUP) != 0) {
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    }
    if ((GetWindowLongPtr(Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    if (flags != windowFlags()) {
        bool visible = isVisible();
        setWindowFlags(flags);
        if (visible) {
            show();
            ApplyTopLevelEnabled();
        }
    }
}

void FrameWindow::ApplyGeometry() {
    RECT client{};
    POINT origin{0, 0};
    if (!GetClientRect(Handle(), &client) || !ClientToScreen(Handle(), &origin)) {
        return;
    }
    // The window system places and sizes the client area: the QMainWindow is that plus the menu bar.
    qreal ratio = DevicePixelRatioOf(this);
    int menuBar = MenuBarHeight();
    QSize size(ToLogicalPixels(client.right, ratio), ToLogicalPixels(client.bottom, ratio) + menuBar);
    QPoint topLeft(ToLogicalPixels(origin.x, ratio), ToLogicalPixels(origin.y, ratio) - menuBar);
    bool resized = QSize(client.right, client.bottom) != m_reportedSize;
    bool moved = QPoint(origin.x, origin.y) != m_reportedPosition;
    if (moved && !m_shownOnce && origin.x == 0 && origin.y == 0) {
        // No position of its own: the window manager places the new window, as it does any program's,
        // so that a second one does not open over the first. Only a position given (a stored one being
        // restored) is asked of it.
        if (resized) {
            resize(size);
        }
        return;
    }
    if (resized || moved) {
        setGeometry(QRect(moved ? topLeft : geometry().topLeft(), resized ? size : this->size()));
    }
}

void FrameWindow::ApplyShowState() {
    DWORD style = Style();
    if ((style & WS_VISIBLE) == 0) {
        hide();
        return;
    }
    bool first = !m_shownOnce;
    if (first) {
        // The title goes with the window when it is first mapped. A new window is shown as any program
        // shows one: the window manager stacks it on top and gives it the keyboard, so the frame asks for
        // neither (each would cost requests and round trips before the first frame).
        setWindowTitle(QString::fromStdString(Text()));
    }
    if ((style & WS_MINIMIZE) != 0) {
        showMinimized();
    } else if ((style & WS_MAXIMIZE) != 0) {
        showMaximized();
    } else if (isMinimized() || isMaximized()) {
        showNormal();
    } else {
        show();
    }
    if (!first || (style & WS_DISABLED) != 0) {
        ApplyTopLevelEnabled();
    }
    if (first) {
        m_shownOnce = true;
        ScheduleIconUpdate();
    }
}

void FrameWindow::ApplyClientWindow() {
    HostedWindow* client = Host().Find(GetFrameClientWindow(Handle()));
    QWidget* widget = client != nullptr ? client->Widget() : nullptr;
    if (widget == m_clientArea->FillChild()) {
        return;
    }
    QWidget* previous = m_clientArea->FillChild();
    m_clientArea->SetFillChild(nullptr);
    if (HostedWindow* old = Host().WindowOfWidget(previous); old != nullptr && old->IsAlive()) {
        old->Changed(WindowChange::Geometry); // back where the window system puts it
    }
    if (widget != nullptr && widget->parentWidget() == m_clientArea) {
        m_clientArea->SetFillChild(widget);
    }
}

void FrameWindow::AdoptToolbar(ToolbarWindow* toolbar, Qt::ToolBarArea area) {
    addToolBar(area, toolbar);
    if (std::find(m_toolbars.begin(), m_toolbars.end(), toolbar) == m_toolbars.end()) {
        m_toolbars.push_back(toolbar);
    }
}

bool FrameWindow::AdoptStatusBar(StatusBarWindow* statusBar) {
    if (m_statusBar != nullptr) {
        return false;
    }
    m_statusBar = statusBar;
    setStatusBar(statusBar);
    return true;
}

void FrameWindow::LayOut() {
    UpdateMinimumSize();
    if (QLayout* frameLayout = layout()) {
        frameLayout->activate();
    }
    if (m_statusBar != nullptr && m_statusBar->layout() != nullptr) {
        m_statusBar->layout()->activate();
    }
    QWidget* client = m_clientArea->FillChild();
    if (client != nullptr) {
        client->setGeometry(m_clientArea->rect());
    }
    for (const QPointer<ToolbarWindow>& toolbar : m_toolbars) {
        if (toolbar != nullptr && toolbar->IsAlive()) {
            QSize size = DeviceSizeOf(toolbar);
            HostSetClientSize(toolbar->Handle(), size.width(), size.height());
        }
    }
    if (m_statusBar != nullptr && m_statusBar->IsAlive()) {
        QSize size = m_statusBar->DeviceClientSize();
        HostSetClientSize(m_statusBar->Handle(), size.width(), size.height());
    }
    HostedWindow* clientWindow = Host().WindowOfWidget(client);
    if (client != nullptr && clientWindow != nullptr && clientWindow->IsAlive()) {
        // Where the client window lies in the frame's client area (below the top toolbars), so that its
        // place on the screen (ClientToScreen) is where it is shown.
        const QPoint origin = -ClientOriginInContainer();
        HostSetWindowPosition(clientWindow->Handle(), origin.x(), origin.y());
        QSize size = DeviceSizeOf(client);
        HostSetClientSize(clientWindow->Handle(), size.width(), size.height());
    }
}

void FrameWindow::Invalidated() {
    m_clientArea->Invalidated();
}

void FrameWindow::Fill(const RECT& rect, COLORREF color) {
    m_clientArea->Fill(rect, color);
}

bool FrameWindow::Present(const DWORD* pixels, UINT widthPx, UINT heightPx, UINT pitchBytes) {
    return m_clientArea->Present(pixels, widthPx, heightPx, pitchBytes);
}

void FrameWindow::ReportClientSize() {
    if (!IsAlive()) {
        return;
    }
    qreal ratio = DevicePixelRatioOf(this);
    QSize size(ToDevicePixels(width(), ratio), ToDevicePixels(height() - MenuBarHeight(), ratio));
    if (size == m_reportedSize) {
        return;
    }
    m_reportedSize = size;
    HWND hWnd = Handle();
    Host().CallWindowSystem([hWnd, size] { HostSetClientSize(hWnd, size.width(), size.height()); });
}

void FrameWindow::ReportPosition() {
    if (!IsAlive() || !isVisible()) {
        return;
    }
    qreal ratio = DevicePixelRatioOf(this);
    QPoint client = geometry().topLeft() + QPoint(0, MenuBarHeight());
    QPoint position(ToDevicePixels(client.x(), ratio), ToDevicePixels(client.y(), ratio));
    if (position == m_reportedPosition) {
        return;
    }
    m_reportedPosition = position;
    HWND hWnd = Handle();
    Host().CallWindowSystem([hWnd, position] { HostSetWindowPosition(hWnd, position.x(), position.y()); });
}

QSize FrameWindow::MinimumFrameSize() const {
    QWidget* bar = menuWidget();
    bool hasMenu = bar != nullptr && !bar->isHidden();
    // The menu bar in one row with every title; the bars docked at the top and bottom edges in full
    // length, those at the left and right edges in full height between them.
    int width = hasMenu ? bar->sizeHint().width() : 0;
    int height = hasMenu ? bar->sizeHint().height() : 0;
    int sideWidth = 0;
    int sideHeight = 0;
    for (const QPointer<ToolbarWindow>& toolbar : m_toolbars) {
        if (toolbar == nullptr || toolbar->isHidden() || toolbar->isFloating()) {
            continue;
        }
        QSize hint = toolbar->sizeHint();
        if (toolbar->orientation() == Qt::Horizontal) {
            width = std::max(width, hint.width());
            height += hint.height();
        } else {
            sideWidth += hint.width();
            sideHeight = std::max(sideHeight, hint.height());
        }
    }
    if (m_statusBar != nullptr && !m_statusBar->isHidden()) {
        height += m_statusBar->sizeHint().height();
    }
    return QSize(std::max(width, sideWidth), height + sideHeight);
}

void FrameWindow::UpdateMinimumSize() {
    QSize minimum = MinimumFrameSize();
    if (minimum != minimumSize()) {
        setMinimumSize(minimum);
    }
}

bool FrameWindow::event(QEvent* event) {
    // A bar came, went, moved or changed its size: the layout is asked for again.
    if (event->type() == QEvent::LayoutRequest) {
        UpdateMinimumSize();
    }
    return QMainWindow::event(event);
}

void FrameWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (event->size().width() < minimumWidth() || event->size().height() < minimumHeight()) {
        // Sized below its minimum from outside (a desktop without a window manager keeps no size hints):
        // back to the minimum, and the window system hears of that size only.
        QTimer::singleShot(0, this, [this] { resize(size().expandedTo(minimumSize())); });
        return;
    }
    ReportClientSize();
}

void FrameWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    ReportPosition();
}

void FrameWindow::closeEvent(QCloseEvent* event) {
    // The close box asks the window; it decides (and destroys itself, or not).
    event->ignore();
    RequestClose();
}

void FrameWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        ReportActivated();
    }
}

bool FrameWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == menuWidget() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        ReportClientSize();
        ReportPosition();
    }
    return QMainWindow::eventFilter(watched, event);
}
