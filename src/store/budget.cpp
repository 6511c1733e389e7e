/*
 * Keeps monthly limits in the budget table, keyed by the month text "yyyy-MM", the Тип and the
 * Вид, and sets them against what the money entries of each kind came to. Every read passes a row
 * through limitRowProblem, so a malformed row is reported and never becomes a figure; every write
 * goes through writeLimit, which validates with limitProblem and then inserts or updates on month,
 * type and kind. Sums are read per month, kind and account by accountKindSums, then converted per
 * account into one currency by convertedSums. loadBudget merges limits and sums into one row per
 * side and kind and adds up the totals; the public writers wrap writeLimit in a WriteTransaction.
 */
#include "store/budget.h"
#include "file/row_ids.h"

#include "file/collation.h"
#include "file/database.h"
#include "file/error.h"
#include "file/schema.h"
#include "file/sqlite_text.h"
#include "file/transaction.h"
#include "store/accounts.h"
#include "store/amounts.h"
#include "store/kinds.h"
#include "store/limits.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace vx::store {

namespace {
std::string monthKey(const QDate& month)
{
    // The stored Месяц form; monthOfKey reverses it by adding "-01", and a key that does not parse
    // gives an invalid QDate.
    return month.toString(QStringLiteral("yyyy-MM")).toStdString();
}

QDate monthOfKey(const QString& key)
{
    return QDate::fromString(key + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
}

// The stored Тип, named after the money column the kind's entries fill.
std::string sideKey(MoneySide side)
{
    return side == MoneySide::Income ? "Приход" : "Расход";
}

KindBook bookOf(MoneySide side)
{
    return side == MoneySide::Income ? KindBook::Income : KindBook::Expense;
}

// Kinds of expense first, then by kind.
bool rowBefore(MoneySide aSide, const QString& a, MoneySide bSide, const QString& b)
{
    if (aSide != bSide)
        return aSide == MoneySide::Expense;
    return russianCompare(a, b) < 0;
}

// A budget row with what is needed to judge it: ID, Месяц, Тип, Вид, typeof(Сумма), Сумма,
// Валюта_ID, and whether that currency is in the book.
constexpr const char* kLimitColumns = R"(b.ID, b."Месяц", b."Тип", b."Вид", typeof(b."Сумма"), b."Сумма", b."Валюта_ID",
    EXISTS (SELECT 1 FROM valutes v WHERE v.ID = b."Валюта_ID"))";

// Why the row cannot be read as a limit ("Лимит 7 («Еда»): сумма «-500».") or nothing. A row
// the program did not write this way is never turned into a figure.
std::optional<QString> limitRowProblem(SQLite::Statement& q)
{
    // Column indexes follow kLimitColumns: 0 ID, 1 month, 2 type, 3 kind, 4 typeof amount, 5
    // amount, 6 currency ID, 7 the EXISTS flag.
    const QString month = sql::text(q.getColumn(1));
    const QString side = sql::text(q.getColumn(2));
    QStringList wrong;
    // The length check plus the "-01" parse let only the seven-character "yyyy-MM" form through.
    if (month.size() != 7 || !monthOfKey(month).isValid())
        wrong << QStringLiteral("месяц «%1»").arg(month);
    if (side != QStringLiteral("Приход") && side != QStringLiteral("Расход"))
        wrong << QStringLiteral("тип «%1»").arg(side);
    // The typeof test comes first, so a real or text amount is rejected before getInt64 would
    // coerce it into a whole number.
    if (q.getColumn(4).getString() != "integer" || q.getColumn(5).getInt64() < 0
        || exceedsMaxAmount(Money::fromKopecks(q.getColumn(5).getInt64())))
        wrong << QStringLiteral("сумма «%1»").arg(sql::text(q.getColumn(5)));
    if (q.getColumn(7).getInt() == 0)
        wrong << QStringLiteral("валюта %1 не найдена").arg(sql::text(q.getColumn(6)));
    if (wrong.isEmpty())
        return std::nullopt;
    // Every problem of a row goes into one line, for example "Лимит 7 («Еда»): сумма «-500»,
    // валюта 3 не найдена."
    return QStringLiteral("Лимит %1 («%2»): %3.")
        .arg(q.getColumn(0).getInt64())
        .arg(sql::text(q.getColumn(3)), wrong.join(QStringLiteral(", ")));
}

Limit limitFrom(SQLite::Statement& q)
{
    Limit l;
    l.id = q.getColumn(0).getInt64();
    l.month = monthOfKey(sql::text(q.getColumn(1)));
    // Anything but "Приход" reads as expense; this is sound only because limitRowProblem has
    // already rejected other types.
    l.side = sql::text(q.getColumn(2)) == QStringLiteral("Приход") ? MoneySide::Income : MoneySide::Expense;
    l.kind = sql::text(q.getColumn(3));
    l.amount = Money::fromKopecks(q.getColumn(5).getInt64());
    l.currencyId = q.getColumn(6).getInt64();
    return l;
}

// The month's limits; a row that cannot be read is said in unreadable, never read as a limit.
std::vector<Limit> readLimits(const Database& db, const QDate& month, QStringList* unreadable)
{
    // Ordering by "Тип" = 'Приход' puts expense rows (0) before income rows (1), then kind in the
    // RU collation, then ID: the same order rowBefore gives.
    SQLite::Statement q(db.sql(), std::string("SELECT ") + kLimitColumns + R"( FROM budget b
        WHERE b."Месяц" = ? ORDER BY b."Тип" = 'Приход', b."Вид" COLLATE RU, b.ID)");
    q.bind(1, monthKey(month));
    std::vector<Limit> limits;
    while (q.executeStep()) {
        if (const auto problem = limitRowProblem(q)) {
            if (unreadable)
                *unreadable << *problem;
            continue;
        }
        limits.push_back(limitFrom(q));
    }
    return limits;
}

// Writes one limit: the row of the month, side and kind is changed, or a new one made.
qint64 writeLimit(Database& db, const QDate& month, MoneySide side, const QString& kind, Money amount,
                  qint64 currencyId)
{
    // A limit that fails validation throws before the statement runs, and the caller's transaction
    // is never committed.
    if (const auto problem = limitProblem(db, side, kind, amount, currencyId))
        throw StoreError(*problem, kAttentionTitle);
    // On a clash of month, type and kind, only the amount and currency change and the existing ID
    // stays; RETURNING gives the ID in both cases, so the ID bound at 6 is used only for a new
    // row.
    SQLite::Statement q(db.sql(), R"(
        INSERT INTO budget ("Месяц", "Тип", "Вид", "Сумма", "Валюта_ID", ID) VALUES (?, ?, ?, ?, ?, ?)
        ON CONFLICT ("Месяц", "Тип", "Вид") DO UPDATE SET "Сумма" = excluded."Сумма", "Валюта_ID" = excluded."Валюта_ID"
        RETURNING ID)");
    q.bind(1, monthKey(month));
    q.bind(2, sideKey(side));
    q.bind(3, sql::utf8(kind));
    q.bind(4, amount.kopecks());
    q.bind(5, static_cast<std::int64_t>(currencyId));
    bindNewRowId(q, 6, db.sql(), "budget");
    if (!q.executeStep())
        throw missingRecordError();
    return q.getColumn(0).getInt64();
}

// Sums of the months from..to (inclusive, first days) per month, side, kind and account, in the
// accounts' own currencies. Program-written rows (transfers, debt postings) are left out.
struct AccountKindSum {
    QDate month;
    MoneySide side;
    QString kind;
    QString account;
    Money amount;
};
std::vector<AccountKindSum> accountKindSums(const Database& db, const QDate& from, const QDate& to)
{
    // ISO dates compare as text in date order, so BETWEEN selects by date. The upper bound is the
    // last day of to's month, so to may be any day of it.
    SQLite::Statement q(db.sql(), R"(
        SELECT substr("Дата", 1, 7), "Описание", "Счет", SUM("Приход"), SUM("Расход") FROM money
        WHERE "Дата" BETWEEN :from AND :to GROUP BY 1, 2, 3)");
    q.bind(":from", isoDate(from).toStdString());
    q.bind(":to", isoDate(QDate(to.year(), to.month(), DaysInMonth(to.month(), to.year()))).toStdString());
    std::vector<AccountKindSum> sums;
    try {
        while (q.executeStep()) {
            const QString kind = sql::text(q.getColumn(1));
            if (isReservedDescription(kind))
                continue;
            const QDate month = monthOfKey(sql::text(q.getColumn(0)));
            const QString account = sql::text(q.getColumn(2));
            const Money income = Money::fromKopecks(q.getColumn(3).getInt64());
            const Money expense = Money::fromKopecks(q.getColumn(4).getInt64());
            // Income and expense of one group become separate sums, and a side whose sum is zero
            // adds nothing.
            if (!income.isZero())
                sums.push_back({month, MoneySide::Income, kind, account, income});
            if (!expense.isZero())
                sums.push_back({month, MoneySide::Expense, kind, account, expense});
        }
    } catch (const SQLite::Exception& e) {
        // SQLite's SUM raises an error on 64-bit overflow; throwIfOverflow sees the error before
        // it is rethrown unchanged.
        throwIfOverflow(e);
        throw;
    }
    return sums;
}

using SideKind = std::pair<int, QString>; // side as int, kind

// Each account's sum converted into the target and rounded, then added up per month and kind.
std::map<QDate, std::map<SideKind, Money>> convertedSums(const Database& db, const QDate& from, const QDate& to,
                                                         const Currency& target)
{
    const QHash<QString, AccountCurrency> accounts = accountCurrencies(db);
    std::map<QDate, std::map<SideKind, Money>> months;
    for (const AccountKindSum& s : accountKindSums(db, from, to)) {
        const AccountCurrency own = accounts.value(s.account);
        // An account whose currency is unknown is taken as already in the target: its rate equals
        // the target's, so the amount passes unchanged.
        const double rate = own.known ? own.rate : target.rate;
        // Each account's sum is rounded to the kopeck before the sums are added, so the month's
        // figure is a sum of rounded amounts.
        months[s.month][{int(s.side), s.kind}] += convert(s.amount, rate, target.rate);
    }
    return months;
}

Currency currencyOrBase(const Database& db, qint64 id)
{
    const std::vector<Currency> all = listCurrencies(db);
    for (const Currency& c : all)
        if (c.id == id)
            return c;
    // An ID that is not found falls back to the first listed currency; an empty book gives a
    // placeholder with ID 0 and rate 1.0.
    return all.empty() ? Currency{0, QString(), QString(), 1.0, true} : all.front();
}
} // namespace

