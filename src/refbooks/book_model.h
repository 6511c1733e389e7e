#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace vx::refbooks {

// One line of a reference book's grid: the hidden ID and the texts of the visible columns.
struct BookRow {
    qint64 id = 0;
    QStringList cells;
};

// The grid of a reference book: column 0 is the row's ID (kept hidden by the view), the others
// the cells in the order of the headers. Filled anew on every refresh.
class BookModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // headers: the visible columns' captions.
    explicit BookModel(QStringList headers, QObject* parent = nullptr);

    void setRows(std::vector<BookRow> rows);
    qint64 idAt(int row) const;
    // -1 when no row has this ID.
    int rowOf(qint64 id) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_headers;
    std::vector<BookRow> m_rows;
};

} // namespace vx::refbooks
