#pragma once

#include "store/money.h"

#include <QString>
#include <vector>

// The whole household in two statements, for the exports that take every account at once.
namespace vx::store {

class Database;

struct BooksAccount {
    QString name;
    Money start;          // Начальный баланс
    QString currencyName; // empty when the account's currency row is missing
    QString sign;
};

struct BooksEntry {
    qint64 id = 0;
    QString account;
    QString date; // as stored: yyyy-MM-dd
    QString description;
    Money income;
    Money expense;
    QString comment;
};

struct HouseholdBooks {
    std::vector<BooksAccount> accounts; // by ID
    std::vector<BooksEntry> entries;    // by date, then ID
};

HouseholdBooks loadHouseholdBooks(const Database& db);

} // namespace vx::store
