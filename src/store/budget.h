#pragma once

#include "store/currencies.h"
#include "store/money.h"
#include "store/reports.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The monthly budget: a limit per month and kind, kinds of income and of expense apart, each in
// a currency of its own; and what the month's entries of each kind came to. Kinds are matched by
// their text, as the entries hold them. Transfers and debt postings are never counted.
namespace vx::store {

class Database;

// The first day of the month the date falls in: how the budget names a month.
QDate budgetMonth(const QDate& date);

struct Limit {
    qint64 id = 0;
    QDate month; // the first day
    MoneySide side = MoneySide::Expense;
    QString kind;
    Money amount;
    qint64 currencyId = 0;
};

// The month's limits, kinds of expense first, then by kind in Russian order; rows that cannot be
// read as limits (see BudgetView::unreadable) are left out.
std::vector<Limit> listLimits(const Database& db, const QDate& month);
// Whether the month has any limit (one row read).
bool monthHasLimits(const Database& db, const QDate& month);

// What a limit may not be: an empty or reserved kind, a negative amount or one past kMaxAmount,
// an unknown currency. Nothing when it will do.
[[nodiscard]] std::optional<QString> limitProblem(const Database& db, MoneySide side, const QString& kind, Money amount, qint64 currencyId);

// Sets the month's limit of the kind (a new row, or the one there changed). Throws StoreError
// with limitProblem()'s message. Returns the row's ID.
qint64 setLimit(Database& db, const QDate& month, MoneySide side, const QString& kind, Money amount,
                qint64 currencyId);
void removeLimit(Database& db, qint64 id);

// Both fill the month in one transaction: a kind they set replaces its limit, other limits of the
// month stay. They return how many limits they set and throw StoreError when there is nothing to
// fill from.
// The previous month's limits, each in its own currency.
int copyPreviousMonth(Database& db, const QDate& month);
// What each kind came to in the three months before, on average, in the currency given, rounded
// to the kopeck. A month in which the household has no entry (before its first one, say) is left
// out of the average; a kind without entries in a month that has some counts zero for it.
int fillByAverage(Database& db, const QDate& month, qint64 currencyId);

// What the month's entries of each kind came to in the target currency: every account's sum of the
// kind converted at full-precision rates and rounded to the kopeck, then added. Sides apart; only
// kinds with a sum other than zero; in no particular order.
struct KindSum {
    MoneySide side = MoneySide::Expense;
    QString kind;
    Money amount;
};
std::vector<KindSum> spentByKind(const Database& db, const QDate& month, const Currency& target);

// The budget page's month in one currency.
enum class LimitState { None, Under, Near, Over }; // Near: 90 % of the limit and more
struct BudgetRow {
    MoneySide side = MoneySide::Expense;
    QString kind;
    qint64 limitId = 0;          // 0: no limit, the kind only had entries
    std::optional<Money> limit;  // converted into the currency shown
    Money spent;                 // spent, or received for a kind of income
    Money left() const { return limit ? *limit - spent : Money(); }
    // spent ÷ limit; nothing without a limit, or a limit of zero with nothing spent.
    std::optional<double> share() const;
    LimitState state() const;
};
struct BudgetTotals {
    Money limit; // over the kinds that have one
    Money spent; // of those kinds
    Money unplanned; // of the kinds without a limit
    Money left() const { return limit - spent; }
};
struct BudgetView {
    QDate month;
    Currency currency;
    std::vector<BudgetRow> rows; // expense kinds first, then income kinds, each side by kind
    BudgetTotals expense;
    BudgetTotals income;
    // The month's budget rows the program cannot read as limits (a negative, text or fractional
    // amount, a currency not in the book, an unknown type), said as `check` says them; they are
    // left out of the rows and of every total.
    QStringList unreadable;
    bool hasLimits() const;
};
// currencyId 0 (or one not in the book): the base currency. Three statements.
BudgetView loadBudget(const Database& db, const QDate& month, qint64 currencyId = 0);

// What `vexalor check` says of the budget. Reads only.
struct BudgetCheck {
    bool present = true; // false: a file of an earlier version, which gains the table when opened
    qint64 limits = 0;
    QStringList problems; // a line per limit the program cannot read as one
};
BudgetCheck checkBudget(const Database& db);

} // namespace vx::store