QDate budgetMonth(const QDate& date)
{
    return QDate(date.year(), date.month(), 1);
}

std::vector<Limit> listLimits(const Database& db, const QDate& month)
{
    return readLimits(db, month, nullptr);
}

bool monthHasLimits(const Database& db, const QDate& month)
{
    SQLite::Statement q(db.sql(), R"(SELECT 1 FROM budget WHERE "Месяц" = ? LIMIT 1)");
    q.bind(1, monthKey(month));
    return q.executeStep();
}

std::optional<QString> limitProblem(const Database& db, MoneySide side, const QString& kind, Money amount, qint64 currencyId)
{
    if (const auto problem = kindProblem(bookOf(side), kind))
        return problem;
    if (amount.isNegative())
        return QStringLiteral("Лимит не может быть меньше нуля.");
    if (exceedsMaxAmount(amount))
        return maxAmountMessage();
    if (!findCurrency(db, currencyId))
        return QStringLiteral("Валюта лимита не найдена в справочнике валют.");
    return std::nullopt;
}

qint64 setLimit(Database& db, const QDate& month, MoneySide side, const QString& kind, Money amount,
                qint64 currencyId)
{
    WriteTransaction tx(db.sql());
    const qint64 id = writeLimit(db, budgetMonth(month), side, kind, amount, currencyId);
    tx.commit();
    return id;
}

