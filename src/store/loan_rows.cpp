/*
 * Reads and writes the rows a debt is made of: a loans row read into StoredDebt, the money posting
 * that moves a debt's amount, deletes by ID, and the recomputed repayment totals of one debt.
 * Small helpers turn Qt values into SQLite parameters as 64-bit integers and ISO date text. None
 * of these functions opens a transaction; the debt modules call them inside their own.
 */
#include "store/loan_rows.h"
#include "file/row_ids.h"

#include "file/sqlite_text.h"
#include "store/amounts.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace vx::store::loan_rows {

std::int64_t i64(qint64 v)
{
    return static_cast<std::int64_t>(v);
}

std::string iso(const QDate& d)
{
    return isoDate(d).toStdString();
}

QDate dateOf(const SQLite::Column& c)
{
    return fromIsoDate(sql::text(c));
}

std::optional<StoredDebt> readDebt(SQLite::Database& sql, qint64 id)
{
    SQLite::Statement q(sql, R"(SELECT "Тип", "Дата займа", "Счет", "Счет_ID", "Описание", "Сумма", "Возвращено",
                                       "Осталось" FROM loans WHERE ID = ?)");
    q.bind(1, i64(id));
    if (!q.executeStep())
        return std::nullopt;
    StoredDebt d;
    d.id = id;
    // An unknown Тип text falls back to OwedToYou instead of failing the read.
    d.kind = debtKindOf(sql::text(q.getColumn(0))).value_or(DebtKind::OwedToYou);
    d.lent = dateOf(q.getColumn(1));
    d.account = sql::text(q.getColumn(2));
    d.postingId = q.getColumn(3).getInt64();
    d.description = sql::text(q.getColumn(4));
    d.sum = Money::fromKopecks(q.getColumn(5).getInt64());
    d.returned = Money::fromKopecks(q.getColumn(6).getInt64());
    // Only the exact text "Погашен" in Осталось marks the debt repaid; any other text counts as
    // open.
    d.repaid = sql::text(q.getColumn(7)) == kRepaidText;
    return d;
}

qint64 insertPosting(SQLite::Database& sql, const QString& account, const QDate& date, const QString& what, Money in,
                     Money out)
{
    SQLite::Statement q(sql, R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход", "Комментарий", ID)
                                VALUES (?, ?, ?, ?, ?, '', ?))");
    q.bind(1, sql::utf8(account));
    q.bind(2, iso(date));
    q.bind(3, sql::utf8(what));
    q.bind(4, i64(in.kopecks()));
    q.bind(5, i64(out.kopecks()));
    // The ID comes from bindNewRowId for the money table; the rowid SQLite reports for this insert
    // is returned, and createDebt stores it as the debt's Счет_ID.
    bindNewRowId(q, 6, sql, "money");
    q.exec();
    return sql.getLastInsertRowid();
}

void updatePosting(SQLite::Database& sql, qint64 id, const QString& account, const QDate& date, const QString& what,
                   Money in, Money out)
{
    SQLite::Statement q(sql, R"(UPDATE money SET "Счет" = ?, "Дата" = ?, "Описание" = ?, "Приход" = ?, "Расход" = ?
                                WHERE ID = ?)");
    q.bind(1, sql::utf8(account));
    q.bind(2, iso(date));
    q.bind(3, sql::utf8(what));
    q.bind(4, i64(in.kopecks()));
    q.bind(5, i64(out.kopecks()));
    q.bind(6, i64(id));
    q.exec();
}

void deleteById(SQLite::Database& sql, const char* statement, qint64 id)
{
    SQLite::Statement q(sql, statement);
    q.bind(1, i64(id));
    q.exec();
}

// The debt's posting moves the amount: out of the account when lent, into it when borrowed.
Money postingIncome(DebtKind kind, Money amount)
{
    // Exactly one of the pair is non-zero: borrowing 500.00 gives income 500.00 and expense 0,
    // lending it gives income 0 and expense 500.00.
    return kind == DebtKind::YouOwe ? amount : Money();
}
Money postingExpense(DebtKind kind, Money amount)
{
    return kind == DebtKind::OwedToYou ? amount : Money();
}

// A repayment flows back the other way.
Money repaymentIncome(DebtKind kind, Money amount)
{
    // A repayment reverses the posting, so money lent comes back as income and money borrowed goes
    // out as expense.
    return postingExpense(kind, amount);
}
Money repaymentExpense(DebtKind kind, Money amount)
{
    return postingIncome(kind, amount);
}

// Stores Возвращено and Долг from the repayments; a debt marked repaid keeps Долг 0.
void storeTotals(SQLite::Database& sql, qint64 debtId)
{
    // Both totals are recomputed from loans_T, not adjusted from the stored values: Сумма 1000.00
    // with repayments of 300.00 and 200.00 gives Возвращено 500.00 and Долг 500.00, or Долг 0 when
    // Осталось is "Погашен".
    SQLite::Statement q(sql, R"(UPDATE loans SET
            "Возвращено" = (SELECT IFNULL(SUM("Сумма"), 0) FROM loans_T WHERE ID_loan = loans.ID),
            "Долг" = CASE WHEN "Осталось" = ? THEN 0
                          ELSE "Сумма" - (SELECT IFNULL(SUM("Сумма"), 0) FROM loans_T WHERE ID_loan = loans.ID) END
        WHERE ID = ?)");
    q.bind(1, sql::utf8(kRepaidText));
    q.bind(2, i64(debtId));
    q.exec();
}

} // namespace vx::store::loan_rows
