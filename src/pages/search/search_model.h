#pragma once

#include "store/accounts.h"
#include "store/search.h"

#include <QAbstractTableModel>
#include <QHash>
#include <vector>

namespace vx::pages {

// The rows a search found, each cell made when the view asks; sortable by any column (the rows
// themselves stay in stored order, an index map gives the order shown). Rows still coming are
// appended and sorted in; the entries selected stay selected.
class SearchModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setResult(store::SearchResult result, QHash<QString, store::AccountCurrency> currencies);
    // Adds the rows of a batch (or the rest at the end) and takes its count and totals so far.
    void append(store::SearchResult batch);
    const store::SearchResult& result() const { return m_result; }
    const QHash<QString, store::AccountCurrency>& currencies() const { return m_currencies; }
    // The entry shown at row; null outside the rows.
    const store::FoundEntry* entryAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    // Rows in [from, end) of the order sorted and merged into those before them.
    void applySort(size_t from = 0);
    // The shown order becomes `order`; persistent indexes follow their entries.
    void reorder(std::vector<int> order);
    store::SearchResult m_result;
    QHash<QString, store::AccountCurrency> m_currencies;
    std::vector<int> m_order;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace vx::pages
