// The toolbar: its images, clicks, fly-by prompts and tooltips, docking at every edge, floating, a real
// drag of its gripper, and resizing while floating.
#include "GuiTestApp.h"

#include "win32/qt/ToolbarPanel.h"

#include <QLayout>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>

namespace {

// Works the toolbar by pointer input at screen points computed from the live widget and by docking
// calls on its window handle, then compares what Qt's widget reports with what the handle reports.
// Docking and floating move, turn and resize the bar, so points on it hold only until the next
// such step and are computed again for each drag. State changes are polled for, since they follow
// the input while the loop runs.
class ToolbarTest : public GuiAppFixture {
protected:
    QToolButton* Button(int index) const { return ToolbarWidget()->ButtonAt(index); }
    // The middle of the gripper: the handle at the bar's leading end, inside its margin.
    QPoint Gripper() const {
        ToolbarWindow* bar = ToolbarWidget();
        QMargins margins = bar->layout()->contentsMargins();
        // Half the style's handle extent: with an extent of 10 and a leading margin of 2 the point
        // lies 7 pixels in from the leading end, half way across the bar. A vertical bar has its
        // leading end at the top, so there the offset goes into y.
        int handle = bar->style()->pixelMetric(QStyle::PM_ToolBarHandleExtent, nullptr, bar) / 2;
        bool vertical = bar->orientation() == Qt::Vertical;
        return bar->mapToGlobal(vertical ? QPoint(bar->width() / 2, margins.top() + handle)
                                         : QPoint(margins.left() + handle, bar->height() / 2));
    }
    // Passes null for the position; a test that needs the floating position calls
    // GetToolbarDockState itself with a POINT.
    UINT DockState() const { return GetToolbarDockState(ToolbarHandle(), nullptr); }
};

TEST_F(ToolbarTest, ButtonsShowTheirPicturesCutFromTheBitmap) {
    struct Case {
        // Counts the separator too: it takes index 2 but no picture, so the third picture, the
        // blue one, is on button 3.
        int index;
        QRgb color;
    };
    // The bitmap's pictures: a red, a green and a blue square on the button face.
    const Case cases[] = {{0, qRgb(255, 0, 0)}, {3, qRgb(0, 0, 255)}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.index);
        ASSERT_NE(Button(each.index), nullptr);
        // At 16 by 15 the pixel (8, 7) is the middle and lies inside the coloured square, while
        // (1, 1) lies in the face around it and has to be transparent.
        QImage picture = Button(each.index)->icon().pixmap(QSize(16, 15)).toImage();
        EXPECT_EQ(picture.pixel(8, 7), each.color);
        EXPECT_EQ(qAlpha(picture.pixel(1, 1)), 0) << "the button face shows through";
    }
    EXPECT_EQ(Button(2), nullptr) << "index 2 is the separator";
    EXPECT_TRUE(Button(0)->autoRaise()) << "flat buttons";
}

TEST_F(ToolbarTest, ClickingAButtonSendsItsCommand) {
    ClickAt(CenterOf(Button(0)));
    ASSERT_TRUE(WaitUntil([] { return g_gui.commands == 1; }));
}

TEST_F(ToolbarTest, ButtonOfACommandNobodyHandlesIsDisabledAndDoesNothing) {
    // The button has to be seen disabled first, or the click could land while it is still enabled.
    ASSERT_TRUE(WaitUntil([this] { return !Button(1)->isEnabled(); }));
    ClickAt(CenterOf(Button(1)));
    // That no command came is true from the outset, so it cannot be polled for. The input is let
    // through first, so that a command sent by the click would be on record when checked.
    SettleInput();
    EXPECT_FALSE(FrameReceivedCommand(ID_EDIT_CUT));
}

TEST_F(ToolbarTest, HoveredButtonShowsItsPromptAndTooltip) {
    MoveMouseTo(CenterOf(Button(0)));
    EXPECT_TRUE(WaitUntil([this] { return PaneText(0) == "Count one more command"; }));
    // QToolTip's state is shared by the whole application, so the text is compared as well as the
    // visibility.
    EXPECT_TRUE(WaitUntil([] { return QToolTip::isVisible() && QToolTip::text() == "Count"; }));
    MoveMouseTo(CenterOf(ViewWidget()));
    EXPECT_TRUE(WaitUntil([this] { return PaneText(0) == "Ready"; }));
}

