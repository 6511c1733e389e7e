/*
 * Implements the debt store: the overview totals and due flags, the register with optional
 * currency conversion, and the debt writes. Each write opens a WriteTransaction and checks the
 * debt through checkDebt. It then touches the money posting, the loans row and, on change or
 * delete, the repayment postings found through loans_T, and commits last. A debt's kind is stored
 * as its text in Тип and its repaid state as "Погашен" in Осталось; a debt without a term stores
 * noReturnDate() in Дата возврата.
 */
#include "store/loans.h"
#include "file/row_ids.h"

#include "file/collation.h"
#include "file/database.h"
#include "file/error.h"
#include "file/sqlite_text.h"
#include "file/transaction.h"
#include "store/accounts.h"
#include "store/amounts.h"
#include "store/limits.h"
#include "store/loan_rows.h"

#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <utility>

namespace vx::store {

using namespace loan_rows;

namespace {

const QString kNoTermText = QStringLiteral("Бессрочный");

// Maps a Тип text to 0 or 1 in DebtKind order, for indexing the per-kind arrays; any other text
// gives -1 so callers skip the row.
int kindIndex(const QString& text)
{
    const auto k = debtKindOf(text);
    return k ? int(*k) : -1;
}

// Raises the first problem checkDebt finds as a StoreError. The writes call it inside their
// transaction, before any row is written.
void throwIfRefused(Database& db, const Debt& d, bool changing)
{
    if (const auto problem = checkDebt(db, d, changing))
        throw StoreError(problem->message, kAttentionTitle);
}

// The debt's own row values.
void bindDebt(SQLite::Statement& q, const Debt& d, int first)
{
    // Fills six consecutive parameters from first: loan date, return date, account, description,
    // amount and Осталось, so both statements must list those columns in this order.
    q.bind(first, iso(d.lent));
    // A missing return date is stored as noReturnDate(), the marker that the readers compare
    // against.
    q.bind(first + 1, iso(d.returnDate.value_or(noReturnDate())));
    q.bind(first + 2, sql::utf8(d.account));
    q.bind(first + 3, sql::utf8(d.description));
    q.bind(first + 4, i64(d.amount.kopecks()));
    // Осталось gets either "Погашен" or empty text.
    q.bind(first + 5, sql::utf8(d.repaid ? kRepaidText : QString()));
}

} // namespace

QString debtKindText(DebtKind kind)
{
    return kind == DebtKind::OwedToYou ? QStringLiteral("Вам должны") : QStringLiteral("Вы должны");
}

std::optional<DebtKind> debtKindOf(const QString& text)
{
    if (text == debtKindText(DebtKind::OwedToYou))
        return DebtKind::OwedToYou;
    if (text == debtKindText(DebtKind::YouOwe))
        return DebtKind::YouOwe;
    return std::nullopt;
}

QString debtPostingText(DebtKind kind, const QString& description)
{
    return (kind == DebtKind::OwedToYou ? QStringLiteral("Отдано в долг, ") : QStringLiteral("Взято в долг, ")) +
           description;
}

QString spentPostingText(const QString& description)
{
    return QStringLiteral("Долг потрачен, ") + description;
}

QString repaymentPostingText(const QDate& lent, const QString& description)
{
    return QStringLiteral("Возврат долга от ") + shortDate(lent) + QStringLiteral(", ") + description;
}

// ---- The overview -------------------------------------------------------------------------

std::array<QString, 2> openDebtTotals(const Database& db)
{
    std::array<QString, 2> out;
    // The inner joins leave out debts whose account name is gone. Rows arrive ordered by kind,
    // then by currency sign in Russian collation, which sets the order of each kind's items.
    SQLite::Statement q(db.sql(), R"(
        SELECT l."Тип", v."Обозначение", SUM(l."Долг")
        FROM loans l JOIN accounts a ON l."Счет" = a."Название" JOIN valutes v ON a."Валюта_ID" = v.ID
        WHERE l."Осталось" <> ?
        GROUP BY l."Тип", v."Обозначение"
        ORDER BY l."Тип", v."Обозначение" COLLATE RU)");
    q.bind(1, sql::utf8(kRepaidText));
    // A SUM past the 64-bit range makes SQLite throw; that error becomes the user-facing
    // StoreError, and any other is rethrown as is.
    const auto step = [&] {
        try {
            return q.executeStep();
        } catch (const SQLite::Exception& e) {
            throwIfOverflow(e);
            throw;
        }
    };
    while (step()) {
        const int i = kindIndex(sql::text(q.getColumn(0)));
        if (i < 0)
            continue;
        // Items of one kind are joined by ", " in the order the rows arrive.
        if (!out[size_t(i)].isEmpty())
            out[size_t(i)] += QStringLiteral(", ");
        out[size_t(i)] += Money::fromKopecks(q.getColumn(2).getInt64()).withSign(sql::text(q.getColumn(1)));
    }
    for (QString& t : out)
        if (t.isEmpty())
            t = Money().text();
    return out;
}

std::array<bool, 2> debtsDue(const Database& db, const QDate& today)
{
    std::array<bool, 2> out{};
    // Due means open, something still owed, a return date on or before today and not the no-term
    // marker; ISO date texts compare in date order. DISTINCT yields each kind at most once.
    SQLite::Statement due(db.sql(), R"(SELECT DISTINCT "Тип" FROM loans
        WHERE "Осталось" <> ? AND "Долг" > 0 AND "Дата возврата" <= ? AND "Дата возврата" <> ?)");
    due.bind(1, sql::utf8(kRepaidText));
    due.bind(2, iso(today));
    due.bind(3, iso(noReturnDate()));
    while (due.executeStep())
        if (const int i = kindIndex(sql::text(due.getColumn(0))); i >= 0)
            out[size_t(i)] = true;
    return out;
}

DebtsOverview loadDebtsOverview(const Database& db, const QDate& today)
{
    return {openDebtTotals(db), debtsDue(db, today)};
}

// ---- The register -------------------------------------------------------------------------

bool DebtRow::noTerm() const
{
    return returnDate == noReturnDate();
}

bool DebtRow::due() const
{
    // daysLeft < 1 includes today: a debt due back today has daysLeft 0 and counts as due.
    return !repaid && !paidOff() && !noTerm() && daysLeft < 1;
}

QString DebtRow::returnText() const
{
    return noTerm() ? kNoTermText : shortDate(returnDate);
}

QString DebtRow::statusText() const
{
    if (repaid)
        return kRepaidText;
    // A debt repaid in full has no days left to count, whatever its term.
    if (noTerm() || paidOff())
        return QStringLiteral("-");
    return store::daysText(daysLeft);
}

std::optional<std::size_t> DebtRegister::indexOf(qint64 id) const
{
    // Linear search by ID; nothing when the debt is not among the loaded rows.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id)
            return i;
    return std::nullopt;
}

DebtRegister loadDebtRegister(const Database& db, const DebtView& view, const QDate& today)
{
    const SQLite::Database& sql = db.sql();
    DebtRegister reg;
    // Kept as the total line when the view has no rows.
    const QString zeroLine = QStringLiteral("Сумма долгов: ") + Money().text() + QLatin1Char(' ');
    reg.totalLine = zeroLine;

    // The chosen currency; one that cannot be found shows the debts' own currencies.
    double targetRate = 0.0;
    QString targetSign;
    if (view.currencyId) {
        SQLite::Statement c(sql, R"(SELECT "Обозначение", "Курс" FROM valutes WHERE ID = ?)");
        c.bind(1, i64(*view.currencyId));
        // A currency with rate 0 is treated as not found, so the division below never divides by
        // 0.
        if (c.executeStep() && c.getColumn(1).getDouble() != 0.0) {
            targetSign = sql::text(c.getColumn(0));
            targetRate = c.getColumn(1).getDouble();
            reg.converted = true;
        }
    }

    // A debt whose account is gone is not listed; of two accounts of one name the first counts.
    const bool desc = view.order == SortOrder::Descending;
    // The subquery picks the lowest-ID account of that name, so each debt joins at most one
    // currency; a debt with no such account drops out of the inner join.
    std::string text = R"(
        SELECT l.ID, l."Счет_ID", l."Дата займа", l."Дата возврата", l."Счет", l."Описание",
               l."Сумма", l."Возвращено", l."Долг", l."Осталось", v."Обозначение", v."Курс"
        FROM loans l JOIN valutes v ON v.ID =
            (SELECT a."Валюта_ID" FROM accounts a WHERE a."Название" = l."Счет" ORDER BY a.ID LIMIT 1)
        WHERE l."Тип" = ?)";
    if (!view.account.isEmpty())
        text += R"( AND l."Счет" = ?)";
    // ID breaks ties between debts lent on the same day, in the same direction as the date.
    text += desc ? R"( ORDER BY l."Дата займа" DESC, l.ID DESC)" : R"( ORDER BY l."Дата займа", l.ID)";
    SQLite::Statement q(sql, text);
    q.bind(1, sql::utf8(debtKindText(view.kind)));
    if (!view.account.isEmpty())
        q.bind(2, sql::utf8(view.account));

