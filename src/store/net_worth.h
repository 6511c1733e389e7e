#pragma once

#include "store/accounts.h"
#include "store/money.h"

#include <QDate>
#include <QString>
#include <vector>

// What the household is worth: its accounts, plus what it is owed, minus what it owes, in one
// currency. Every account's balance and every currency's sum of open debts is converted on its
// own at the full-precision rates, as the reports convert (convertChecked), and then added
// exactly. Rates are today's: the file keeps no history of them.
namespace vx::store {

class Database;

struct NetWorth {
    Money accounts; // the accounts' balances
    Money owedToUs; // open debts "Вам должны"
    Money weOwe;    // open debts "Вы должны"
    Money net() const { return accounts + owedToUs - weOwe; }
};

// The home page's totals, in the base currency.
struct HomeTotals {
    QString sign;                            // of the base currency
    NetWorth worth;                          // every account (not only those listed) and open debt
    std::vector<CurrencyTotal> perCurrency;  // the accounts' totals in their own currencies
    bool severalCurrencies() const { return perCurrency.size() > 1; }
};
// Three statements, whatever the number of entries.
HomeTotals homeTotals(const Database& db);

// The worth at the end of each of `months` months from the month of `first`, in the currency of
// that ID (rate and sign); an unknown ID means the base currency. A balance at a month's end is
// today's balance less the entries dated after it; a debt counts from its date, with the
// repayments dated after the month's end added back. Reads only the entries and repayments dated
// after the first month's end, besides the kept totals.
struct MonthEndWorth {
    QDate monthEnd;
    NetWorth worth;
};
std::vector<MonthEndWorth> netWorthByMonth(const Database& db, const QDate& first, int months, qint64 currencyId);

} // namespace vx::store
