#include "store/home.h"

#include "store/amounts.h"
#include "store/database.h"
#include "store/limits.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace vx::store {

namespace {
int kindIndex(const std::string& kind)
{
    const QString k = QString::fromStdString(kind);
    return k == kOwedToYou ? 0 : (k == kYouOwe ? 1 : -1);
}
} // namespace

std::vector<AccountBalance> homeAccounts(Database& db)
{
    return accountBalances(db, kHomeAccountRows);
}

std::array<QString, 2> homeDebtTotals(Database& db)
{
    std::array<QString, 2> debtTotals;
    // Open debts per kind and currency; amounts in different currencies are never added up.
    SQLite::Statement totals(db.sql(), R"(
        SELECT l."Тип", v."Обозначение", SUM(l."Долг")
        FROM loans l JOIN accounts a ON l."Счет" = a."Название" JOIN valutes v ON a."Валюта_ID" = v.ID
        WHERE l."Осталось" <> ?
        GROUP BY l."Тип", v."Обозначение"
        ORDER BY l."Тип", v."Обозначение" COLLATE RU)");
    totals.bind(1, kRepaid.toStdString());
    const auto step = [&] {
        try {
            return totals.executeStep();
        } catch (const SQLite::Exception& e) {
            throwIfOverflow(e);
            throw;
        }
    };
    while (step()) {
        const int i = kindIndex(totals.getColumn(0).getString());
        if (i < 0)
            continue;
        QString& text = debtTotals[i];
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += Money::fromKopecks(totals.getColumn(2).getInt64())
                    .withSign(QString::fromStdString(totals.getColumn(1).getString()));
    }
    for (QString& t : debtTotals)
        if (t.isEmpty())
            t = Money().text();
    return debtTotals;
}

std::array<bool, 2> homeDebtsDue(Database& db, const QDate& today)
{
    std::array<bool, 2> debtDue{};
    // A debt is due from its return date on; one without a term (2001-01-01) or marked repaid never is.
    const std::string todayIso = isoDate(today).toStdString();
    SQLite::Statement due(db.sql(), R"(SELECT DISTINCT "Тип" FROM loans
        WHERE "Осталось" <> ? AND "Долг" > 0 AND "Дата возврата" <= ? AND "Дата возврата" <> ?)");
    due.bind(1, kRepaid.toStdString());
    due.bind(2, todayIso);
    due.bind(3, isoDate(noReturnDate()).toStdString());
    while (due.executeStep())
        if (const int i = kindIndex(due.getColumn(0).getString()); i >= 0)
            debtDue[i] = true;
    return debtDue;
}

bool homePlanDue(Database& db, const QDate& today)
{
    SQLite::Statement plan(db.sql(), R"(SELECT EXISTS (SELECT 1 FROM plan WHERE "Дата по плану" <= ?))");
    plan.bind(1, isoDate(today).toStdString());
    return plan.executeStep() && plan.getColumn(0).getInt() != 0;
}

HomeSummary loadHomeSummary(Database& db, const QDate& today)
{
    HomeSummary s;
    s.accounts = homeAccounts(db);
    s.debtTotals = homeDebtTotals(db);
    s.debtDue = homeDebtsDue(db, today);
    s.planDue = homePlanDue(db, today);
    return s;
}

} // namespace vx::store