TEST_F(ToolbarTest, DocksAtEveryEdgeAndFloats) {
    struct Case {
        UINT edge;
        Qt::ToolBarArea area;
        Qt::Orientation orientation;
    };
    // Each case differs from the one before in both edge and orientation, so no step after the
    // first can pass on what the previous one left behind.
    const Case cases[] = {{DOCK_LEFT, Qt::LeftToolBarArea, Qt::Vertical},
                          {DOCK_BOTTOM, Qt::BottomToolBarArea, Qt::Horizontal},
                          {DOCK_RIGHT, Qt::RightToolBarArea, Qt::Vertical},
                          {DOCK_TOP, Qt::TopToolBarArea, Qt::Horizontal}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.edge);
        ASSERT_TRUE(DockToolbar(ToolbarHandle(), each.edge));
        ASSERT_TRUE(WaitUntil([&] { return FrameWidget()->toolBarArea(ToolbarWidget()) == each.area; }));
        EXPECT_FALSE(ToolbarWidget()->isFloating());
        EXPECT_EQ(ToolbarWidget()->orientation(), each.orientation);
        // The view keeps what the bar leaves, and knows its size.
        RECT client{};
        GetClientRect(ViewHandle(), &client);
        EXPECT_TRUE(WaitUntil([&] {
            // A client rectangle starts at (0, 0), so right and bottom are its width and height.
            // Both sides are read again in each poll, as the layout may still be changing.
            GetClientRect(ViewHandle(), &client);
            return client.right == ViewWidget()->width() && client.bottom == ViewWidget()->height();
        }));
        // Both rectangles are mapped to the screen so that they can be compared whatever the
        // widgets' parents are. Touching is allowed: a bar over columns 0 to 29 does not intersect
        // a view that starts at column 30.
        QRect view(ViewWidget()->mapToGlobal(QPoint(0, 0)), ViewWidget()->size());
        QRect bar(ToolbarWidget()->mapToGlobal(QPoint(0, 0)), ToolbarWidget()->size());
        EXPECT_FALSE(view.intersects(bar));
    }
    // Clear of the frame on both axes: a frame at (100, 100) of 640 by 480 has its bottomRight at
    // (739, 579), which gives (779, 619).
    QPoint floatAt = FrameWidget()->geometry().bottomRight() + QPoint(40, 40);
    ASSERT_TRUE(FloatToolbar(ToolbarHandle(), POINT{floatAt.x(), floatAt.y()}));
    ASSERT_TRUE(WaitUntil([this] { return ToolbarWidget()->isFloating() && ToolbarWidget()->isVisible(); }));
    // A floating bar is a top-level window, so pos() is in screen coordinates and compares
    // directly with the point asked for.
    EXPECT_EQ(ToolbarWidget()->pos(), floatAt);
    ASSERT_TRUE(DockToolbar(ToolbarHandle(), DOCK_TOP));
    EXPECT_TRUE(WaitUntil([this] {
        return !ToolbarWidget()->isFloating() &&
               FrameWidget()->toolBarArea(ToolbarWidget()) == Qt::TopToolBarArea;
    }));
}

TEST_F(ToolbarTest, DraggingTheGripperDocksAndFloatsTheBar) {
    // To the frame's left edge: docked there.
    QRect frame = FrameWidget()->geometry();
    Drag(Gripper(), QPoint(frame.left() + 4, frame.center().y()));
    ASSERT_TRUE(WaitUntil([this] { return DockState() == DOCK_LEFT; })) << "dock state " << DockState();
    EXPECT_EQ(FrameWidget()->toolBarArea(ToolbarWidget()), Qt::LeftToolBarArea);
    // Away from the frame: floating where it was dropped.
    QPoint away = frame.bottomRight() + QPoint(60, 60);
    // The bar is vertical now, so Gripper() finds the handle at its top, not at its left end.
    Drag(Gripper(), away);
    POINT position{};
    // The call that reports the floating state also fills in the position, so the position is
    // current when the wait succeeds.
    ASSERT_TRUE(WaitUntil([&] { return GetToolbarDockState(ToolbarHandle(), &position) == DOCK_FLOAT; }))
        << "dock state " << DockState() << ", floating " << ToolbarWidget()->isFloating()
        << ", gripper was at " << Gripper().x() << "," << Gripper().y();
    EXPECT_TRUE(ToolbarWidget()->isFloating());
    // The pointer held the bar by its gripper, so the position may miss the drop point a little:
    // 12 pixels across and 9 down add up to 21, under the limit of 40.
    EXPECT_LT((QPoint(position.x, position.y) - away).manhattanLength(), 40);
    // Back onto the top edge.
    QWidget* client = FrameWidget()->centralWidget();
    // Aims 4 pixels below the top of the central widget, not of the frame, whose top is taken by
    // the menu bar.
    Drag(Gripper(), client->mapToGlobal(QPoint(client->width() / 2, 4)));
    EXPECT_TRUE(WaitUntil([this] { return DockState() == DOCK_TOP; })) << "dock state " << DockState();
}

TEST_F(ToolbarTest, FloatingBarResizedByItsBorderFlowsIntoRows) {
    QPoint floatAt = FrameWidget()->geometry().bottomRight() + QPoint(40, 40);
    ASSERT_TRUE(FloatToolbar(ToolbarHandle(), POINT{floatAt.x(), floatAt.y()}));
    ASSERT_TRUE(WaitUntil([this] { return ToolbarWidget()->isFloating() && ToolbarWidget()->isVisible(); }));
    ToolbarWindow* bar = ToolbarWidget();
    QSize oneRow = bar->size();
    // The right border dragged in past two buttons: the buttons go to more rows.
    QPoint border = bar->mapToGlobal(QPoint(bar->width() - 2, bar->height() / 2));
    // With buttons 24 pixels wide the border moves 48 pixels to the left, too narrow for the row
    // as it was.
    Drag(border, border - QPoint(2 * Button(0)->width(), 0), 6);
    EXPECT_TRUE(WaitUntil([&] { return bar->height() > oneRow.height() && bar->width() < oneRow.width(); }))
        << bar->width() << "x" << bar->height() << " was " << oneRow.width() << "x" << oneRow.height();
    EXPECT_GT(Button(3)->y(), Button(0)->y()) << "the last button moved to a row below";
    RECT client{};
    // The client area known by handle has to follow the new height; it is polled because it may
    // catch up after the widget.
    EXPECT_TRUE(
        WaitUntil([&] { return GetClientRect(ToolbarHandle(), &client) && client.bottom == bar->height(); }));
}

} // namespace
