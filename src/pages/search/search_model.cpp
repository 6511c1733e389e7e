/*
 * Holds the entries a search found in stored order, plus a vector of entry indexes, m_order, that
 * gives the order shown; every row lookup, cell and sort goes through it. setResult replaces
 * everything and sorts from scratch. append adds a batch at the end and merges it into the current
 * order. sort rebuilds the order for a new column. When the order changes, reorder moves the
 * persistent indexes with their entries, so selections follow the rows.
 */
#include "pages/search/search_model.h"

#include "documents/search_document.h"
#include "file/collation.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace vx::pages {

void SearchModel::setResult(store::SearchResult result, QHash<QString, store::AccountCurrency> currencies)
{
    beginResetModel();
    m_result = std::move(result);
    m_currencies = std::move(currencies);
    m_order.resize(m_result.rows.size());
    // The order starts as stored order so that stable ties stay in it, and is then sorted by the
    // current column.
    std::iota(m_order.begin(), m_order.end(), 0);
    applySort();
    endResetModel();
}

void SearchModel::append(store::SearchResult batch)
{
    // The count, totals and cancelled flag always come from the latest batch, even one with no
    // rows.
    m_result.found = batch.found;
    m_result.totals = std::move(batch.totals);
    m_result.cancelled = batch.cancelled;
    if (batch.rows.empty())
        return;
    const size_t from = m_order.size();
    // The new rows first appear at the end of the view. If sorting moves them, reorder carries the
    // view and any selections along.
    beginInsertRows({}, int(from), int(from + batch.rows.size()) - 1);
    for (store::FoundEntry& e : batch.rows) {
        m_order.push_back(int(m_result.rows.size()));
        m_result.rows.push_back(std::move(e));
    }
    endInsertRows();
    // Rows come in stored order, already the order shown by date ascending; otherwise sorted in.
    std::vector<int> inserted = m_order;
    applySort(from);
    // This runs only when the merge changed the order. Sorted by income descending, for example, a
    // new row larger than all others moves to the top.
    if (m_order != inserted) {
        std::vector<int> sorted = std::exchange(m_order, std::move(inserted));
        reorder(std::move(sorted));
    }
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
    // Cells are built on each request from the entry and its account's currency sign. A column
    // past the cells gives an empty value.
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
    m_sortColumn = column;
    m_sortOrder = order;
    std::vector<int> old = m_order;
    std::iota(m_order.begin(), m_order.end(), 0);
    applySort();
    std::swap(old, m_order);
    reorder(std::move(old));
}

void SearchModel::reorder(std::vector<int> order)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> rowOf(m_order.size());
    // rowOf maps an entry index to its row in the new order: order {2,0,1} gives rowOf[2]=0,
    // rowOf[0]=1 and rowOf[1]=2.
    for (size_t r = 0; r < order.size(); ++r)
        rowOf[size_t(order[r])] = int(r);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    // Through the current m_order, each persistent index's old row names an entry. Its new row is
    // that entry's place in the new order.
    for (const QModelIndex& i : before)
        after << index(rowOf[size_t(m_order[size_t(i.row())])], i.column());
    m_order = std::move(order);
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void SearchModel::applySort(size_t from)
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
    const auto sortIn = [&](auto&& before) {
        const auto mid = m_order.begin() + std::ptrdiff_t(from);
        // Stable sorting keeps new rows with equal keys in the order they arrived.
        std::stable_sort(mid, m_order.end(), before);
        // Merging keeps ties in stored order: the rows before `from` were stored earlier.
        std::inplace_merge(m_order.begin(), mid, m_order.end(), before);
    };
    // For descending order the arguments are swapped rather than the result reversed, so equal
    // rows keep stored order in both directions.
    if (m_sortOrder == Qt::AscendingOrder)
        sortIn(less);
    else
        sortIn([&](int a, int b) { return less(b, a); });
}

} // namespace vx::pages
