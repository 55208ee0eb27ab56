/*
 * Shows the window system's status bar as a row of labels inside one stretching pane area. Refresh
 * copies edges, texts and types from HostGetStatusBar into the labels, and PlacePanes turns the
 * edges, which are device pixels, into logical label geometry. When Qt resizes the pane area, the
 * event filter places the panes anew and reports the size, so that the owner can send new edges,
 * which arrive as another Refresh.
 */
#include "win32/qt/StatusBarWindow.h"

#include "win32/qt/DevicePixels.h"
#include "win32/qt/FrameWindow.h"
#include "win32/qt/QtWindowHost.h"

#include <QEvent>
#include <QLabel>

#include <algorithm>

namespace {

constexpr int PaneMarginPx = 2;

// Leading tabs centre ("\t") or right-align ("\t\t") a pane's text, as the platform's status bar does.
Qt::Alignment AlignmentOf(std::string* text) {
    // "\t\tOK" counts two tabs, loses both and is right-aligned. A third tab stays in the text.
    int tabs = 0;
    while (tabs < 2 && static_cast<size_t>(tabs) < text->size() &&
           (*text)[static_cast<size_t>(tabs)] == '\t') {
        ++tabs;
    }
    text->erase(0, static_cast<size_t>(tabs));
    Qt::Alignment horizontal = tabs == 0 ? Qt::AlignLeft : tabs == 1 ? Qt::AlignHCenter : Qt::AlignRight;
    return horizontal | Qt::AlignVCenter;
}

} // namespace

StatusBarWindow::StatusBarWindow(QtWindowHost& host, HWND hWnd, HostedWindow* parent)
    : QStatusBar(parent->ChildContainer()), HostedWindow(host, hWnd), m_paneArea(new QWidget(this)) {
    m_paneArea->installEventFilter(this);
    // Room for a line of text, the margin above and below it and two more pixels: a font 16 high
    // gives 22.
    m_paneArea->setMinimumHeight(fontMetrics().height() + 2 * PaneMarginPx + 2);
    addWidget(m_paneArea, 1);
    if (auto* frame = dynamic_cast<FrameWindow*>(parent)) {
        // The result decides who owns the geometry: in a frame the bar keeps the place the frame
        // gives it, otherwise it follows the window system's rectangle.
        m_inFrame = frame->AdoptStatusBar(this);
        // A resizable frame's status bar carries the size grip in its corner.
        setSizeGripEnabled((GetWindowLongPtr(parent->Handle(), GWL_STYLE) & WS_THICKFRAME) != 0 ||
                           (Style() & SBARS_SIZEGRIP) != 0);
    } else {
        setSizeGripEnabled((Style() & SBARS_SIZEGRIP) != 0);
    }
    hide();
    Refresh();
}

void StatusBarWindow::Changed(WindowChange change) {
    switch (change) {
    case WindowChange::StatusBar:
    case WindowChange::Text:
        Refresh();
        break;
    case WindowChange::Geometry:
        if (!m_inFrame) {
            ApplyChildGeometry();
        } else {
            // The window system's rectangle is not applied here; it is answered with the size the
            // bar really has.
            ReportSize();
        }
        break;
    default:
        HostedWindow::Changed(change);
        break;
    }
}

QLabel* StatusBarWindow::Pane(int index) const {
    return index >= 0 && index < PaneCount() ? m_panes[static_cast<size_t>(index)] : nullptr;
}

QString StatusBarWindow::PaneText(int index) const {
    QLabel* pane = Pane(index);
    return pane != nullptr ? pane->text() : QString();
}

void StatusBarWindow::Refresh() {
    HostStatusBar state;
    if (!IsAlive() || !HostGetStatusBar(Handle(), &state)) {
        return;
    }
    // Labels are reused and only added or removed at the end, so a pane keeps its label while the
    // count stays the same.
    while (m_panes.size() < state.rightEdges.size()) {
        auto* pane = new QLabel(m_paneArea);
        pane->setTextFormat(Qt::PlainText);
        // The owner sizes a pane to its text plus room for the border and a gap of a pixel or two: the
        // label's own indent (half an "x" beside a frame) would clip it.
        pane->setIndent(0);
        pane->setMargin(1);
        pane->setObjectName(QStringLiteral("pane%1").arg(m_panes.size()));
        pane->show();
        m_panes.push_back(pane);
    }
    while (m_panes.size() > state.rightEdges.size()) {
        delete m_panes.back();
        m_panes.pop_back();
    }
    m_rightEdges = state.rightEdges;
    for (size_t index = 0; index < m_panes.size(); ++index) {
        // A copy, because AlignmentOf strips the leading tabs from it. Texts and types must be at
        // least as long as the edges, which set the number of panes.
        std::string text = state.texts[index];
        Qt::Alignment alignment = AlignmentOf(&text);
        QLabel* pane = m_panes[index];
        UINT type = state.textTypes[index];
        pane->setFrameStyle((type & SBT_NOBORDERS) != 0 ? QFrame::NoFrame
                            : (type & SBT_POPOUT) != 0  ? (QFrame::Panel | QFrame::Raised)
                                                        : (QFrame::Panel | QFrame::Sunken));
        pane->setAlignment(alignment);
        pane->setText(QString::fromStdString(text));
    }
    PlacePanes();
}

void StatusBarWindow::PlacePanes() {
    qreal ratio = DevicePixelRatioOf(this);
    int areaWidth = ToDevicePixels(m_paneArea->width(), ratio);
    int left = 0;
    for (size_t index = 0; index < m_panes.size(); ++index) {
        int right = m_rightEdges[index] < 0 ? areaWidth : m_rightEdges[index];
        // Keeps edges in ascending order and inside the area: 200, 150, -1 in an area of 300 give
        // panes 0-200, 200-200 (empty) and 200-300. The inner max keeps the upper bound from
        // falling below the lower one, which std::clamp requires.
        right = std::clamp(right, left, std::max(left, areaWidth));
        QRect device(left, 0, right - left, ToDevicePixels(m_paneArea->height(), ratio));
        m_panes[index]->setGeometry(QRect(ToLogicalPixels(device.x(), ratio), 0,
                                          ToLogicalPixels(device.width(), ratio), m_paneArea->height())
                                        .adjusted(0, 0, -PaneMarginPx, 0));
        left = right;
    }
}

QSize StatusBarWindow::DeviceClientSize() const {
    qreal ratio = DevicePixelRatioOf(this);
    return QSize(ToDevicePixels(m_paneArea->width(), ratio), ToDevicePixels(height(), ratio));
}

void StatusBarWindow::ReportSize() {
    if (!IsAlive()) {
        return;
    }
    QSize size = DeviceClientSize();
    HWND hWnd = Handle();
    // The call may run later, so it carries the handle and the size by value and does not touch
    // the widget.
    Host().CallWindowSystem([hWnd, size] { HostSetClientSize(hWnd, size.width(), size.height()); });
}

bool StatusBarWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_paneArea && event->type() == QEvent::Resize) {
        PlacePanes();
        ReportSize();
    }
    return QStatusBar::eventFilter(watched, event);
}
