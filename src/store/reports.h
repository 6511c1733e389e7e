#pragma once

#include "store/accounts.h"
#include "store/money.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The figures of the reports, aggregated in SQL: each function runs a fixed number of statements
// whatever the size of the file, and none writes to it. Chosen kinds reach the statement as one
// bound value.
namespace vx::store {

class Database;

enum class MoneySide { Income, Expense };

// A period of a report: a month by days, or a whole year by months (month 0).
struct ReportPeriod {
    int year = 2000;
    int month = 0; // 1…12; 0 for the whole year
    bool byMonths() const { return month == 0; }
    QDate first() const;
    QDate last() const;
    // The number of period rows: the days of the month, or 12.
    int rowCount() const;
};

// What "Мои доходы" / "Мои расходы" sum.
struct MoneySumQuery {
    MoneySide side = MoneySide::Income;
    ReportPeriod period;
    QString account;                  // empty: every account
    std::optional<QStringList> kinds; // only entries of these kinds; nothing: every kind
    bool transfers = false;           // count transfers between accounts too
};

// A day's (or month's) sum of one account, in the account's own currency.
struct PeriodSum {
    int key = 0; // day of the month, or month of the year
    QString account;
    Money amount;
};

// One statement. Only sums above zero, ascending by key, then by account.
std::vector<PeriodSum> periodSums(const Database& db, const MoneySumQuery& query);

// A day's (or month's) income and expense of one account.
struct PeriodTurnover {
    int key = 0;
    Money income;
    Money expense;
};

// "Баланс доходов и расходов": one account, transfers never counted, ascending by key. One statement.
std::vector<PeriodTurnover> periodTurnovers(const Database& db, const QString& account, const ReportPeriod& period);

// "Динамика остатков": the account's start balance and what its entries did before and in the
// period (transfers included). Nothing when the account does not exist or has no entries at all.
struct BalanceHistory {
    Money start;                        // Начальный баланс
    Money broughtIn;                    // start + income − expense of entries before the period
    std::vector<PeriodTurnover> period; // entries in the period, by key
};
std::optional<BalanceHistory> balanceHistory(const Database& db, const QString& account, const ReportPeriod& period);


// Open debts and plans for the debt and plan reports (reports_debts.cpp).
struct DebtReportRow {
    QDate due; // Дата возврата; noReturnDate() for an open-ended debt
    QString account;
    QString description;
    Money debt;   // Долг
    QString sign; // of the account's currency; empty when unknown
};
struct SignTotal {
    QString sign;
    Money total;
};

// Debts of the kind with an outstanding amount (Долг > 0), in stored order.
std::vector<DebtReportRow> openDebts(const Database& db, const QString& kind);

struct PlanReportRow {
    QDate date; // Дата по плану
    QString account;
    QString description;
    Money amount;
    QString sign; // empty when the account or its currency is missing
};
// Plans with an amount on the side, in stored order.
std::vector<PlanReportRow> plannedRows(const Database& db, MoneySide side);

} // namespace vx::store
