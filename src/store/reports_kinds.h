#pragma once

#include "store/money.h"
#include "store/reports.h"

#include <QString>
#include <vector>

// The figures of "Расходы по видам" and "Доходы по видам": income or expense of a period summed
// by kind (the entry's description), month and account, in one statement.
namespace vx::store {

class Database;

struct KindSumQuery {
    MoneySide side = MoneySide::Expense;
    ReportPeriod period;
    QString account;    // empty: every account
    bool debts = false; // debt postings and repayments counted under their own texts
};

// What one kind brought in or took out of one account in one month, in the account's currency.
struct KindAccountSum {
    QString kind; // the description trimmed; empty for entries without one
    int month = 0; // 1…12
    QString account;
    Money amount;
};

// Transfers between accounts are never counted. Rows of a zero sum are left out; the order is
// kind, month, account. A sum past the 64-bit counter throws StoreError(sumOverflowMessage()).
std::vector<KindAccountSum> kindSums(const Database& db, const KindSumQuery& query);

// The SQL condition (over the column expression d) true for a transfer half, and for a debt
// posting or repayment: the descriptions the program writes for its own rows.
std::string transferCondition(const std::string& d);
std::string debtCondition(const std::string& d);

} // namespace vx::store
