/*
 * Serves the plan grid's cells from a store::PlanRegister held by value. setRegister swaps in a
 * new register inside reset, so views see a single model reset. Each Column maps to a ready-made
 * text of the row, due rows are drawn red, and widestAmountText lets the page size the money
 * columns.
 */
#include "pages/planning/plan_model.h"

namespace vx::pages {

PlanModel::PlanModel(QObject* parent)
    : RegisterTableModel({"ID", "Дата по плану", "Счет", "Описание", "Приход", "Расход", "Периодичность", "Осталось",
                          "Обозначение"},
                         parent)
{
}

void PlanModel::setRegister(store::PlanRegister reg)
{
    reset([&] { m_reg = std::move(reg); });
}

QVariant PlanModel::cell(int r, int column) const
{
    const store::PlanRow& row = m_reg.rows[std::size_t(r)];
    switch (column) {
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
        return store::periodicityText(store::periodicityOf(row.param));
    case DaysLeft:
        return row.daysText();
    case Sign:
        return row.sign;
    default:
        return {};
    }
}

bool PlanModel::red(int row, int column) const
{
    // A due row is red in every column except the periodicity and sign columns.
    return m_reg.rows[std::size_t(row)].due() && column != Param && column != Sign;
}

bool PlanModel::rightAligned(int column) const
{
    return column == Income || column == Expense || column == DaysLeft;
}

QVariant PlanModel::headerAlignment(int section) const
{
    return section == DaysLeft ? alignment(true) : QVariant();
}

QString PlanModel::widestAmountText(Column column) const
{
    QString widest;
    for (const store::PlanRow& row : m_reg.rows) {
        const QString text = column == Income ? row.incomeText() : row.expenseText();
        // This compares character counts, not pixel widths, and on a tie the earlier row's text
        // stays. Any column other than Income is read as Expense.
        if (text.size() > widest.size())
            widest = text;
    }
    return widest;
}

} // namespace vx::pages
