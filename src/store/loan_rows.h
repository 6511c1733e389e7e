#pragma once

#include "store/loans.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace SQLite {
class Column;
class Database;
} // namespace SQLite

// The rows a debt and its repayments are made of, for the store's debt modules only.
namespace vx::store::loan_rows {

inline const QString kRepaidText = QStringLiteral("Погашен");

std::int64_t i64(qint64 v);
std::string iso(const QDate& d); // yyyy-MM-dd
QDate dateOf(const SQLite::Column& c);

// The stored debt as the writes need it.
struct StoredDebt {
    qint64 id = 0;
    DebtKind kind = DebtKind::OwedToYou;
    QDate lent;
    QString account;
    qint64 postingId = 0;
    QString description;
    Money sum;
    Money returned;
    bool repaid = false;
};
std::optional<StoredDebt> readDebt(SQLite::Database& sql, qint64 id);

qint64 insertPosting(SQLite::Database& sql, const QString& account, const QDate& date, const QString& what, Money in,
                     Money out);
void updatePosting(SQLite::Database& sql, qint64 id, const QString& account, const QDate& date, const QString& what,
                   Money in, Money out);
// Runs a DELETE statement whose one parameter is an ID.
void deleteById(SQLite::Database& sql, const char* statement, qint64 id);

// The debt's posting moves the amount: out of the account when lent, into it when borrowed.
Money postingIncome(DebtKind kind, Money amount);
Money postingExpense(DebtKind kind, Money amount);
// A repayment flows back the other way.
Money repaymentIncome(DebtKind kind, Money amount);
Money repaymentExpense(DebtKind kind, Money amount);

// Stores Возвращено and Долг from the repayments; a debt marked repaid keeps Долг 0.
void storeTotals(SQLite::Database& sql, qint64 debtId);

} // namespace vx::store::loan_rows
