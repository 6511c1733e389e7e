#pragma once

#include "controls/grid.h"
#include "store/budget.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

namespace vx::pages {

// The budget grid: a row per kind with a limit or entries in the month. The limit column is
// edited in place (BudgetLimitDelegate); an edit is handed to the page as limitEdited.
class BudgetModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Side, Kind, Limit, Spent, Left, Share, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;

    void reset(store::BudgetView view);
    const store::BudgetView& view() const { return m_view; }
    const store::BudgetRow& rowAt(int row) const { return m_view.rows.at(size_t(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

Q_SIGNALS:
    void limitEdited(int row, store::Money amount);

private:
    store::BudgetView m_view;
};

// Paints the share column as a bar (red over the limit, amber from 90 %), and edits the limit
// column with the program's decimal field.
class BudgetDelegate final : public controls::GridDelegate {
    Q_OBJECT
public:
    using controls::GridDelegate::GridDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// The share column's bar and its text, readable on each other (contrastRatio at least 4.5) and on
// the bar's empty track.
QColor shareBarColor(const store::BudgetRow& row);
QColor shareTextColor(const store::BudgetRow& row);
inline const QColor kShareTrack(235, 235, 230);
// The WCAG contrast ratio of two colours, 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);

// Colours of a row's state, shared by the grid and the home page.
QColor overLimitColor();
QColor nearLimitColor();

} // namespace vx::pages