void removeLimit(Database& db, qint64 id)
{
    WriteTransaction tx(db.sql());
    SQLite::Statement q(db.sql(), "DELETE FROM budget WHERE ID = ?");
    q.bind(1, static_cast<std::int64_t>(id));
    q.exec();
    // Zero changes means no row had that ID, and the throw comes before the commit.
    if (db.sql().getChanges() == 0)
        throw missingRecordError();
    tx.commit();
}

int copyPreviousMonth(Database& db, const QDate& month)
{
    const QDate target = budgetMonth(month);
    // listLimits leaves out unreadable rows, so they are never copied, and a month with only
    // unreadable rows counts as having no limits.
    const std::vector<Limit> previous = listLimits(db, target.addMonths(-1));
    if (previous.empty())
        throw StoreError(QStringLiteral("В прошлом месяце лимитов нет: копировать нечего."), kAttentionTitle);
    WriteTransaction tx(db.sql());
    // Each limit is validated again; one whose kind or currency no longer passes throws, and
    // nothing of the month is committed.
    for (const Limit& l : previous)
        writeLimit(db, target, l.side, l.kind, l.amount, l.currencyId);
    tx.commit();
    return int(previous.size());
}

int fillByAverage(Database& db, const QDate& month, qint64 currencyId)
{
    const QDate target = budgetMonth(month);
    const Currency currency = currencyOrBase(db, currencyId);
    // The three months before target; target's own month is not included.
    const auto months = convertedSums(db, target.addMonths(-3), target.addMonths(-1), currency);
    // A month whose entries are all transfers or debt postings still counts: the household kept it.
    int counted = 0;
    // A month counts if it has any money row at all, reserved descriptions included, so such a
    // month still divides the average.
    for (int back = 1; back <= 3; ++back) {
        const QDate m = target.addMonths(-back);
        SQLite::Statement q(db.sql(), R"(SELECT 1 FROM money WHERE "Дата" BETWEEN ? AND ? LIMIT 1)");
        q.bind(1, isoDate(m).toStdString());
        q.bind(2, isoDate(QDate(m.year(), m.month(), DaysInMonth(m.month(), m.year()))).toStdString());
        if (q.executeStep())
            ++counted;
    }
    std::map<SideKind, long double> totals;
    for (const auto& [m, kinds] : months)
        for (const auto& [key, amount] : kinds)
            totals[key] += static_cast<long double>(amount.kopecks());
    std::vector<std::pair<SideKind, Money>> averages;
    for (const auto& [key, total] : totals) {
        // counted is zero only when the three months have no entries, and then totals is empty and
        // no division runs. For example, a kind with 300.00 in one of three counted months
        // averages 30000 ÷ 3 = 10000 kopecks, 100.00; an average of zero or less sets no limit.
        const Money average = Money::fromRoundedKopecks(total / counted);
        if (average > Money())
            averages.push_back({key, average});
    }
    if (averages.empty())
        throw StoreError(QStringLiteral("За три прошлых месяца нет записей по видам доходов и расходов."),
                         kAttentionTitle);
    WriteTransaction tx(db.sql());
    for (const auto& [key, average] : averages)
        writeLimit(db, target, MoneySide(key.first), key.second, std::min(average, kMaxAmount), currency.id);
    tx.commit();
    return int(averages.size());
}

