// The buttons and separators of a toolbar, laid out in one row (docked at the top or bottom), one column
// (docked at a side), or wrapped into rows while floating, so that resizing a floating toolbar reflows its
// buttons the way the platform's does.
#pragma once

#include <QWidget>

#include <vector>

class ToolbarPanel : public QWidget {
public:
    struct Item {
        QWidget* button = nullptr; // null for a separator
        int separatorPx = 0;       // width of a separator along the line
    };

    explicit ToolbarPanel(QWidget* parent);

    // Takes the buttons as children; separators are made here.
    void SetItems(const std::vector<Item>& items, QSize buttonSize);
    void SetOrientation(Qt::Orientation orientation);
    // Floating: rows no longer than lengthPx (at least one button a row). 0: one line.
    void SetWrapLength(int lengthPx);
    // The shortest row length with which the items fit in at most that many rows.
    int WrapLengthForRows(int rows) const;
    int LineThickness() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Placement {
        QWidget* widget;
        QRect rect;
        bool shown;
    };
    std::vector<Placement> Arrange(int wrapLength) const;
    static QSize Extent(const std::vector<Placement>& placements);
    void Place();

    std::vector<Item> m_items;
    std::vector<QWidget*> m_separators; // parallel to m_items
    QSize m_buttonSize{23, 22};
    Qt::Orientation m_orientation = Qt::Horizontal;
    int m_wrapLength = 0;
};
