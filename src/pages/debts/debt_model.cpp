#include "pages/debts/debt_model.h"

#include "store/amounts.h"

namespace vx::pages {

namespace {
QVariant alignment(bool right)
{
    return int((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}
} // namespace

DebtModel::DebtModel(store::DebtKind kind, QObject* parent) : QAbstractTableModel(parent), m_kind(kind)
{
}

void DebtModel::setRegister(store::DebtKind kind, store::DebtRegister reg)
{
    beginResetModel();
    m_kind = kind;
    m_reg = std::move(reg);
    endResetModel();
}

int DebtModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_reg.rows.size());
}

int DebtModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DebtModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const store::DebtRow& r = m_reg.rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Id:
            return r.id;
        case Kind:
            return store::debtKindText(m_kind);
        case Lent:
            return store::shortDate(r.lent);
        case Return:
            return r.returnText();
        case Account:
            return r.account;
        case PostingId:
            return r.postingId;
        case Description:
            return r.description;
        case Sum:
            return r.sumText();
        case Returned:
            return r.returnedText();
        case Owed:
            return r.owedText();
        case Status:
            return r.statusText();
        case Sign:
            return r.sign;
        default:
            return {};
        }
    case Qt::ForegroundRole:
        if (index.column() >= Lent && index.column() <= Status && r.due())
            return kDue;
        return {};
    case Qt::TextAlignmentRole:
        return alignment(index.column() >= Sum && index.column() <= Status);
    default:
        return {};
    }
}

QVariant DebtModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const names[] = {"ID",       "Тип",   "Дата займа", "Дата возврата", "Счет",     "Счет_ID",
                                        "Описание", "Сумма", "Возвращено", "Долг",          "Осталось", "Обозначение"};
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(names[section]);
    if (role == Qt::TextAlignmentRole)
        return alignment(section >= Sum && section <= Status);
    return {};
}

RepaymentModel::RepaymentModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void RepaymentModel::setList(qint64 debtId, store::RepaymentList list)
{
    beginResetModel();
    m_debtId = debtId;
    m_list = std::move(list);
    endResetModel();
}

int RepaymentModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_list.rows.size());
}

int RepaymentModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RepaymentModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto i = size_t(index.row());
    const store::Repayment& r = m_list.rows[i];
    if (role == Qt::TextAlignmentRole)
        return alignment(index.column() == Amount);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Id:
        return r.id;
    case PostingId:
        return r.postingId;
    case DebtId:
        return m_debtId;
    case Date:
        return store::shortDate(r.date);
    case Amount:
        return m_list.amountText(i);
    default:
        return {};
    }
}

QVariant RepaymentModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const names[] = {"ID", "Счет_ID", "ID_loan", "Дата", "Сумма"};
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(names[section]);
    if (role == Qt::TextAlignmentRole)
        return alignment(section == Amount);
    return {};
}

} // namespace vx::pages
