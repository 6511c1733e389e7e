/*
 * Gathers what the home page shows of an open file: the first kHomeAccountRows account balances,
 * each debt side's total, whether a debt is due and whether a planned entry is due. Each is read
 * by its own function, and loadHomeSummary calls all four in turn.
 */
#include "store/home.h"

#include "file/database.h"
#include "store/amounts.h"
#include "store/loans.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace vx::store {

std::vector<AccountBalance> homeAccounts(const Database& db)
{
    return accountBalances(db, kHomeAccountRows);
}

std::array<QString, 2> homeDebtTotals(const Database& db)
{
    return openDebtTotals(db);
}

std::array<bool, 2> homeDebtsDue(const Database& db, const QDate& today)
{
    return debtsDue(db, today);
}

bool homePlanDue(const Database& db, const QDate& today)
{
    // EXISTS always returns one row holding 0 or 1, and the dates are compared as text.
    SQLite::Statement plan(db.sql(), R"(SELECT EXISTS (SELECT 1 FROM plan WHERE "Дата по плану" <= ?))");
    plan.bind(1, isoDate(today).toStdString());
    return plan.executeStep() && plan.getColumn(0).getInt() != 0;
}

HomeSummary loadHomeSummary(const Database& db, const QDate& today)
{
    HomeSummary s;
    s.accounts = homeAccounts(db);
    s.debtTotals = homeDebtTotals(db);
    s.debtDue = homeDebtsDue(db, today);
    s.planDue = homePlanDue(db, today);
    return s;
}

} // namespace vx::store
