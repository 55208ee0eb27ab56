/*
 * Arranges a toolbar's buttons and separators in a line or in wrapped rows. Arrange computes the
 * rectangles for a given wrap length without touching a widget, so the same code serves Place,
 * sizeHint and the search in WrapLengthForRows. The setters change one input, announce the new
 * size hint to the parent layout and place the items at once. m_separators runs parallel to
 * m_items, with null where the item is a button.
 */
#include "win32/qt/ToolbarPanel.h"

#include <QPainter>
#include <QStyleOption>

#include <algorithm>

namespace {

// A separator drawn as the style draws toolbar separators.
class ToolbarSeparator : public QWidget {
public:
    explicit ToolbarSeparator(QWidget* parent) : QWidget(parent) {}
    void SetOrientation(Qt::Orientation orientation) {
        m_orientation = orientation;
        update();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        // The style's flag names the toolbar's orientation; the line runs across it.
        if (m_orientation == Qt::Horizontal) {
            option.state |= QStyle::State_Horizontal;
        }
        style()->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &option, &painter, this);
    }

private:
    Qt::Orientation m_orientation = Qt::Horizontal;
};

} // namespace

ToolbarPanel::ToolbarPanel(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToolbarPanel::SetItems(const std::vector<Item>& items, QSize buttonSize) {
    // Only the separators belong to this class to delete; entries for buttons are null, which
    // delete accepts. Buttons of an earlier call are left to the caller.
    for (QWidget* separator : m_separators) {
        delete separator;
    }
    m_separators.clear();
    m_items = items;
    m_buttonSize = buttonSize;
    for (const Item& item : m_items) {
        QWidget* separator = nullptr;
        if (item.button != nullptr) {
            item.button->setParent(this);
            item.button->show();
        } else {
            auto* line = new ToolbarSeparator(this);
            line->SetOrientation(m_orientation);
            line->show();
            separator = line;
        }
        m_separators.push_back(separator);
    }
    updateGeometry();
    Place();
}

void ToolbarPanel::SetOrientation(Qt::Orientation orientation) {
    if (orientation == m_orientation) {
        return;
    }
    m_orientation = orientation;
    for (QWidget* separator : m_separators) {
        if (separator != nullptr) {
            // The cast holds because SetItems puts nothing but ToolbarSeparator objects or null
            // into this list.
            static_cast<ToolbarSeparator*>(separator)->SetOrientation(orientation);
        }
    }
    updateGeometry();
    Place();
}

void ToolbarPanel::SetWrapLength(int lengthPx) {
    if (lengthPx == m_wrapLength) {
        return;
    }
    m_wrapLength = lengthPx;
    updateGeometry();
    Place();
}

int ToolbarPanel::LineThickness() const {
    // Wrapped rows are horizontal whatever the orientation, so a wrap length selects the button
    // height here too.
    return m_orientation == Qt::Horizontal || m_wrapLength > 0 ? m_buttonSize.height() : m_buttonSize.width();
}

std::vector<ToolbarPanel::Placement> ToolbarPanel::Arrange(int wrapLength) const {
    // Wrapped rows are always horizontal; otherwise one line along the orientation.
    bool vertical = wrapLength == 0 && m_orientation == Qt::Vertical;
    std::vector<Placement> placements;
    int along = 0;
    int across = 0;
    int thickness = vertical ? m_buttonSize.width() : m_buttonSize.height();
    for (size_t index = 0; index < m_items.size(); ++index) {
        const Item& item = m_items[index];
        bool separator = item.button == nullptr;
        int extent = separator ? item.separatorPx : (vertical ? m_buttonSize.height() : m_buttonSize.width());
        // The test for along > 0 gives an item longer than the row a row of its own, not an empty
        // row before it. With buttons of 23x22 and a length of 50, two fit (46) and the third,
        // which would reach 69, goes to (0, 22).
        if (wrapLength > 0 && along > 0 && along + extent > wrapLength) {
            along = 0;
            across += thickness;
        }
        QWidget* widget = separator ? m_separators[index] : item.button;
        // A separator that would start a row is left out, as the platform does when it wraps.
        bool shown = !(separator && wrapLength > 0 && along == 0);
        QRect rect =
            vertical ? QRect(across, along, thickness, extent) : QRect(along, across, extent, thickness);
        placements.push_back(Placement{widget, rect, shown});
        // A separator left out takes no room, so the next button starts the row at 0.
        if (shown) {
            along += extent;
        }
    }
    return placements;
}

QSize ToolbarPanel::Extent(const std::vector<Placement>& placements) {
    QRect bounds;
    for (const Placement& placement : placements) {
        if (placement.shown) {
            bounds = bounds.united(placement.rect);
        }
    }
    // QRect's right and bottom are the last pixels inside, hence the added 1. Items left out do
    // not count.
    return bounds.isNull() ? QSize(0, 0) : QSize(bounds.right() + 1, bounds.bottom() + 1);
}

QSize ToolbarPanel::sizeHint() const {
    QSize extent = Extent(Arrange(m_wrapLength));
    // An empty panel still asks for the room of one button.
    return extent.isEmpty() ? m_buttonSize : extent;
}

// Tries each length from the longest item upwards. Four buttons 23 wide in two rows: 23 to 45 give
// four rows, 46 gives two and is returned. For one row, no length below the total of 92 is enough,
// so the total is returned. Without items the result is 0, which SetWrapLength takes as one line.
int ToolbarPanel::WrapLengthForRows(int rows) const {
    int longest = m_buttonSize.width();
    int total = 0;
    for (const Item& item : m_items) {
        int extent = item.button == nullptr ? item.separatorPx : m_buttonSize.width();
        longest = std::max(longest, extent);
        total += extent;
    }
    // The row length only grows as the number of rows shrinks: take the first length that is enough.
    for (int length = longest; length < total; length += 1) {
        int height = Extent(Arrange(length)).height();
        if (height <= rows * m_buttonSize.height()) {
            return length;
        }
    }
    return total;
}

void ToolbarPanel::Place() {
    // The wrap length decides the rows, not the panel's current width; changing the rows takes
    // SetWrapLength.
    for (const Placement& placement : Arrange(m_wrapLength)) {
        placement.widget->setGeometry(placement.rect);
        placement.widget->setVisible(placement.shown);
    }
}

void ToolbarPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Place();
}
