#pragma once

#include "store/accounts.h"

#include <QAbstractTableModel>
#include <vector>

namespace vx::pages {

// The rows of the accounts grid: the currency ID (a hidden column), the name and the balance
// with its sign, red when below zero.
class AccountsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { CurrencyId, Name, Balance, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;
    void setAccounts(std::vector<store::AccountBalance> accounts);
    const store::AccountBalance& account(int row) const { return m_accounts.at(size_t(row)); }
    // The first row of exactly this name, else -1.
    int rowOf(const QString& name) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<store::AccountBalance> m_accounts;
};

} // namespace vx::pages
