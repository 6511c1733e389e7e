/*
 * Reads and writes accounts, together with the rows that name an account by its text name.
 * Balances come from one query that joins each account to its kept totals in account_totals and
 * its currency in valutes. The three parts are added with checked 64-bit arithmetic, and a total
 * stored as a non-integer is re-summed from the entries. Each write first passes checkAccount
 * through acceptedInput. Renames and deletes then run in one WriteTransaction and rewrite the
 * entries, transfer descriptions, loans and plans that carry the name.
 */
#include "store/accounts.h"
#include "file/change_listener.h"
#include "file/row_ids.h"

#include "file/collation.h"
#include "file/database.h"
#include "file/error.h"
#include "file/sqlite_text.h"
#include "file/transaction.h"
#include "file/undo.h"
#include "store/currencies.h"
#include "store/limits.h"

#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <functional>

namespace vx::store {

namespace {

// The entries' sums of one account read in full: for a kept total that is not a whole number,
// which only a damaged file or a sum past the 64-bit counter leaves.
std::pair<std::int64_t, std::int64_t> summedEntries(const Database& db, const QString& account)
{
    // IFNULL turns the NULL that SUM gives over no rows into 0. A SUM of integers that overflows
    // raises an SQLite error here rather than a REAL, and readBalances' catch block sees it, since
    // this runs inside its loop.
    SQLite::Statement q(db.sql(), R"(SELECT IFNULL(SUM("Приход"), 0), IFNULL(SUM("Расход"), 0)
                                     FROM money WHERE "Счет" = ?)");
    q.bind(1, sql::utf8(account));
    q.executeStep();
    return {q.getColumn(0).getInt64(), q.getColumn(1).getInt64()};
}

// Each account's balance is its start amount and its two kept totals, one row a account; the
// three parts are added here, since SQLite would turn an overflowing sum into an inexact REAL.
std::vector<AccountBalance> readBalances(const Database& db, const char* where, const std::function<void(SQLite::Statement&)>& bind)
{
    // `where` is a parenthesised subquery aliased as `a`, so each caller chooses which accounts
    // are read and in what slice. Column 7 is 1 only when both kept totals are stored as integers.
    // An account with no totals row counts as integer zero through IFNULL.
    SQLite::Statement q(db.sql(), std::string(R"(
        SELECT a.ID, a."Название", a."Начальный баланс", IFNULL(t.income, 0), IFNULL(t.expense, 0),
               a."Валюта_ID", IFNULL(v."Обозначение", ''),
               typeof(IFNULL(t.income, 0)) = 'integer' AND typeof(IFNULL(t.expense, 0)) = 'integer'
        FROM )") + where + R"( a
        LEFT JOIN account_totals t ON t.account = a."Название"
        LEFT JOIN valutes v ON v.ID = a."Валюта_ID"
        ORDER BY a."Название" COLLATE RU, a.ID)");
    // Any placeholders belong to the subquery, because the outer statement has none of its own;
    // parameter 1 is the caller's.
    bind(q);
    std::vector<AccountBalance> rows;
    try {
        while (q.executeStep()) {
            AccountBalance r;
            r.id = q.getColumn(0).getInt64();
            r.name = sql::text(q.getColumn(1));
            std::int64_t balance = q.getColumn(2).getInt64();
            std::pair<std::int64_t, std::int64_t> sums{q.getColumn(3).getInt64(), q.getColumn(4).getInt64()};
            // If a total was stored as a REAL (for example 1.0e19), the kept sums cannot be
            // trusted, so this account's entries are summed again from money.
            if (q.getColumn(7).getInt() == 0)
                sums = summedEntries(db, r.name);
            // For example, a start of 10000 kopecks, income 50000 and expense 20000 gives 10000 +
            // 50000 = 60000, then 60000 − 20000 = 40000 kopecks. A step past the int64 range
            // throws instead of wrapping.
            if (__builtin_add_overflow(balance, sums.first, &balance)
                || __builtin_sub_overflow(balance, sums.second, &balance))
                throw StoreError(sumOverflowMessage(), kAttentionTitle);
            r.balance = Money::fromKopecks(balance);
            r.currencyId = q.getColumn(5).getInt64();
            r.sign = sql::text(q.getColumn(6));
            rows.push_back(std::move(r));
        }
    } catch (const SQLite::Exception& e) {
        // Every SQLite error, including the overflow from summedEntries, goes to throwIfOverflow
        // first and is rethrown unchanged if it returns.
        throwIfOverflow(e);
        throw;
    }
    return rows;
}

} // namespace

// In SQLite a negative LIMIT means no limit, so the default -1 reads every account. The inner
// ORDER BY matches the outer one, so a positive limit keeps the first accounts as the page shows
// them.
std::vector<AccountBalance> accountBalances(const Database& db, int limit)
{
    return readBalances(db, R"((SELECT * FROM accounts ORDER BY "Название" COLLATE RU, ID LIMIT ?))",
                        [&](SQLite::Statement& q) { q.bind(1, limit); });
}

std::optional<AccountBalance> accountBalance(const Database& db, const QString& name)
{
    // ORDER BY ID LIMIT 1 picks the lowest ID when two accounts share the exact name.
    const std::vector<AccountBalance> rows = readBalances(
        db, R"((SELECT * FROM accounts WHERE "Название" = ? ORDER BY ID LIMIT 1))",
        [&](SQLite::Statement& q) { q.bind(1, sql::utf8(name)); });
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

QHash<QString, AccountCurrency> accountCurrencies(const Database& db)
{
    SQLite::Statement q(db.sql(), R"(
        SELECT a."Название", v."Обозначение", v."Курс", a."Валюта_ID"
        FROM accounts a LEFT JOIN valutes v ON v.ID = a."Валюта_ID" ORDER BY a.ID)");
    // Rows come in ID order and a name already in the map is skipped, so the lowest-ID account of
    // a shared name wins. A missing valutes row leaves the rate NULL; that account gets `known`
    // false, an empty sign and rate 1.0.
    QHash<QString, AccountCurrency> map;
    while (q.executeStep()) {
        const QString name = sql::text(q.getColumn(0));
        if (map.contains(name))
            continue;
        AccountCurrency c;
        c.known = !q.getColumn(2).isNull();
        c.currencyId = q.getColumn(3).getInt64();
        c.sign = c.known ? sql::text(q.getColumn(1)) : QString();
        c.rate = c.known ? q.getColumn(2).getDouble() : 1.0;
        map.insert(name, c);
    }
    return map;
}

qint64 accountEntryCount(const Database& db, const QString& name)
{
    SQLite::Statement q(db.sql(), "SELECT entries FROM account_totals WHERE account = ?");
    q.bind(1, sql::utf8(name));
    // An account without a totals row has no counted entries and yields 0.
    return q.executeStep() ? q.getColumn(0).getInt64() : 0;
}

QStringList accountNames(const Database& db)
{
    // ID breaks ties between names the RU collation puts in the same place, matching the order of
    // accountBalances.
    SQLite::Statement q(db.sql(), R"(SELECT "Название" FROM accounts ORDER BY "Название" COLLATE RU, ID)");
    QStringList names;
    while (q.executeStep())
        names << sql::text(q.getColumn(0));
    return names;
}

AccountsOverview loadAccountsOverview(const Database& db)
{
    // Totals are grouped by sign text with a linear search, which keeps first-seen order. For
    // example, accounts in руб. 10, $ 5 and руб. 3 give [руб. 13, $ 5]. Accounts whose currency
    // row is missing share one total under the empty sign.
    AccountsOverview o;
    o.accounts = accountBalances(db);
    for (const AccountBalance& a : o.accounts) {
        auto it =
            std::find_if(o.totals.begin(), o.totals.end(), [&](const CurrencyTotal& t) { return t.sign == a.sign; });
        if (it == o.totals.end())
            o.totals.push_back({a.sign, a.balance});
        else
            it->total += a.balance;
    }
    return o;
}

QString totalsText(const std::vector<CurrencyTotal>& totals)
{
    QStringList items;
    for (const CurrencyTotal& t : totals)
        items << t.total.withSign(t.sign);
    return items.join(QStringLiteral(", "));
}

QString totalLine(const std::vector<CurrencyTotal>& totals)
{
    return QStringLiteral("Сумма: ") + totalsText(totals);
}

std::optional<Account> findAccount(const Database& db, qint64 id)
{
    SQLite::Statement q(db.sql(),
                        R"(SELECT ID, "Название", "Начальный баланс", "Валюта_ID" FROM accounts WHERE ID = ?)");
    // An unknown ID returns no row and so nothing.
    q.bind(1, static_cast<int64_t>(id));
    if (!q.executeStep())
        return std::nullopt;
    return Account{q.getColumn(0).getInt64(), sql::text(q.getColumn(1)), Money::fromKopecks(q.getColumn(2).getInt64()),
                   q.getColumn(3).getInt64()};
}

QString transferToText(const QString& account)
{
    return kTransferToPrefix + account;
}

QString transferFromText(const QString& account)
{
    return kTransferFromPrefix + account;
}

namespace {
AccountProblem problem(AccountField field, const char* message)
{
    // Every message built this way carries kErrorTitle.
    return {field, QString::fromUtf8(message), kErrorTitle};
}

// The dialog's amount field repairs its text to a number; an empty text is read as 0.
std::optional<Money> startBalance(const QString& amountText)
{
    // Whitespace-only text counts as an empty field. Any other text goes to Money::parse, whose
    // empty result checkAccount reports as a non-number.
    if (amountText.trimmed().isEmpty())
        return Money();
    return Money::parse(amountText);
}

bool nameTaken(const Database& db, const QString& name, qint64 editingId)
{
    // Names are few; folding them here keeps the comparison the same as the program's order.
    SQLite::Statement q(db.sql(), R"(SELECT "Название" FROM accounts WHERE ID <> ?)");
    q.bind(1, static_cast<int64_t>(editingId));
    while (q.executeStep())
        if (russianEqual(sql::text(q.getColumn(0)).trimmed(), name))
            return true;
    return false;
}

// Runs the checks and returns the values to store.
Account acceptedInput(Database& db, const AccountInput& input, qint64 editingId)
{
    // The check runs again here, so createAccount and changeAccount refuse bad input on their own.
    // The dereference of startBalance below depends on this check having passed.
    if (const auto p = checkAccount(db, input, editingId))
        throw StoreError(p->message, p->title);
    return Account{editingId, input.name.trimmed(), *startBalance(input.amountText), input.currencyId};
}

void execText(Database& db, const char* sqlText, const QString& a, const QString& b = QString())
{
    // Statements numbered ?1/?2 report two parameters and take `b`; one-parameter statements bind
    // only `a`.
    SQLite::Statement q(db.sql(), sqlText);
    q.bind(1, sql::utf8(a));
    if (q.getBindParameterCount() > 1)
        q.bind(2, sql::utf8(b));
    q.exec();
}

// The transfer halves naming an account, found through the index of transfer descriptions (the
// second condition is that index's own, so SQLite can use it) rather than by reading every entry.
constexpr const char* kRewriteTransfers =
    R"(UPDATE money SET "Описание" = ?1 WHERE "Описание" = ?2 AND substr("Описание", 1, 8) = 'Перевод ')";

} // namespace

bool accountExists(const Database& db, const QString& name)
{
    // This is an exact byte comparison, not russianEqual, so "карта" does not find "Карта".
    SQLite::Statement q(db.sql(), R"(SELECT 1 FROM accounts WHERE "Название" = ? LIMIT 1)");
    q.bind(1, sql::utf8(name));
    return q.executeStep();
}

QString accountMissingMessage(const QString& name)
{
    return QStringLiteral("Счет \"%1\" не найден.").arg(name);
}

void requireAccount(const Database& db, const QString& name)
{
    if (!accountExists(db, name))
        throw StoreError(accountMissingMessage(name), kAttentionTitle);
}

bool totalsWithinLimit(const Database& db, const QString& account)
{
    // Past the counter the triggers' additions turn into REALs.
    SQLite::Statement q(db.sql(), R"(SELECT 1 FROM account_totals WHERE account = ?1
        AND (typeof(income) <> 'integer' OR typeof(expense) <> 'integer'
             OR income NOT BETWEEN -?2 AND ?2 OR expense NOT BETWEEN -?2 AND ?2))");
    q.bind(1, sql::utf8(account));
    q.bind(2, static_cast<int64_t>(kMaxAccountTotal.kopecks()));
    return !q.executeStep();
}

void requireTotalsWithin(const Database& db, const QStringList& accounts)
{
    for (const QString& account : accounts)
        if (!totalsWithinLimit(db, account))
            throw StoreError(accountTotalMessage(account), kAttentionTitle);
}

qint64 renameEntries(Database& db, const QString& from, const QString& to)
{
    // The kept totals go over whole, so the triggers leave the renamed entries alone.
    execText(db, R"(INSERT INTO account_totals (account, income, expense, entries)
                    SELECT ?1, income, expense, entries FROM account_totals WHERE account = ?2
                    ON CONFLICT (account) DO UPDATE SET income = income + excluded.income,
                    expense = expense + excluded.expense, entries = entries + excluded.entries)",
             to, from);
    execText(db, "DELETE FROM account_totals WHERE account = ?1", from);
    SQLite::Statement move(db.sql(), R"(UPDATE money SET "Счет" = ?1 WHERE "Счет" = ?2)");
    move.bind(1, sql::utf8(to));
    move.bind(2, sql::utf8(from));
    // exec returns the number of money rows changed, which is the entry count the undo history is
    // told.
    return move.exec();
}

// These are the same rewrites changeAccount makes, but this function opens no transaction and runs
// no totals check, with undo and the listener left as the caller has them.
void moveAccountRows(Database& db, const QString& from, const QString& to)
{
    renameEntries(db, from, to);
    execText(db, kRewriteTransfers, transferToText(to), transferToText(from));
    execText(db, kRewriteTransfers, transferFromText(to), transferFromText(from));
    execText(db, R"(UPDATE loans SET "Счет" = ?1 WHERE "Счет" = ?2)", to, from);
    execText(db, R"(UPDATE plan SET "Счет" = ?1 WHERE "Счет" = ?2)", to, from);
}

std::optional<AccountProblem> checkAccount(const Database& db, const AccountInput& input, qint64 editingId)
{
    // Checks stop at the first failure, in the order the header lists. A currencyId of 0 or below
    // fails without a lookup.
    const QString name = input.name.trimmed();
    if (name.isEmpty())
        return problem(AccountField::Name, "Введите название счета");
    if (const auto p = controlCharacterProblem(name, QStringLiteral("Название счета")))
        return AccountProblem{AccountField::Name, *p, kErrorTitle};
    if (nameTaken(db, name, editingId))
        return problem(AccountField::Name, "Счет с таким названием уже есть");
    if (input.currencyId <= 0 || !findCurrency(db, input.currencyId))
        return problem(AccountField::Currency, "Выберите валюту, в которой будет вестись учет этого счета");
    const std::optional<Money> start = startBalance(input.amountText);
    if (!start)
        return problem(AccountField::Amount, "Текущая сумма должна быть числом, не более двух знаков после точки.");
    if (exceedsMaxAmount(*start))
        return AccountProblem{AccountField::Amount, maxAmountMessage(), kErrorTitle};
    return std::nullopt;
}

qint64 createAccount(Database& db, const AccountInput& input)
{
    // With editingId 0, every existing name is compared against the new one.
    const Account a = acceptedInput(db, input, 0);
    SQLite::Statement q(db.sql(),
                        R"(INSERT INTO accounts ("Название", "Начальный баланс", "Валюта_ID", ID) VALUES (?, ?, ?, ?))");
    q.bind(1, sql::utf8(a.name));
    q.bind(2, static_cast<int64_t>(a.start.kopecks()));
    q.bind(3, static_cast<int64_t>(a.currencyId));
    // The ID is filled by bindNewRowId rather than left to SQLite. The function returns the rowid
    // SQLite reports for this insert.
    bindNewRowId(q, 4, db.sql(), "accounts");
    q.exec();
    return db.sql().getLastInsertRowid();
}

void changeAccount(Database& db, qint64 id, const AccountInput& input)
{
    // Looking the account up before checking the input makes an unknown ID fail with
    // missingRecordError, not with a validation message.
    const std::optional<Account> old = findAccount(db, id);
    if (!old)
        throw missingRecordError();
    const Account a = acceptedInput(db, input, id);
    WriteTransaction tx(db.sql());
    qint64 moved = 0;
    // The comparison is exact, so a case-only change such as "карта" to "Карта" also takes the
    // rename path. nameTaken lets it through because it skips this account's own ID.
    if (a.name != old->name) {
        {
            // The inner block ends both guards before the description, loan and plan rewrites.
            // Those rewrites are therefore recorded and shared as ordinary changes, and only the
            // entry move is left out.
            const UndoHistory::Unrecorded unrecorded(db.undoHistory());
            const PausedListener unshared(db.sql()); // sent as the rename, not entry by entry
            moved = renameEntries(db, old->name, a.name);
        }
        // An older file's twin of the new name merges its totals with these.
        requireTotalsWithin(db, {a.name});
        execText(db, kRewriteTransfers, transferToText(a.name), transferToText(old->name));
        execText(db, kRewriteTransfers, transferFromText(a.name), transferFromText(old->name));
        execText(db, R"(UPDATE loans SET "Счет" = ?1 WHERE "Счет" = ?2)", a.name, old->name);
        execText(db, R"(UPDATE plan SET "Счет" = ?1 WHERE "Счет" = ?2)", a.name, old->name);
    }
    SQLite::Statement q(db.sql(),
                        R"(UPDATE accounts SET "Название" = ?, "Начальный баланс" = ?, "Валюта_ID" = ? WHERE ID = ?)");
    q.bind(1, sql::utf8(a.name));
    q.bind(2, static_cast<int64_t>(a.start.kopecks()));
    q.bind(3, static_cast<int64_t>(a.currencyId));
    q.bind(4, static_cast<int64_t>(id));
    q.exec();
    if (a.name != old->name) { // noted once all of it is written, so a failed rename notes nothing
        // The moved entries are all the account had, so every one of them is at or below the last ID.
        const qint64 lastId = db.sql().execAndGet("SELECT IFNULL(max(ID), 0) FROM money").getInt64();
        db.undoHistory().noteEntriesRenamed(old->name, a.name, moved, lastId);
        noteRenamed(db.sql(), kRenamedAccount, old->name, a.name);
    }
    tx.commit();
}

void deleteAccount(Database& db, qint64 id)
{
    const std::optional<Account> old = findAccount(db, id);
    if (!old)
        throw missingRecordError();
    // The twin check is an exact name match, the same comparison entries, loans and plans use to
    // find their account.
    SQLite::Statement twin(db.sql(), R"(SELECT EXISTS (SELECT 1 FROM accounts WHERE "Название" = ? AND ID <> ?))");
    twin.bind(1, sql::utf8(old->name));
    twin.bind(2, static_cast<int64_t>(id));
    const bool shared = twin.executeStep() && twin.getColumn(0).getInt() != 0;

    WriteTransaction tx(db.sql());
    if (!shared) {
        const QString& name = old->name;
        // First, so the triggers find no totals to take each deleted entry from.
        execText(db, "DELETE FROM account_totals WHERE account = ?1", name);
        execText(db, R"(DELETE FROM money WHERE "Счет" = ?1)", name);
        // Descriptions naming this account on other accounts' transfer legs become the fixed
        // deleted-account texts. Their amounts are untouched.
        execText(db, kRewriteTransfers, kTransferToDeleted, transferToText(name));
        execText(db, kRewriteTransfers, kTransferFromDeleted, transferFromText(name));
        // Repayments go before their loans, because the subquery finds them through the loans rows
        // deleted next.
        execText(db, R"(DELETE FROM loans_T WHERE ID_loan IN (SELECT ID FROM loans WHERE "Счет" = ?1))", name);
        execText(db, R"(DELETE FROM loans WHERE "Счет" = ?1)", name);
        execText(db, R"(DELETE FROM plan WHERE "Счет" = ?1)", name);
    }
    // Both branches remove the account row inside the same transaction.
    SQLite::Statement q(db.sql(), "DELETE FROM accounts WHERE ID = ?");
    q.bind(1, static_cast<int64_t>(id));
    q.exec();
    tx.commit();
}

} // namespace vx::store
