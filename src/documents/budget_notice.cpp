/*
 * After an expense is written, checks whether its kind now exceeds its limit for that month,
 * loading the budget view only when the month has limits.
 */
#include "documents/budget_notice.h"

#include "store/amounts.h"
#include "store/budget.h"

namespace vx::documents {

std::optional<QString> overBudgetNotice(const store::Database& db, const QString& kind, const QDate& date)
{
    const QDate month = store::budgetMonth(date);
    if (!month.isValid() || !store::monthHasLimits(db, month))
        return std::nullopt;
    const store::BudgetView view = store::loadBudget(db, month);
    for (const store::BudgetRow& r : view.rows) {
        // Spending exactly at the limit gives no notice.
        if (r.side != store::MoneySide::Expense || r.kind != kind || !r.limit || r.spent <= *r.limit)
            continue;
        // The excess is spent minus limit, e.g. 11500 against 10000 gives 1500.
        return QStringLiteral("%1: превышен бюджет %2 на %3")
            .arg(kind, store::monthNameGenitive(month.month()), (r.spent - *r.limit).withSign(view.currency.sign));
    }
    return std::nullopt;
}

} // namespace vx::documents