    long double owedTotal = 0; // kopecks of the shown currency, at full precision
    QString oneSign;
    while (q.executeStep()) {
        DebtRow r;
        r.id = q.getColumn(0).getInt64();
        r.postingId = q.getColumn(1).getInt64();
        r.lent = dateOf(q.getColumn(2));
        r.returnDate = dateOf(q.getColumn(3));
        r.account = sql::text(q.getColumn(4));
        r.description = sql::text(q.getColumn(5));
        r.repaid = sql::text(q.getColumn(9)) == kRepaidText;
        // An unreadable return date gives 0 days. The no-term marker gives a large negative count,
        // but due() and statusText() test noTerm() first.
        r.daysLeft = r.returnDate.isValid() ? int(today.daysTo(r.returnDate)) : 0;
        const qint64 sum = q.getColumn(6).getInt64();
        const qint64 returned = q.getColumn(7).getInt64();
        const qint64 owed = q.getColumn(8).getInt64();
        if (reg.converted) {
            // Both rates at full precision, as in every other converted view.
            const long double factor = static_cast<long double>(q.getColumn(11).getDouble()) / targetRate;
            r.sum = Money::fromRoundedKopecks(sum * factor);
            r.returned = Money::fromRoundedKopecks(returned * factor);
            r.owed = Money::fromRoundedKopecks(owed * factor);
            r.sign = targetSign;
            owedTotal += owed * factor;
        } else {
            r.sum = Money::fromKopecks(sum);
            r.returned = Money::fromKopecks(returned);
            r.owed = Money::fromKopecks(owed);
            r.sign = sql::text(q.getColumn(10));
            owedTotal += owed;
        }
        // The single-sign total uses the last row's sign. In the converted view every row has the
        // target sign, and within one account all rows join the same currency.
        oneSign = r.sign;
        reg.rows.push_back(std::move(r));
    }
    // With no rows the zero line set above is returned.
    if (reg.rows.empty())
        return reg;

