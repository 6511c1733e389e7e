#pragma once

#include "store/money.h"

#include <QString>
#include <vector>

namespace vx::store {

class Database;

struct AccountBalance {
    qint64 id = 0;
    QString name;
    Money balance;      // start balance + income − expense, in the account's own currency
    qint64 currencyId = 0;
    QString sign;       // the currency's sign, empty when the currency row is missing
};

// Accounts in Russian name order with their balances, from one statement whatever their
// number. limit < 0: all of them.
std::vector<AccountBalance> accountBalances(Database& db, int limit = -1);

} // namespace vx::store
