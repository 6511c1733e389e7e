/*
 * Serves account balances to a table view from a vector that setAccounts replaces inside a model
 * reset, so attached views re-query every index. data() returns the currency id, the name or the
 * signed balance as display text. It adds a red foreground for negative balances and right
 * alignment in the balance column, and returns an empty QVariant otherwise.
 */
#include "pages/accounts/accounts_model.h"

#include <QColor>

namespace vx::pages {

void AccountsModel::setAccounts(std::vector<store::AccountBalance> accounts)
{
    beginResetModel();
    m_accounts = std::move(accounts);
    endResetModel();
}

// A linear scan with an exact, case-sensitive comparison. With duplicate names, the first match
// wins.
int AccountsModel::rowOf(const QString& name) const
{
    for (size_t i = 0; i < m_accounts.size(); ++i)
        if (m_accounts[i].name == name)
            return int(i);
    return -1;
}

int AccountsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_accounts.size());
}

int AccountsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AccountsModel::data(const QModelIndex& index, int role) const
{
    // Invalid indexes and child indexes are rejected before m_accounts is indexed by row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const store::AccountBalance& a = m_accounts[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case CurrencyId:
            return a.currencyId;
        case Name:
            return a.name;
        case Balance:
            // The shown text comes from withSign with the row's sign, not from the bare balance.
            return a.balance.withSign(a.sign);
        }
        break;
    case Qt::ForegroundRole:
        if (index.column() == Balance && a.balance.isNegative())
            return QColor(Qt::red);
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == Balance)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        break;
    default:
        break;
    }
    return {};
}

} // namespace vx::pages