    // Only the every-account, own-currency view can mix currencies, so only it totals per sign.
    if (view.account.isEmpty() && !reg.converted) {
        // Currencies are never added together: the open debts per currency, as on the overview.
        std::vector<std::pair<QString, Money>> perSign;
        for (const DebtRow& r : reg.rows) {
            // Debts marked repaid are skipped here; the other branch adds every row's Долг, which
            // the writes keep at 0 for those debts.
            if (r.repaid)
                continue;
            auto it = std::find_if(perSign.begin(), perSign.end(), [&](const auto& p) { return p.first == r.sign; });
            if (it == perSign.end())
                perSign.emplace_back(r.sign, r.owed);
            else
                it->second += r.owed;
        }
        // Signs are sorted with russianCompare to match the overview's RU collation.
        std::sort(perSign.begin(), perSign.end(),
                  [](const auto& a, const auto& b) { return russianCompare(a.first, b.first) < 0; });
        QStringList items;
        for (const auto& [sign, owed] : perSign)
            items << owed.withSign(sign);
        reg.totalLine =
            items.isEmpty() ? zeroLine : QStringLiteral("Сумма долгов: ") + items.join(QStringLiteral(", "));
    } else {
        // owedTotal is rounded once at the end, so it may differ by a kopeck from the sum of the
        // rounded rows.
        reg.totalLine = QStringLiteral("Сумма долгов: ") + Money::fromRoundedKopecks(owedTotal).withSign(oneSign);
    }
    return reg;
}