std::vector<KindSum> spentByKind(const Database& db, const QDate& month, const Currency& target)
{
    const QDate m = budgetMonth(month);
    std::vector<KindSum> rows;
    auto months = convertedSums(db, m, m, target);
    // operator[] adds an empty entry for a month with no sums, so such a month gives no rows
    // rather than failing.
    for (const auto& [key, amount] : months[m])
        if (!amount.isZero())
            rows.push_back({MoneySide(key.first), key.second, amount});
    return rows;
}

std::optional<double> BudgetRow::share() const
{
    // A limit of zero with something spent gives infinity rather than a division by zero.
    if (!limit || (limit->isZero() && spent <= Money()))
        return std::nullopt;
    if (limit->isZero())
        return std::numeric_limits<double>::infinity();
    return double(spent.kopecks()) / double(limit->kopecks());
}

LimitState BudgetRow::state() const
{
    if (!limit)
        return LimitState::None;
    // Over is decided before share, so spending exactly the limit gives share 1.0 and is Near.
    // With a limit of 100.00, spending 90.00 is Near and 89.99 Under.
    if (spent > *limit)
        return LimitState::Over;
    const auto s = share();
    return s && *s >= 0.9 ? LimitState::Near : LimitState::Under;
}

bool BudgetView::hasLimits() const
{
    return std::any_of(rows.begin(), rows.end(), [](const BudgetRow& r) { return r.limit.has_value(); });
}

