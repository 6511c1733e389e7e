#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

namespace vx::controls {

// The cells of every grid: a right-aligned cell is a figure, and its amounts are shown with their
// thousands grouped (store::shownAmounts); the model keeps the plain text, as documents and CSV do.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The text a cell shows.
    static QString shownText(const QModelIndex& index);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// The table view of every list in the program: whole rows selected, one at a time, no editing in
// place, and the mouse wheel moving one row per notch (a distance of 120) and a page for any
// other distance, only while the pointer is over the rows. A cell too narrow for its text shows
// the whole text as a tooltip, any other cell the model's tooltip.
class Grid : public QTableView {
    Q_OBJECT
public:
    explicit Grid(QWidget* parent = nullptr);

    // The cell's whole text when the column cuts it, else empty.
    QString cutText(const QModelIndex& index) const;

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
};

} // namespace vx::controls
