/*
 * Keeps a debt's repayments in loans_T, each paired with a money row posted to the debt's account,
 * and recomputes the debt's stored totals with storeTotals after every write. loadRepayments
 * builds the list the RepaymentList methods read: the rows, their sum and what is still owed.
 * Create, change and delete each run in one write transaction: they read the stored repayment or
 * debt, write the money row before the loans_T row, and commit only after the totals are stored.
 */
#include "file/database.h"
#include "file/row_ids.h"
#include "file/error.h"
#include "file/sqlite_text.h"
#include "file/transaction.h"
#include "store/accounts.h"
#include "store/limits.h"
#include "store/loan_rows.h"
#include "store/loans.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

// The repayments of a debt: each write keeps the debt's Возвращено and Долг with it.
namespace vx::store {

using namespace loan_rows;

QString RepaymentList::totalLine() const
{
    return QStringLiteral("Сумма возвратов: ") + sum.text() + QStringLiteral(" ,Долг: ") + owed.text() +
           QLatin1Char(' ');
}

// A linear scan where the first row with the ID wins; nothing when no row has it.
std::optional<std::size_t> RepaymentList::indexOf(qint64 id) const
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id)
            return i;
    return std::nullopt;
}

// owed + sum is the debt's stored amount, and the replaced row's amount, when found, is taken out
// before the new one is added. A write that does not raise the total is never reported. With a
// debt of 1000.00 and 600.00 repaid, a new 500.00 gives 1100.00 and an excess of 100.00; replacing
// a 200.00 row by 300.00 gives 700.00 and nothing.
std::optional<Money> RepaymentList::excessAfter(Money amount, std::optional<qint64> replacing) const
{
    Money previous;
    if (replacing)
        if (const auto i = indexOf(*replacing))
            previous = rows[*i].amount;
    const Money debt = owed + sum;
    const Money after = sum - previous + amount;
    if (after <= sum || after <= debt)
        return std::nullopt;
    return after - debt;
}

// Rows come by date, then ID. owed is the debt's Сумма minus their total; when the debt row is
// gone, owed and sign keep their defaults.
RepaymentList loadRepayments(const Database& db, qint64 debtId)
{
    const SQLite::Database& sql = db.sql();
    RepaymentList list;
    SQLite::Statement q(sql, R"(SELECT ID, "Счет_ID", "Дата", "Сумма" FROM loans_T WHERE ID_loan = ?
                                ORDER BY "Дата", ID)");
    q.bind(1, i64(debtId));
    while (q.executeStep()) {
        Repayment r;
        r.id = q.getColumn(0).getInt64();
        r.postingId = q.getColumn(1).getInt64();
        r.date = dateOf(q.getColumn(2));
        r.amount = Money::fromKopecks(q.getColumn(3).getInt64());
        list.sum += r.amount;
        list.rows.push_back(r);
    }
    SQLite::Statement d(sql, R"(SELECT l."Сумма", IFNULL((SELECT v."Обозначение" FROM accounts a
                                    JOIN valutes v ON v.ID = a."Валюта_ID" WHERE a."Название" = l."Счет"
                                    ORDER BY a.ID LIMIT 1), '')
                                FROM loans l WHERE l.ID = ?)");
    d.bind(1, i64(debtId));
    if (d.executeStep()) {
        list.owed = Money::fromKopecks(d.getColumn(0).getInt64()) - list.sum;
        list.sign = sql::text(d.getColumn(1));
    }
    return list;
}

// Zero is refused only for a new repayment, so a change may set an amount to zero; the maximum
// holds for both.
std::optional<QString> checkRepayment(Money amount, bool changing)
{
    if (!changing && amount.isZero())
        return QStringLiteral("Сумма не может быть нулевой.");
    if (exceedsMaxAmount(amount))
        return maxAmountMessage();
    return std::nullopt;
}