BudgetView loadBudget(const Database& db, const QDate& month, qint64 currencyId)
{
    BudgetView view;
    view.month = budgetMonth(month);
    const std::vector<Currency> currencies = listCurrencies(db);
    view.currency = currencyOrBase(db, currencyId);
    // Looks the limit's currency up in the list read once, rather than reading the book per limit.
    const auto rateOf = [&](qint64 id) {
        for (const Currency& c : currencies)
            if (c.id == id)
                return c.rate;
        return view.currency.rate; // not reached: a limit's currency is in the book
    };

    // Rows are keyed by side and kind, so a limit and the entries of the same kind merge into one
    // row; entries of a kind without a limit get a row with no limit.
    std::map<SideKind, BudgetRow> rows;
    for (const Limit& l : readLimits(db, view.month, &view.unreadable)) {
        BudgetRow& r = rows[{int(l.side), l.kind}];
        r.side = l.side;
        r.kind = l.kind;
        r.limitId = l.id;
        r.limit = convert(l.amount, rateOf(l.currencyId), view.currency.rate);
    }
    for (const KindSum& s : spentByKind(db, view.month, view.currency)) {
        BudgetRow& r = rows[{int(s.side), s.kind}];
        r.side = s.side;
        r.kind = s.kind;
        r.spent = s.amount;
    }
    for (auto& [key, row] : rows) {
        // A row with a limit adds to the side's limit and spent; one without adds its spending to
        // unplanned only.
        BudgetTotals& t = row.side == MoneySide::Income ? view.income : view.expense;
        if (row.limit) {
            t.limit += *row.limit;
            t.spent += row.spent;
        } else {
            t.unplanned += row.spent;
        }
        view.rows.push_back(std::move(row));
    }
    // The map's order compares QString codes, not Russian order, hence this sort.
    std::sort(view.rows.begin(), view.rows.end(), [](const BudgetRow& a, const BudgetRow& b) {
        return rowBefore(a.side, a.kind, b.side, b.kind);
    });
    return view;
}

BudgetCheck checkBudget(const Database& db)
{
    BudgetCheck check;
    check.present = tableExists(db.sql(), QStringLiteral("budget"));
    // A file without the table reports not present, with no limits and no problems.
    if (!check.present)
        return check;
    SQLite::Statement q(db.sql(), std::string("SELECT ") + kLimitColumns + " FROM budget b ORDER BY b.ID");
    while (q.executeStep()) {
        ++check.limits;
        if (const auto problem = limitRowProblem(q))
            check.problems << *problem;
    }
    return check;
}

} // namespace vx::store
