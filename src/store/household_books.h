#pragma once

#include "store/money.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace SQLite {
class Statement;
}

// The whole household for the exports that take every account at once: the accounts in one
// statement, and the entries stepped one at a time, so an export writes as it reads.
namespace vx::store {

class Database;

struct BooksAccount {
    qint64 id = 0;
    QString name;
    Money start;          // Начальный баланс
    QString currencyName; // empty when the account's currency row is missing
    QString sign;
    bool currencyFound = false;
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

// By ID.
std::vector<BooksAccount> loadBooksAccounts(const Database& db);

// Every entry by date, then ID (through the date index), or one account's (through the
// account index). next() reads the following row into entry(); false after the last.
class BooksEntries {
public:
    explicit BooksEntries(const Database& db);
    BooksEntries(const Database& db, const QString& account);
    ~BooksEntries();
    BooksEntries(const BooksEntries&) = delete;
    BooksEntries& operator=(const BooksEntries&) = delete;

    bool next();
    const BooksEntry& entry() const { return m_entry; }

private:
    std::unique_ptr<SQLite::Statement> m_query;
    BooksEntry m_entry;
    QByteArray m_rawAccount, m_rawDate; // as last read, so a repeated text is not decoded again
};

// Both at once, held in memory: for tests and small households only.
struct HouseholdBooks {
    std::vector<BooksAccount> accounts;
    std::vector<BooksEntry> entries;
};
HouseholdBooks loadHouseholdBooks(const Database& db);

} // namespace vx::store
