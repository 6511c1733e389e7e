#pragma once

#include "file/sqlite_text.h"
#include "store/entries.h"
#include "store/money.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Column;
class Database;
} // namespace SQLite

// The money rows the entry modules share (entries.cpp, entry_transfers.cpp, entry_register.cpp),
// for the store's own use.
namespace vx::store::entry_rows {

using sql::utf8;

// A column's text read once, without a copy through std::string.
QString columnText(const SQLite::Column& c);

// An account with its currency. rate is 0 when the currency row is missing.
struct AccountInfo {
    bool found = false;
    Money start;
    qint64 currencyId = 0;
    QString sign;
    double rate = 0.0;
};
AccountInfo accountInfo(const SQLite::Database& sql, const QString& name);

struct StoredEntry {
    qint64 id = 0;
    QString account;
    std::string date; // as stored, yyyy-MM-dd
    QString description;
    Money income;
    Money expense;
    QString comment;
};
std::optional<StoredEntry> readEntry(const SQLite::Database& sql, qint64 id);

qint64 insertRow(SQLite::Database& sql, const QString& account, const QDate& date, const QString& description,
                 Money income, Money expense, const QString& comment);
void deleteRow(SQLite::Database& sql, qint64 id);

// ---- Transfers (entry_transfers.cpp) --------------------------------------------------------

enum class Fallback { First, Last };
// The other half of the transfer half is one of; nothing for any other row. Where rows of the
// same shape cannot be told apart, fallback picks them in ID order from the first or the last.
std::optional<qint64> otherHalf(const SQLite::Database& sql, const StoredEntry& half, Fallback fallback);
// Both halves, the paying one first. Returns the ID of the half on account, 0 when neither is.
qint64 writeTransfer(SQLite::Database& sql, const Entry& e, const QString& account, std::vector<qint64>* written);

} // namespace vx::store::entry_rows
