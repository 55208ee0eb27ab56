// The toolbar control: a QToolBar whose handle is the gripper, docked in its frame's toolbar areas at any
// edge the window system allows or floating, with flat buttons cut from the toolbar's image strip.
// Hovering a button, clicking it and asking for its tooltip go to the window system, which asks the
// owner (fly-by prompts in the status bar, commands, tooltip texts). A floating toolbar can be resized
// by its right or bottom border; its buttons then flow into rows. A double click on the gripper floats a
// docked toolbar and docks a floating one at the edge it was last docked at.
#pragma once

#include "win32/HostEvents.h"
#include "win32/qt/HostedWindow.h"

#include <QToolBar>

#include <vector>

class FrameWindow;
class QToolButton;
class ToolbarPanel;

class ToolbarWindow : public QToolBar, public HostedWindow {
public:
    ToolbarWindow(QtWindowHost& host, HWND hWnd, HostedWindow* parent);

    QWidget* Widget() override { return this; }
    void Changed(WindowChange change) override;

    // The button of that toolbar index; null for a separator or a hidden button.
    QToolButton* ButtonAt(int index) const;
    ToolbarPanel* Panel() const { return m_panel; }
    // Where the gripper is drawn: at the start of the first row of buttons (empty without a gripper).
    QRect GripperRect() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    enum class ResizeEdge { None, Right, Bottom };
    struct Shape {
        std::vector<int> layout; // per button: the command, style and image it was built from
        std::vector<DWORD> images;
        QSize buttonSize;
        QSize bitmapSize;
        bool operator==(const Shape& other) const = default;
    };

    void Refresh();
    void Rebuild(const HostToolbar& state);
    void ApplyStates(const HostToolbar& state);
    void ApplyDocking();
    void Float(QPoint devicePosition);
    void ToggleDocking();
    void ReportDockState();
    void ReportSize();
    void Hover(int index);
    // Names each button for a screen reader by its tooltip, with its command's prompt as description;
    // asked of the owner once the window system can be called.
    void ScheduleAccessibleNames();
    void NameButtons();
    bool ShowTooltip(int index, QEvent* event);
    ResizeEdge EdgeAt(QPoint position) const;
    bool HandleResizeMouse(QEvent* event);
    void FloatingChanged(bool floating);
    // Margins and button rows for the state the bar is in now.
    void Settle();
    static Shape ShapeOf(const HostToolbar& state);

    FrameWindow* m_frame;
    ToolbarPanel* m_panel;
    std::vector<QToolButton*> m_buttons; // by toolbar index; null for separators and hidden buttons
    Shape m_shape;
    bool m_built = false;
    bool m_leavePending = false;
    bool m_dragging = false;
    bool m_settlePending = false;
    ResizeEdge m_resizing = ResizeEdge::None;
    UINT m_reportedDock = 0;
    QPoint m_reportedFloatPosition;
    UINT m_lastDockedEdge = DOCK_TOP;
    bool m_floatedBefore = false;
};
