#include "pages/search/search_model.h"

#include "documents/search_document.h"
#include "store/collation.h"

#include <algorithm>
#include <numeric>

namespace vx::pages {

void SearchModel::setResult(store::SearchResult result, QHash<QString, store::AccountCurrency> currencies)
{
    beginResetModel();
    m_result = std::move(result);
    m_currencies = std::move(currencies);
    m_order.resize(m_result.rows.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    applySort();
    endResetModel();
}

const store::FoundEntry* SearchModel::entryAt(int row) const
{
    if (row < 0 || row >= int(m_order.size()))
        return nullptr;
    return &m_result.rows[size_t(m_order[size_t(row)])];
}

int SearchModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int SearchModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 6;
}

QVariant SearchModel::data(const QModelIndex& index, int role) const
{
    const store::FoundEntry* e = entryAt(index.row());
    if (!e)
        return {};
    if (role == Qt::DisplayRole)
        return documents::searchCells(*e, m_currencies.value(e->account).sign).value(index.column());
    if (role == Qt::TextAlignmentRole && (index.column() == 3 || index.column() == 4))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant SearchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return documents::searchColumns().value(section);
    return {};
}

void SearchModel::sort(int column, Qt::SortOrder order)
{
    Q_EMIT layoutAboutToBeChanged();
    m_sortColumn = column;
    m_sortOrder = order;
    std::iota(m_order.begin(), m_order.end(), 0);
    applySort();
    Q_EMIT layoutChanged();
}

void SearchModel::applySort()
{
    const auto& rows = m_result.rows;
    // Ties keep the stored order (date, then ID); texts in Russian order.
    const auto less = [&](int a, int b) {
        const store::FoundEntry& x = rows[size_t(a)];
        const store::FoundEntry& y = rows[size_t(b)];
        switch (m_sortColumn) {
        case 1: return store::russianCompare(x.account, y.account) < 0;
        case 2: return store::russianCompare(x.description, y.description) < 0;
        case 3: return x.income < y.income;
        case 4: return x.expense < y.expense;
        case 5: return store::russianCompare(x.comment, y.comment) < 0;
        default: return x.date < y.date;
        }
    };
    if (m_sortOrder == Qt::AscendingOrder)
        std::stable_sort(m_order.begin(), m_order.end(), less);
    else
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) { return less(b, a); });
}

} // namespace vx::pages
