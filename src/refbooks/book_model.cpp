/*
 * Serves a reference book's rows to a Qt view as a flat table. Column 0 holds each row's ID and
 * the columns after it hold the row's cells in header order. setRows swaps in a whole new vector
 * inside a model reset. idAt and rowOf translate between grid row numbers and IDs for the dialog.
 */
#include "refbooks/book_model.h"

namespace vx::refbooks {

BookModel::BookModel(QStringList headers, QObject* parent) : QAbstractTableModel(parent), m_headers(std::move(headers))
{
}

void BookModel::setRows(std::vector<BookRow> rows)
{
    // The reset around the swap makes attached views drop every index and selection that pointed
    // into the old rows.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

qint64 BookModel::idAt(int row) const
{
    // Any row number outside the list, such as -1 for no selection, gives ID 0.
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].id : 0;
}

int BookModel::rowOf(qint64 id) const
{
    // Linear scan in grid order, so the first row with the ID wins if two share it.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id)
            return int(i);
    return -1;
}

int BookModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BookModel::columnCount(const QModelIndex& parent) const
{
    // One column more than the headers, for the ID: the currency book's three headers give four
    // columns.
    return parent.isValid() ? 0 : int(m_headers.size()) + 1;
}

QVariant BookModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
        return {};
    const BookRow& row = m_rows[size_t(index.row())];
    if (index.column() == 0)
        return row.id;
    // A row with fewer cells than headers shows an empty text in the missing columns.
    return row.cells.value(index.column() - 1);
}

QVariant BookModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section == 0)
        return QStringLiteral("ID");
    return m_headers.value(section - 1);
}

} // namespace vx::refbooks