// ---- Writing debts ------------------------------------------------------------------------

std::optional<DebtProblem> checkDebt(const Database& db, const Debt& d, bool changing)
{
    // The checks run in this order and only the first problem is returned. A return date before
    // the loan date fails; the same day passes. On change an empty account is allowed because
    // changeDebt fills in the stored one.
    if (d.returnDate && d.lent.daysTo(*d.returnDate) < 0)
        return DebtProblem{DebtField::LentDate, changing
                                                    ? QStringLiteral("Ошибка в полях 'Дата займа', 'Дата возврата'.")
                                                    : QStringLiteral("Ошибка в полях дата займа, дата возврата.")};
    if (!changing && d.account.isEmpty())
        return DebtProblem{DebtField::Account, QStringLiteral("Выберите счет.")};
    // A named account must still exist, on change as well as on create.
    if (!d.account.isEmpty() && !accountExists(db, d.account))
        return DebtProblem{DebtField::Account, accountMissingMessage(d.account)};
    if (d.amount.isZero())
        return DebtProblem{DebtField::Amount, changing ? QStringLiteral("Необходимо указать сумму")
                                                       : QStringLiteral("Необходимо указать сумма.")};
    if (exceedsMaxAmount(d.amount))
        return DebtProblem{DebtField::Amount, maxAmountMessage()};
    return std::nullopt;
}

qint64 createDebt(Database& db, const Debt& d)
{
    SQLite::Database& sql = db.sql();
    // The checks run inside the transaction, so the account test and the writes see the same state
    // of the file.
    WriteTransaction tx(sql);
    throwIfRefused(db, d, false);
    const qint64 posting = insertPosting(sql, d.account, d.lent, debtPostingText(d.kind, d.description),
                                         postingIncome(d.kind, d.amount), postingExpense(d.kind, d.amount));
    // A borrowed amount already spent gets a second, expense posting of the same amount. The loans
    // row does not refer to it, so deleteDebt leaves it in place.
    if (d.spent && d.kind == DebtKind::YouOwe)
        insertPosting(sql, d.account, d.lent, spentPostingText(d.description), Money(), d.amount);
    SQLite::Statement q(sql, R"(INSERT INTO loans ("Тип", "Дата займа", "Дата возврата", "Счет", "Описание", "Сумма",
                                                   "Осталось", "Счет_ID", "Возвращено", "Долг", ID)
                                VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?))");
    q.bind(1, sql::utf8(debtKindText(d.kind)));
    bindDebt(q, d, 2);
    q.bind(8, i64(posting));
    // A new debt has no repayments, so Возвращено is 0 and Долг is the whole amount, or 0 when it
    // is created already repaid.
    q.bind(9, i64(d.repaid ? 0 : d.amount.kopecks()));
    bindNewRowId(q, 10, sql, "loans");
    q.exec();
    const qint64 id = sql.getLastInsertRowid();
    // This throws before the commit when the account's totals would pass their limit.
    requireTotalsWithin(db, {d.account});
    tx.commit();
    return id;
}

