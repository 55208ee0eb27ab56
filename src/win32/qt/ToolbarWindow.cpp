#include "win32/qt/ToolbarWindow.h"

#include "win32/qt/DevicePixels.h"
#include "win32/qt/FrameWindow.h"
#include "win32/qt/ImageConversion.h"
#include "win32/qt/QtWindowHost.h"
#include "win32/qt/ToolbarPanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionToolBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>

namespace {

// Toolbar bitmaps paint their background in the button face colour of the classic palette; the
// platform's toolbar shows the real button face there, so here it is transparent.
constexpr QRgb ButtonFace = 0xFFC0C0C0u;
// In logical pixels: both the margin around a floating panel and the strip in which a press starts
// resizing.
constexpr int FloatingBorderPx = 4;
constexpr int DefaultSeparatorPx = 8;

Qt::ToolBarArea AreaOfEdge(UINT edge) {
    switch (edge) {
    case DOCK_LEFT:
        return Qt::LeftToolBarArea;
    case DOCK_RIGHT:
        return Qt::RightToolBarArea;
    case DOCK_BOTTOM:
        return Qt::BottomToolBarArea;
    default:
        return Qt::TopToolBarArea;
    }
}

UINT EdgeOfArea(Qt::ToolBarArea area) {
    switch (area) {
    case Qt::LeftToolBarArea:
        return DOCK_LEFT;
    case Qt::RightToolBarArea:
        return DOCK_RIGHT;
    case Qt::BottomToolBarArea:
        return DOCK_BOTTOM;
    default:
        return DOCK_TOP;
    }
}

Qt::ToolBarAreas AreasOf(UINT allowed) {
    Qt::ToolBarAreas areas = Qt::NoToolBarArea;
    // DOCK_FLOAT has no area in Qt; ApplyDocking passes it on through setFloatable.
    for (UINT edge : {DOCK_LEFT, DOCK_TOP, DOCK_RIGHT, DOCK_BOTTOM}) {
        if ((allowed & edge) != 0) {
            areas |= AreaOfEdge(edge);
        }
    }
    return areas;
}

bool IsSeparator(const TBBUTTON& button) {
    return (button.fsStyle & TBSTYLE_SEP) != 0;
}

// The button's picture, at the screen's scale: on a scaled screen the strip's pictures are scaled
// smoothly, so they keep their size beside the rest of the window instead of shrinking.
QIcon ButtonIcon(const QImage& strip, int imageIndex, QSize imageSize, qreal ratio) {
    QRect source(imageIndex * imageSize.width(), 0, imageSize.width(), imageSize.height());
    if (imageIndex < 0 || strip.isNull() || !strip.rect().contains(source)) {
        return QIcon();
    }
    QImage image = strip.copy(source).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] == ButtonFace) {
                row[x] = 0;
            }
        }
    }
    if (ratio != 1.0) {
        image = image.scaled(imageSize * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image.setDevicePixelRatio(ratio);
    }
    return QIcon(QPixmap::fromImage(image));
}

