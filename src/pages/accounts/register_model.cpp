#include "pages/accounts/register_model.h"

#include <QColor>

#include <algorithm>

namespace vx::pages {

RegisterModel::RegisterModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void RegisterModel::setRegister(store::Register reg)
{
    beginResetModel();
    m_reg = std::move(reg);
    endResetModel();
}

void RegisterModel::setOrder(store::SortOrder order)
{
    beginResetModel();
    m_reg.setOrder(order);
    endResetModel();
}

void RegisterModel::showIn(const std::optional<store::ShownCurrency>& currency)
{
    beginResetModel();
    m_reg.showIn(currency);
    endResetModel();
}

bool RegisterModel::applyWritten(store::Database& db, const std::vector<qint64>& ids)
{
    beginResetModel();
    const bool applied = m_reg.applyWritten(db, ids);
    endResetModel();
    return applied;
}

int RegisterModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_reg.size());
}

int RegisterModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RegisterModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto row = std::size_t(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Id:
            return m_reg.id(row);
        case Account:
            return m_reg.account();
        case Date:
            return m_reg.dateText(row);
        case Description:
            return m_reg.description(row);
        case Income:
            return m_reg.incomeText(row);
        case Expense:
            return m_reg.expenseText(row);
        case Balance:
            return m_reg.balanceText(row);
        case Comment:
            return m_reg.comment(row);
        default:
            return {};
        }
    case Qt::ForegroundRole:
        if (index.column() >= Date && m_reg.negative(row))
            return kNegative;
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() >= Income && index.column() <= Balance)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QString RegisterModel::widestAmountText(Column column) const
{
    if (m_reg.empty())
        return {};
    store::Money highest;
    store::Money lowest;
    for (std::size_t i = 0; i < m_reg.size(); ++i) {
        const store::Money m =
            column == Income ? m_reg.income(i) : column == Expense ? m_reg.expense(i) : m_reg.balance(i);
        highest = std::max(highest, m);
        lowest = std::min(lowest, m);
    }
    const QString high = highest.withSign(m_reg.sign());
    const QString low = lowest.withSign(m_reg.sign());
    return low.size() > high.size() ? low : high;
}

QVariant RegisterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        static const char* const names[] = {"ID",     "Счет",   "Дата",    "Описание",
                                            "Приход", "Расход", "Остаток", "Комментарий"};
        return QString::fromUtf8(names[section]);
    }
    // Amount titles stand over their right-aligned values.
    if (role == Qt::TextAlignmentRole && section >= Income && section <= Balance)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

} // namespace vx::pages
