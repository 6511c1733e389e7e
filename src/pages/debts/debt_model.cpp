/*
 * Supplies the cells of the debt register grid and of the repayment grid. DebtModel takes each
 * cell from the loaded DebtRow's own text helpers and leaves rows, roles and painting to
 * RegisterTableModel, telling it only which cells are red and which right aligned. RepaymentModel
 * is a plain QAbstractTableModel over one RepaymentList, with the owning debt's id repeated in
 * every row. Both models replace their data whole inside a model reset.
 */
#include "pages/debts/debt_model.h"

#include "store/amounts.h"

namespace vx::pages {

DebtModel::DebtModel(store::DebtKind kind, QObject* parent)
    : RegisterTableModel({"ID", "Тип", "Дата займа", "Дата возврата", "Счет", "Счет_ID", "Описание", "Сумма",
                          "Возвращено", "Долг", "Осталось", "Обозначение"},
                         parent),
      m_kind(kind)
{
}

void DebtModel::setRegister(store::DebtKind kind, store::DebtRegister reg)
{
    // Kind and rows change inside reset's callback, so views see one reset and never old rows
    // shown under the new kind.
    reset([&] {
        m_kind = kind;
        m_reg = std::move(reg);
    });
}

QVariant DebtModel::cell(int row, int column) const
{
    const store::DebtRow& r = this->row(row);
    switch (column) {
    case Id:
        return r.id;
    case Kind:
        // Every row shows the model's kind; a register holds debts of one kind only.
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
}

bool DebtModel::red(int row, int column) const
{
    // Columns Lent through Status (2 to 10) of a due row turn red, PostingId included; Id, Kind
    // and Sign keep their colour.
    return column >= Lent && column <= Status && this->row(row).due();
}

bool DebtModel::rightAligned(int column) const
{
    // Sum, Returned, Owed and Status (7 to 10) are right aligned, and the header follows the same
    // rule.
    return column >= Sum && column <= Status;
}

QVariant DebtModel::headerAlignment(int section) const
{
    return alignment(rightAligned(section));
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
    // checkIndex rejects indexes from other models, with a parent, or with a row beyond rowCount,
    // so the unchecked rows[] lookup below stays inside the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto i = size_t(index.row());
    const store::Repayment& r = m_list.rows[i];
    // Alignment is answered for every column before the DisplayRole filter; only Amount is right
    // aligned.
    if (role == Qt::TextAlignmentRole)
        return RegisterTableModel::alignment(index.column() == Amount);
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
        // The amount text comes from the list by index rather than from the row itself.
        return m_list.amountText(i);
    default:
        return {};
    }
}

QVariant RepaymentModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The names must stay in Column order; the bounds check against ColumnCount runs before
    // names[] is read.
    static const char* const names[] = {"ID", "Счет_ID", "ID_loan", "Дата", "Сумма"};
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(names[section]);
    if (role == Qt::TextAlignmentRole)
        return RegisterTableModel::alignment(section == Amount);
    return {};
}

} // namespace vx::pages