namespace {
void throwIfRefused(Money amount, bool changing)
{
    if (const auto message = checkRepayment(amount, changing))
        throw StoreError(*message, kAttentionTitle);
}

struct StoredRepayment {
    qint64 postingId = 0;
    qint64 debtId = 0;
};

// Счет_ID holds the ID of the repayment's money row, not an account's.
std::optional<StoredRepayment> readRepayment(SQLite::Database& sql, qint64 id)
{
    SQLite::Statement q(sql, R"(SELECT "Счет_ID", ID_loan FROM loans_T WHERE ID = ?)");
    q.bind(1, i64(id));
    if (!q.executeStep())
        return std::nullopt;
    return StoredRepayment{q.getColumn(0).getInt64(), q.getColumn(1).getInt64()};
}
} // namespace

// Refusals come in order: the amount, a missing debt, then a missing account.
qint64 createRepayment(Database& db, qint64 debtId, const QDate& date, Money amount)
{
    SQLite::Database& sql = db.sql();
    WriteTransaction tx(sql);
    throwIfRefused(amount, false);
    const std::optional<StoredDebt> debt = readDebt(sql, debtId);
    if (!debt)
        throw missingRecordError();
    requireAccount(db, debt->account);
    const qint64 posting = insertPosting(sql, debt->account, date, repaymentPostingText(debt->lent, debt->description),
                                         repaymentIncome(debt->kind, amount), repaymentExpense(debt->kind, amount));
    SQLite::Statement q(sql, R"(INSERT INTO loans_T ("Счет_ID", ID_loan, "Дата", "Сумма", ID) VALUES (?, ?, ?, ?, ?))");
    q.bind(1, i64(posting));
    q.bind(2, i64(debtId));
    q.bind(3, iso(date));
    q.bind(4, i64(amount.kopecks()));
    bindNewRowId(q, 5, sql, "loans_T");
    q.exec();
    const qint64 id = sql.getLastInsertRowid();
    // The debt's totals are recomputed from all its rows, then the account's totals are checked
    // while the transaction is still open.
    storeTotals(sql, debtId);
    requireTotalsWithin(db, {debt->account});
    tx.commit();
    return id;
}

void changeRepayment(Database& db, qint64 repaymentId, const QDate& date, Money amount)
{
    SQLite::Database& sql = db.sql();
    WriteTransaction tx(sql);
    throwIfRefused(amount, true);
    const std::optional<StoredRepayment> rep = readRepayment(sql, repaymentId);
    if (!rep)
        throw missingRecordError();
    const std::optional<StoredDebt> debt = readDebt(sql, rep->debtId);
    if (!debt)
        throw missingRecordError();
    requireAccount(db, debt->account);
    // The posting follows the debt's present account and description.
    updatePosting(sql, rep->postingId, debt->account, date, repaymentPostingText(debt->lent, debt->description),
                  repaymentIncome(debt->kind, amount), repaymentExpense(debt->kind, amount));
    // The repayment keeps its debt and its money row; only the date and amount change.
    SQLite::Statement q(sql, R"(UPDATE loans_T SET "Дата" = ?, "Сумма" = ? WHERE ID = ?)");
    q.bind(1, iso(date));
    q.bind(2, i64(amount.kopecks()));
    q.bind(3, i64(repaymentId));
    q.exec();
    storeTotals(sql, rep->debtId);
    requireTotalsWithin(db, {debt->account});
    tx.commit();
}

// Neither the amount nor the account is checked. The money row goes first, then the repayment, and
// the totals are recomputed without it.
void deleteRepayment(Database& db, qint64 repaymentId)
{
    SQLite::Database& sql = db.sql();
    WriteTransaction tx(sql);
    const std::optional<StoredRepayment> rep = readRepayment(sql, repaymentId);
    if (!rep)
        throw missingRecordError();
    deleteById(sql, "DELETE FROM money WHERE ID = ?", rep->postingId);
    deleteById(sql, "DELETE FROM loans_T WHERE ID = ?", repaymentId);
    storeTotals(sql, rep->debtId);
    tx.commit();
}

} // namespace vx::store
