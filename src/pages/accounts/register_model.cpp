/*
 * Serves the account register grid from a store::Register held by value, so the rows live in one
 * place and the view reads each cell from them only when it asks. Every change to the rows (a new
 * register, another order, another currency view, an applied write) runs inside the base class's
 * reset, so the view is told about the whole change at once. The per-row hooks mark rows with a
 * negative balance red and rows dated after the set day as later. widestAmountText gives the page
 * a text to size the amount columns by.
 */
#include "pages/accounts/register_model.h"

#include <algorithm>

namespace vx::pages {

RegisterModel::RegisterModel(QObject* parent)
    : RegisterTableModel({"ID", "Счет", "Дата", "Описание", "Приход", "Расход", "Остаток", "Комментарий"}, parent)
{
}

void RegisterModel::setRegister(store::Register reg)
{
    // The register is moved in, so the caller's object is used up.
    reset([&] { m_reg = std::move(reg); });
}

void RegisterModel::setOrder(store::SortOrder order)
{
    reset([&] { m_reg.setOrder(order); });
}

void RegisterModel::showIn(const std::optional<store::ShownCurrency>& currency)
{
    reset([&] { m_reg.showIn(currency); });
}

bool RegisterModel::applyWritten(store::Database& db, const std::vector<qint64>& ids)
{
    bool applied = false;
    // The flag is set inside the reset, so the model is reset even when the write could not be
    // applied and the caller has to read the account again.
    reset([&] { applied = m_reg.applyWritten(db, ids); });
    return applied;
}

QVariant RegisterModel::cell(int r, int column) const
{
    const auto row = std::size_t(r);
    switch (column) {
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
}

bool RegisterModel::red(int row, int column) const
{
    // The red starts at the Date column, which leaves the ID and Account columns plain; the enum
    // order makes Date through Comment match.
    return column >= Date && m_reg.negative(std::size_t(row));
}

bool RegisterModel::later(int row) const
{
    // Until setToday is called, no row counts as later.
    if (!m_today.isValid())
        return false;
    const QDate date = m_reg.date(std::size_t(row));
    return date.isValid() && date > m_today;
}

bool RegisterModel::rightAligned(int column) const
{
    // Income, Expense and Balance are next to each other in the enum, so this range covers exactly
    // those three.
    return column >= Income && column <= Balance;
}

QVariant RegisterModel::headerAlignment(int section) const
{
    // Amount titles stand over their right-aligned values.
    return rightAligned(section) ? alignment(true) : QVariant();
}

QString RegisterModel::widestAmountText(Column column) const
{
    if (m_reg.empty())
        return {};
    // Both start from a default store::Money, so that value also takes part in the max and min.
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
    // If the most negative amount's text has more characters than the largest amount's text, it is
    // returned; on a tie the largest amount's text wins.
    return low.size() > high.size() ? low : high;
}

} // namespace vx::pages