void changeDebt(Database& db, qint64 id, const Debt& d)
{
    SQLite::Database& sql = db.sql();
    WriteTransaction tx(sql);
    const std::optional<StoredDebt> old = readDebt(sql, id);
    if (!old)
        throw missingRecordError();
    Debt edited = d;
    // The checks and the posting see the values that will be stored: the stored kind, and the
    // stored account when none was chosen.
    edited.kind = old->kind; // a debt keeps its kind
    if (edited.account.isEmpty())
        edited.account = old->account;
    throwIfRefused(db, edited, true);

    updatePosting(sql, old->postingId, edited.account, edited.lent, debtPostingText(edited.kind, edited.description),
                  postingIncome(edited.kind, edited.amount), postingExpense(edited.kind, edited.amount));
    SQLite::Statement q(sql, R"(UPDATE loans SET "Дата займа" = ?, "Дата возврата" = ?, "Счет" = ?, "Описание" = ?,
                                       "Сумма" = ?, "Осталось" = ?, "Долг" = ? WHERE ID = ?)");
    bindDebt(q, edited, 1);
    // Долг uses the stored Возвращено: a new Сумма of 800.00 with 300.00 returned gives 500.00. It
    // goes negative when the amount drops below what was returned, which paidOff() treats as
    // nothing left.
    q.bind(7, i64(edited.repaid ? 0 : (edited.amount - old->returned).kopecks()));
    q.bind(8, i64(id));
    q.exec();

    // The repayment postings name the debt by its loan date and description.
    SQLite::Statement rename(sql, R"(UPDATE money SET "Описание" = ?
                                     WHERE ID IN (SELECT "Счет_ID" FROM loans_T WHERE ID_loan = ?))");
    // Every repayment posting of this debt gets its text rebuilt from the new loan date and
    // description.
    rename.bind(1, sql::utf8(repaymentPostingText(edited.lent, edited.description)));
    rename.bind(2, i64(id));
    rename.exec();
    requireTotalsWithin(db, {edited.account});
    tx.commit();
}

std::optional<Debt> loadDebtForEdit(const Database& db, qint64 id)
{
    SQLite::Statement q(db.sql(), R"(SELECT "Тип", "Дата займа", "Дата возврата", "Счет", "Описание", "Сумма",
                                            "Осталось" FROM loans WHERE ID = ?)");
    q.bind(1, i64(id));
    if (!q.executeStep())
        return std::nullopt;
    Debt d;
    d.kind = debtKindOf(sql::text(q.getColumn(0))).value_or(DebtKind::OwedToYou);
    d.lent = dateOf(q.getColumn(1));
    const QDate back = dateOf(q.getColumn(2));
    // Both the no-term marker and an unreadable date load as no return date.
    if (back.isValid() && back != noReturnDate())
        d.returnDate = back;
    d.account = sql::text(q.getColumn(3));
    d.description = sql::text(q.getColumn(4));
    d.amount = Money::fromKopecks(q.getColumn(5).getInt64());
    d.repaid = sql::text(q.getColumn(6)) == kRepaidText;
    return d;
}

bool deleteDebt(Database& db, qint64 id)
{
    SQLite::Database& sql = db.sql();
    WriteTransaction tx(sql);
    const std::optional<StoredDebt> old = readDebt(sql, id);
    if (!old)
        return false;
    // Repayment postings are deleted first because they are found through loans_T; then the
    // repayments, the debt's own posting and the loans row follow.
    deleteById(sql, R"(DELETE FROM money WHERE ID IN (SELECT "Счет_ID" FROM loans_T WHERE ID_loan = ?))", id);
    deleteById(sql, "DELETE FROM loans_T WHERE ID_loan = ?", id);
    deleteById(sql, "DELETE FROM money WHERE ID = ?", old->postingId);
    deleteById(sql, "DELETE FROM loans WHERE ID = ?", id);
    tx.commit();
    return true;
}

} // namespace vx::store