// Draws the gripper where the bar says it is: the style centres it on the whole bar, which beside buttons
// wrapped into rows is beside a middle row.
class GripperStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // The style gets drawing calls for other elements and widgets as well; those pass through
        // unchanged.
        const auto* toolbar = dynamic_cast<const ToolbarWindow*>(widget);
        if (element == PE_IndicatorToolBarHandle && toolbar != nullptr) {
            QStyleOption gripper(*option);
            gripper.rect = toolbar->GripperRect();
            QProxyStyle::drawPrimitive(element, &gripper, painter, widget);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

// One for every toolbar, as long as the application: a widget's style must outlive the widget.
QStyle* SharedGripperStyle() {
    // The application owns the style and deletes it; the QPointer then turns null, so a later
    // application gets a new one.
    static QPointer<QStyle> style;
    if (style == nullptr) {
        style = new GripperStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

ToolbarWindow::ToolbarWindow(QtWindowHost& host, HWND hWnd, HostedWindow* parent)
    : QToolBar(dynamic_cast<FrameWindow*>(parent) != nullptr ? parent->Widget() : parent->ChildContainer()),
      HostedWindow(host, hWnd), m_frame(dynamic_cast<FrameWindow*>(parent)), m_panel(new ToolbarPanel(this)) {
    setStyle(SharedGripperStyle());
    setMovable(false);
    setFloatable(false);
    setMouseTracking(true);
    setContextMenuPolicy(Qt::PreventContextMenu);
    addWidget(m_panel);
    connect(this, &QToolBar::topLevelChanged, this, [this](bool floating) { FloatingChanged(floating); });
    connect(this, &QToolBar::orientationChanged, this, [this](Qt::Orientation orientation) {
        if (!isFloating()) {
            m_panel->SetOrientation(orientation);
        }
        ReportDockState();
    });
    HostToolbar state;
    if (m_frame != nullptr && HostGetToolbar(hWnd, &state)) {
        m_frame->AdoptToolbar(this, AreaOfEdge(state.dockState));
        m_reportedDock = state.dockState;
    }
    setWindowTitle(QString::fromStdString(Text()));
    hide();
    Refresh();
    ApplyDocking();
}

QRect ToolbarWindow::GripperRect() const {
    if (!isMovable()) {
        return QRect();
    }
    QStyleOptionToolBar option;
    initStyleOption(&option);
    QRect handle = style()->subElementRect(QStyle::SE_ToolBarHandle, &option, this);
    // The handle is cut to one line beside the panel's first row: with three rows of 22 it becomes
    // 22 high and starts at the panel's top. A handle no longer than one line stays as the style
    // made it.
    int line = m_panel->LineThickness();
    if (orientation() == Qt::Horizontal && handle.height() > line) {
        handle = QRect(handle.left(), m_panel->y(), handle.width(), line);
    } else if (orientation() == Qt::Vertical && handle.width() > line) {
        handle = QRect(m_panel->x(), handle.top(), line, handle.height());
    }
    return handle;
}

QToolButton* ToolbarWindow::ButtonAt(int index) const {
    // Indexes are the window system's. Separators and hidden buttons keep their place in m_buttons
    // as null, so null can come back for a valid index too.
    if (index < 0 || index >= static_cast<int>(m_buttons.size())) {
        return nullptr;
    }
    return m_buttons[static_cast<size_t>(index)];
}

void ToolbarWindow::Changed(WindowChange change) {
    switch (change) {
    case WindowChange::Toolbar:
    case WindowChange::Style:
        Refresh();
        break;
    case WindowChange::Docking:
        ApplyDocking();
        break;
    case WindowChange::Text:
        setWindowTitle(QString::fromStdString(Text()));
        break;
    case WindowChange::Geometry:
        if (m_frame == nullptr) {
            ApplyChildGeometry();
        } else {
            ReportSize(); // placed by the frame; the window system follows
        }
        break;
    default:
        HostedWindow::Changed(change);
        break;
    }
}

// Collects what needs new buttons when it changes: order, kind, command, image, hidden flag, flat
// style and sizes. Enabled, checked and pressed are left out on purpose, so that these frequent
// changes go through ApplyStates and keep the widgets. A new property that Rebuild reads must be
// added here, or a change of it will not show.
ToolbarWindow::Shape ToolbarWindow::ShapeOf(const HostToolbar& state) {
    Shape shape;
    for (const TBBUTTON& button : state.buttons) {
        shape.layout.push_back(button.fsStyle & (TBSTYLE_SEP | TBSTYLE_CHECK));
        shape.layout.push_back(button.idCommand);
        shape.layout.push_back(button.iBitmap);
        shape.layout.push_back(button.fsState & TBSTATE_HIDDEN);
    }
    shape.layout.push_back(static_cast<int>(state.controlStyle & TBSTYLE_FLAT));
    shape.images = state.images.pixels;
    shape.buttonSize = QSize(state.buttonSize.cx, state.buttonSize.cy);
    shape.bitmapSize = QSize(state.bitmapSize.cx, state.bitmapSize.cy);
    return shape;
}

void ToolbarWindow::Refresh() {
    HostToolbar state;
    if (!IsAlive() || !HostGetToolbar(Handle(), &state)) {
        return;
    }
    Shape shape = ShapeOf(state);
    if (!m_built || !(shape == m_shape)) {
        // Moving the shape away is fine here: Rebuild works from the state, not from the shape.
        m_shape = std::move(shape);
        m_built = true;
        Rebuild(state);
    }
    ApplyStates(state);
}

void ToolbarWindow::Rebuild(const HostToolbar& state) {
    // The old buttons may be the ones whose click led here: they go once the event is over.
    for (QToolButton* button : m_buttons) {
        if (button != nullptr) {
            button->hide();
            button->removeEventFilter(this);
            button->deleteLater();
        }
    }
    m_buttons.assign(state.buttons.size(), nullptr);
    // The toolbar's sizes are those of its pictures, which are drawn for a screen of no scale: on a
    // scaled screen the buttons and pictures grow with the rest of the window.
    qreal ratio = DevicePixelRatioOf(this);
    QSize buttonSize(state.buttonSize.cx, state.buttonSize.cy);
    QSize imageSize(state.bitmapSize.cx, state.bitmapSize.cy);
    QImage strip = ImageFromHost(state.images);
    bool flat = (state.controlStyle & TBSTYLE_FLAT) != 0;
    std::vector<ToolbarPanel::Item> items;
    for (size_t index = 0; index < state.buttons.size(); ++index) {
        const TBBUTTON& source = state.buttons[index];
        if ((source.fsState & TBSTATE_HIDDEN) != 0) {
            continue;
        }
        if (IsSeparator(source)) {
            int width = source.iBitmap > 0 ? source.iBitmap : DefaultSeparatorPx;
            items.push_back(ToolbarPanel::Item{nullptr, width});
            continue;
        }
        auto* button = new QToolButton(m_panel);
        button->setAutoRaise(flat);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(imageSize);
        button->setIcon(ButtonIcon(strip, source.iBitmap, imageSize, ratio));
        button->setFixedSize(buttonSize);
        button->setCheckable((source.fsStyle & TBSTYLE_CHECK) != 0);
        button->setProperty("felvaroIndex", static_cast<int>(index));
        button->installEventFilter(this);
        int buttonIndex = static_cast<int>(index);
        connect(button, &QToolButton::clicked, this, [this, buttonIndex] {
            HWND hWnd = Handle();
            Host().CallWindowSystem([hWnd, buttonIndex] { HostToolbarClick(hWnd, buttonIndex); });
            // A check button shows the state the window system gave it, not Qt's own toggle.
            QTimer::singleShot(0, this, [this] { Refresh(); });
        });
        m_buttons[index] = button;
        items.push_back(ToolbarPanel::Item{button, 0});
    }
    m_panel->SetItems(items, buttonSize);
    if (isFloating()) {
        adjustSize();
    }
    ScheduleAccessibleNames();
}

void ToolbarWindow::ScheduleAccessibleNames() {
    QTimer::singleShot(0, this, [this] { NameButtons(); });
}

void ToolbarWindow::NameButtons() {
    HostToolbar state;
    if (!IsAlive() || !HostGetToolbar(Handle(), &state)) {
        return;
    }
    if (!Host().CanCallWindowSystem()) {
        ScheduleAccessibleNames();
        return;
    }
    for (size_t index = 0; index < m_buttons.size() && index < state.buttons.size(); ++index) {
        QToolButton* button = m_buttons[index];
        std::string tip;
        if (button == nullptr || !HostToolbarTooltip(Handle(), static_cast<int>(index), &tip)) {
            continue;
        }
        button->setAccessibleName(QString::fromStdString(tip));
        // A command's string holds its prompt, then after a newline its tooltip.
        char text[512] = "";
        LoadString(GetModuleHandle(nullptr), static_cast<UINT>(state.buttons[index].idCommand), text,
                   static_cast<int>(sizeof text));
        button->setAccessibleDescription(QString::fromUtf8(text).section(QLatin1Char('\n'), 0, 0));
    }
}

void ToolbarWindow::ApplyStates(const HostToolbar& state) {
    for (size_t index = 0; index < state.buttons.size() && index < m_buttons.size(); ++index) {
        QToolButton* button = m_buttons[index];
        if (button == nullptr) {
            continue;
        }
        BYTE flags = state.buttons[index].fsState;
        button->setEnabled((flags & TBSTATE_ENABLED) != 0);
        if (button->isCheckable()) {
            // setChecked does not emit clicked, so applying a state cannot come back to the window
            // system as a click.
            button->setChecked((flags & TBSTATE_CHECKED) != 0);
        }
        button->setDown((flags & TBSTATE_PRESSED) != 0);
    }
}

void ToolbarWindow::ApplyDocking() {
    HostToolbar state;
    if (!IsAlive() || !HostGetToolbar(Handle(), &state)) {
        return;
    }
    UINT allowed = state.allowedDocking;
    // No edge and no floating: fixed where it is, without a gripper.
    setMovable((allowed & (DOCK_ANY | DOCK_FLOAT)) != 0);
    setFloatable((allowed & DOCK_FLOAT) != 0);
    setAllowedAreas(AreasOf(allowed));
    // The permissions above apply even during a drag, but the position belongs to the drag until
    // the button is released.
    if (m_frame == nullptr || m_dragging) {
        return;
    }
    qreal ratio = DevicePixelRatioOf(this);
    QPoint floatPosition(state.floatPosition.x, state.floatPosition.y);
    if (state.dockState == DOCK_FLOAT) {
        if (!isFloating()) {
            Float(floatPosition);
        } else if (floatPosition != m_reportedFloatPosition) {
            move(ToLogicalPixels(floatPosition.x(), ratio), ToLogicalPixels(floatPosition.y(), ratio));
        }
        m_reportedFloatPosition = floatPosition;
        m_floatedBefore = true;
    } else {
        // Remembered for ToggleDocking, which returns a floating bar to this edge.
        m_lastDockedEdge = state.dockState;
        Qt::ToolBarArea area = AreaOfEdge(state.dockState);
        // Adopting only on a real change of area keeps the bar's place when the window system
        // repeats the state it already has.
        if (isFloating() || m_frame->toolBarArea(this) != area) {
            m_frame->AdoptToolbar(this, area);
            FloatingChanged(false);
            ApplyVisibility();
        }
    }
    m_reportedDock = state.dockState;
}

void ToolbarWindow::Float(QPoint devicePosition) {
    // Qt floats a toolbar only by a drag; a frameless tool window is what its own floating toolbar is.
    // It never takes the keyboard: the keys stay with the frame, whose menus and accelerators they are.
    qreal ratio = DevicePixelRatioOf(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    move(ToLogicalPixels(devicePosition.x(), ratio), ToLogicalPixels(devicePosition.y(), ratio));
    FloatingChanged(true);
    ApplyVisibility();
}

// Switches between floating and the last docked edge. If the window system no longer allows the
// target, nothing happens and the bar stays where it is.
void ToolbarWindow::ToggleDocking() {
    HostToolbar state;
    if (m_frame == nullptr || !IsAlive() || !HostGetToolbar(Handle(), &state)) {
        return;
    }
    if (isFloating()) {
        if ((state.allowedDocking & m_lastDockedEdge) == 0) {
            return;
        }
        m_frame->AdoptToolbar(this, AreaOfEdge(m_lastDockedEdge));
        FloatingChanged(false);
        ApplyVisibility();
        return;
    }
    if ((state.allowedDocking & DOCK_FLOAT) == 0) {
        return;
    }
    // Where it floated last; the first time a little below and right of where it is docked.
    qreal ratio = DevicePixelRatioOf(this);
    // Offset by the bar's height in both directions: a bar 30 high at (100, 50) on the screen
    // first floats at (130, 80).
    QPoint first = mapToGlobal(QPoint(0, 0)) + QPoint(height(), height());
    Float(m_floatedBefore ? m_reportedFloatPosition
                          : QPoint(ToDevicePixels(first.x(), ratio), ToDevicePixels(first.y(), ratio)));
}

void ToolbarWindow::FloatingChanged(bool /*floating*/) {
    if (m_dragging) {
        m_settlePending = true; // Qt's drag owns the geometry until the button is released
        return;
    }
    Settle();
}

void ToolbarWindow::Settle() {
    m_settlePending = false;
    if (isFloating()) {
        // The toolbar's layout keeps its own margin round the buttons, the same on every side; margins
        // of the widget as well would be counted in its size but not in where the buttons go.
        m_panel->SetWrapLength(m_panel->WrapLengthForRows(1));
        adjustSize();
    } else {
        m_panel->SetWrapLength(0);
        m_panel->SetOrientation(orientation());
        unsetCursor();
    }
    ReportDockState();
}

void ToolbarWindow::ReportDockState() {
    if (!IsAlive() || m_dragging || m_frame == nullptr) {
        return;
    }
    qreal ratio = DevicePixelRatioOf(this);
    UINT dock = isFloating() ? DOCK_FLOAT : EdgeOfArea(m_frame->toolBarArea(this));
    // Only a floating bar has a position to report; docked, the point is (0, 0) and the comparison
    // below ignores it.
    QPoint position =
        isFloating() ? QPoint(ToDevicePixels(x(), ratio), ToDevicePixels(y(), ratio)) : QPoint();
    if (dock == m_reportedDock && (dock != DOCK_FLOAT || position == m_reportedFloatPosition)) {
        return;
    }
    // Recorded before the call goes out, so that a nested or queued change compares with the new
    // state.
    m_reportedDock = dock;
    if (dock == DOCK_FLOAT) {
        m_reportedFloatPosition = position;
        m_floatedBefore = true;
    } else {
        m_lastDockedEdge = dock;
    }
    HWND hWnd = Handle();
    POINT floatPosition{position.x(), position.y()};
    Host().CallWindowSystem([hWnd, dock, floatPosition] { HostToolbarDocked(hWnd, dock, floatPosition); });
}

void ToolbarWindow::ReportSize() {
    if (!IsAlive()) {
        return;
    }
    // The whole bar counts as the client area here, including the gripper and margins.
    QSize size = DeviceSizeOf(this);
    HWND hWnd = Handle();
    Host().CallWindowSystem([hWnd, size] { HostSetClientSize(hWnd, size.width(), size.height()); });
}

void ToolbarWindow::Hover(int index) {
    // Entering a button cancels the "nothing hot" report that leaving the previous one had
    // scheduled.
    m_leavePending = false;
    HWND hWnd = Handle();
    Host().CallWindowSystem([hWnd, index] { HostToolbarHover(hWnd, index); });
}

bool ToolbarWindow::ShowTooltip(int index, QEvent* event) {
    auto* help = static_cast<QHelpEvent*>(event);
    std::string text;
    // The text is needed at once, so this call cannot be queued like the others. While the window
    // system is calling the host, no tooltip is shown.
    if (IsAlive() && Host().CanCallWindowSystem() && HostToolbarTooltip(Handle(), index, &text)) {
        QToolTip::showText(help->globalPos(), QString::fromStdString(text), ButtonAt(index));
    } else {
        QToolTip::hideText();
    }
    // Handled in either case, so Qt does not go on to show a tooltip of its own.
    return true;
}

bool ToolbarWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QToolButton*>(watched);
    if (button == nullptr || !IsAlive()) {
        return QToolBar::eventFilter(watched, event);
    }
    int index = button->property("felvaroIndex").toInt();
    switch (event->type()) {
    case QEvent::Enter:
        Hover(index);
        break;
    case QEvent::Leave:
        // Moving from one button to the next leaves one before entering the other: no "nothing hot"
        // in between.
        m_leavePending = true;
        // Runs after the events already being delivered: going from button 2 to 3 reports just 3,
        // while leaving the bar reports -1.
        QTimer::singleShot(0, this, [this] {
            if (m_leavePending) {
                Hover(-1);
            }
        });
        break;
    case QEvent::ToolTip:
        return ShowTooltip(index, event);
    default:
        break;
    }
    return QToolBar::eventFilter(watched, event);
}

// Only the right and bottom edges resize. With a width of 200 the right strip starts at x 196, and
// in the corner the right edge wins.
ToolbarWindow::ResizeEdge ToolbarWindow::EdgeAt(QPoint position) const {
    if (position.x() >= width() - FloatingBorderPx) {
        return ResizeEdge::Right;
    }
    if (position.y() >= height() - FloatingBorderPx) {
        return ResizeEdge::Bottom;
    }
    return ResizeEdge::None;
}

// Returns true when the event belongs to resizing and must not reach QToolBar. A press on an edge
// stores it in m_resizing, moves reflow the panel, and the release ends it.
bool ToolbarWindow::HandleResizeMouse(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    QPoint position = mouse->position().toPoint();
    switch (event->type()) {
    case QEvent::MouseMove:
        if (m_resizing == ResizeEdge::Right) {
            // At least 1, because 0 would mean a single unwrapped line: dragging far to the left
            // gives one button a row instead.
            m_panel->SetWrapLength(std::max(1, position.x() - m_panel->x()));
        } else if (m_resizing == ResizeEdge::Bottom) {
            // With the pointer 50 below the panel's top and lines of 22, this asks for two rows.
            // The bounds keep out a division by zero and a request for no rows.
            int rows = std::max(1, (position.y() - m_panel->y()) / std::max(1, m_panel->LineThickness()));
            m_panel->SetWrapLength(m_panel->WrapLengthForRows(rows));
        } else {
            ResizeEdge edge = EdgeAt(position);
            if (edge == ResizeEdge::None) {
                unsetCursor();
            } else {
                setCursor(edge == ResizeEdge::Right ? Qt::SizeHorCursor : Qt::SizeVerCursor);
            }
            // Not consumed: a move that only updates the cursor may also be part of Qt's own drag.
            return false;
        }
        adjustSize();
        return true;
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton || EdgeAt(position) == ResizeEdge::None) {
            return false;
        }
        m_resizing = EdgeAt(position);
        return true;
    case QEvent::MouseButtonRelease:
        if (m_resizing == ResizeEdge::None) {
            return false;
        }
        m_resizing = ResizeEdge::None;
        return true;
    default:
        return false;
    }
}

bool ToolbarWindow::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // A press that starts resizing returns here, so it does not set m_dragging below.
        if (isFloating() && HandleResizeMouse(event)) {
            return true;
        }
        break;
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && GripperRect().contains(mouse->position().toPoint())) {
            ToggleDocking();
            return true;
        }
        break;
    }
    default:
        break;
    }
    // A press on the gripper may start a drag; where the bar ends up is known once the button is up.
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Set for a left press anywhere on the bar itself, before Qt handles it, so that changes
        // made during a drag are already held back.
        m_dragging = true;
    } else if (event->type() == QEvent::MouseButtonRelease && m_dragging) {
        m_dragging = false;
        // QToolBar::event below has yet to handle this release. The timer runs after it, when Qt
        // has dropped the bar at its final place. A drag that only moved a floating bar has
        // nothing to settle and just reports the position.
        QTimer::singleShot(0, this, [this] {
            if (m_settlePending) {
                Settle();
            } else {
                ReportDockState();
            }
        });
    }
    return QToolBar::event(event);
}

void ToolbarWindow::closeEvent(QCloseEvent* event) {
    // The close box or Alt+F4 on the floating toolbar: the bar is hidden as the frame's toggle hides it,
    // so the toggle's check mark follows and the next toggle shows it again.
    event->ignore();
    if (IsAlive()) {
        HWND hWnd = Handle();
        Host().CallWindowSystem([hWnd] { ShowWindow(hWnd, SW_HIDE); });
    }
}

void ToolbarWindow::resizeEvent(QResizeEvent* event) {
    QToolBar::resizeEvent(event);
    // Covers sizes set by the frame, by adjustSize and by the user's resizing alike.
    ReportSize();
}

void ToolbarWindow::moveEvent(QMoveEvent* event) {
    QToolBar::moveEvent(event);
    // Moves within a dock area are not reported, and during a drag ReportDockState itself holds
    // back until the release.
    if (isFloating()) {
        ReportDockState();
    }
}
