#include "store/net_worth.h"

#include "store/amounts.h"
#include "store/currencies.h"
#include "file/database.h"
#include "file/error.h"
#include "store/home.h"
#include "store/limits.h"
#include "store/loan_rows.h"
#include "file/sqlite_text.h"

#include <QHash>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>

namespace vx::store {

namespace {

struct Rates {
    QHash<qint64, double> byCurrency;
    double target = 1.0;
    QString sign;
    // A missing currency row leaves the amount unconverted, as the finances report does.
    Money convert(Money amount, qint64 currencyId) const
    {
        return convertChecked(amount, byCurrency.value(currencyId, target), target);
    }
};

Rates ratesInto(const Database& db, qint64 currencyId)
{
    Rates r;
    bool found = false;
    for (const Currency& c : listCurrencies(db)) {
        r.byCurrency.insert(c.id, c.rate);
        if (c.id == currencyId || (!found && c.base)) {
            r.target = c.rate;
            r.sign = c.sign;
            found = found || c.id == currencyId;
        }
    }
    return r;
}

// An open debt: its kind (0 "Вам должны", 1 "Вы должны"), date, what is still owed and the
// currency of its account. Debts whose account is gone are left out, as the home page's totals do.
struct OpenDebt {
    qint64 id = 0;
    int kind = 0;
    QDate lent;
    Money owed;
    qint64 currencyId = 0;
};

std::vector<OpenDebt> debts(const Database& db)
{
    SQLite::Statement q(db.sql(), R"(
        SELECT l.ID, l."Тип", l."Дата займа", CASE WHEN l."Осталось" = ? THEN 0 ELSE IFNULL(l."Долг", 0) END,
               (SELECT a."Валюта_ID" FROM accounts a WHERE a."Название" = l."Счет" ORDER BY a.ID LIMIT 1) AS currency
        FROM loans l WHERE currency IS NOT NULL AND l."Тип" IN (?, ?))");
    q.bind(1, sql::utf8(loan_rows::kRepaidText));
    q.bind(2, sql::utf8(kOwedToYou));
    q.bind(3, sql::utf8(kYouOwe));
    std::vector<OpenDebt> out;
    while (q.executeStep()) {
        OpenDebt d;
        d.id = q.getColumn(0).getInt64();
        d.kind = sql::text(q.getColumn(1)) == kOwedToYou ? 0 : 1;
        d.lent = fromIsoDate(sql::text(q.getColumn(2)));
        d.owed = Money::fromKopecks(q.getColumn(3).getInt64());
        d.currencyId = q.getColumn(4).getInt64();
        out.push_back(d);
    }
    return out;
}

// Sums per kind and currency, each converted once.
void addDebts(NetWorth& worth, const QHash<std::pair<int, qint64>, Money>& sums, const Rates& rates)
{
    for (auto it = sums.begin(); it != sums.end(); ++it)
        (it.key().first == 0 ? worth.owedToUs : worth.weOwe) += rates.convert(it.value(), it.key().second);
}

} // namespace

HomeTotals homeTotals(const Database& db)
{
    HomeTotals t;
    const Rates rates = ratesInto(db, -1);
    t.sign = rates.sign;
    const AccountsOverview overview = loadAccountsOverview(db);
    for (const AccountBalance& a : overview.accounts)
        t.worth.accounts += rates.convert(a.balance, a.currencyId);
    t.perCurrency = overview.totals;
    QHash<std::pair<int, qint64>, Money> sums;
    for (const OpenDebt& d : debts(db))
        if (!d.owed.isZero())
            sums[{d.kind, d.currencyId}] += d.owed;
    addDebts(t.worth, sums, rates);
    return t;
}

std::vector<MonthEndWorth> netWorthByMonth(const Database& db, const QDate& first, int months, qint64 currencyId)
{
    std::vector<MonthEndWorth> out;
    if (months <= 0 || !first.isValid())
        return out;
    const Rates rates = ratesInto(db, currencyId);
    const QDate start(first.year(), first.month(), 1);
    for (int i = 0; i < months; ++i) {
        const QDate m = start.addMonths(i);
        out.push_back({QDate(m.year(), m.month(), m.daysInMonth()), {}});
    }
    const QString after = isoDate(out.front().monthEnd);
    // The month (index into out) an ISO date falls in; months after the last count as past it.
    const auto monthIndex = [&](const QDate& d) {
        return (d.year() - start.year()) * 12 + d.month() - start.month();
    };

    // Accounts: today's balance, less the turnover dated after each month's end.
    QHash<QString, std::vector<Money>> later; // per account name, turnover in month i (0 … months)
    {
        SQLite::Statement q(db.sql(), R"(
            SELECT "Счет", substr("Дата", 1, 7), IFNULL(SUM("Приход"), 0) - IFNULL(SUM("Расход"), 0)
            FROM money WHERE "Дата" > ? GROUP BY 1, 2)");
        q.bind(1, sql::utf8(after));
        try {
            while (q.executeStep()) {
                const QDate d = fromIsoDate(sql::text(q.getColumn(1)) + QStringLiteral("-01"));
                if (!d.isValid())
                    continue;
                std::vector<Money>& turnover = later[sql::text(q.getColumn(0))];
                turnover.resize(size_t(months) + 1);
                turnover[size_t(std::clamp(monthIndex(d), 1, months))] += Money::fromKopecks(q.getColumn(2).getInt64());
            }
        } catch (const SQLite::Exception& e) {
            throwIfOverflow(e);
            throw;
        }
    }
    for (const AccountBalance& a : accountBalances(db)) {
        Money balance = a.balance;
        const std::vector<Money> turnover = later.value(a.name);
        // Walk back from the newest: the balance at the end of month i leaves out months i+1 …
        std::vector<Money> atEnd(static_cast<size_t>(months));
        for (int i = months - 1; i >= 0; --i) {
            if (!turnover.empty())
                balance -= turnover[size_t(i) + 1];
            atEnd[size_t(i)] = balance;
        }
        for (int i = 0; i < months; ++i)
            out[size_t(i)].worth.accounts += rates.convert(atEnd[size_t(i)], a.currencyId);
    }

    // Debts: owed now, plus the repayments dated after the month's end; none before the debt's date.
    QHash<qint64, std::vector<Money>> repaidLater; // per debt, repayments in month i (1 … months)
    {
        SQLite::Statement q(db.sql(), R"(SELECT ID_loan, "Дата", IFNULL("Сумма", 0) FROM loans_T WHERE "Дата" > ?)");
        q.bind(1, sql::utf8(after));
        while (q.executeStep()) {
            const QDate d = fromIsoDate(sql::text(q.getColumn(1)));
            if (!d.isValid())
                continue;
            std::vector<Money>& repaid = repaidLater[q.getColumn(0).getInt64()];
            repaid.resize(size_t(months) + 1);
            repaid[size_t(std::clamp(monthIndex(d), 1, months))] += Money::fromKopecks(q.getColumn(2).getInt64());
        }
    }
    std::vector<QHash<std::pair<int, qint64>, Money>> sums(static_cast<size_t>(months));
    for (const OpenDebt& d : debts(db)) {
        Money owed = d.owed;
        const std::vector<Money> repaid = repaidLater.value(d.id);
        for (int i = months - 1; i >= 0; --i) {
            if (!repaid.empty())
                owed += repaid[size_t(i) + 1];
            if (d.lent.isValid() && d.lent <= out[size_t(i)].monthEnd && !owed.isZero())
                sums[size_t(i)][{d.kind, d.currencyId}] += owed;
        }
    }
    for (int i = 0; i < months; ++i)
        addDebts(out[size_t(i)].worth, sums[size_t(i)], rates);
    return out;
}

} // namespace vx::store
