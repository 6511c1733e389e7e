#include "pages/planning/plan_model.h"

namespace vx::pages {

PlanModel::PlanModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void PlanModel::setRegister(store::PlanRegister reg)
{
    beginResetModel();
    m_reg = std::move(reg);
    endResetModel();
}

int PlanModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_reg.rows.size());
}

int PlanModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PlanModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const store::PlanRow& row = m_reg.rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Id:
            return row.id;
        case Date:
            return row.dateText();
        case Account:
            return row.account;
        case Kind:
            return row.kind;
        case Income:
            return row.incomeText();
        case Expense:
            return row.expenseText();
        case Param:
            return row.param;
        case DaysLeft:
            return row.daysText();
        case Sign:
            return row.sign;
        default:
            return {};
        }
    case Qt::ForegroundRole:
        if (row.due() && index.column() != Param && index.column() != Sign)
            return kDue;
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == Income || index.column() == Expense || index.column() == DaysLeft)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QString PlanModel::widestAmountText(Column column) const
{
    QString widest;
    for (const store::PlanRow& row : m_reg.rows) {
        const QString text = column == Income ? row.incomeText() : row.expenseText();
        if (text.size() > widest.size())
            widest = text;
    }
    return widest;
}

QVariant PlanModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        static const char* const names[] = {"ID",     "Дата по плану", "Счет",     "Описание",   "Приход",
                                            "Расход", "Param",         "Осталось", "Обозначение"};
        return QString::fromUtf8(names[section]);
    }
    if (role == Qt::TextAlignmentRole && section == DaysLeft)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

} // namespace vx::pages
