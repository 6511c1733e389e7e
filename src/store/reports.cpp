/*
 * Computes report figures from the money table with aggregating statements. A ReportPeriod becomes
 * a bound date range and a key position, so rows are grouped by the day or month read out of their
 * stored date. Every row is fetched through step, which hands SQLite's sum overflow to
 * throwIfOverflow before rethrowing.
 */
#include "store/reports.h"

#include "file/database.h"
#include "file/sqlite_text.h"
#include "store/amounts.h"
#include "store/limits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace vx::store {

namespace {
// Dates are stored "yyyy-MM-dd": the day starts at character 9, the month at 6.
int keyPosition(const ReportPeriod& period)
{
    // For a stored date ending in -03-15, substr from 9 gives 15 and substr from 6 gives 3; the
    // statements cast these to the integer key.
    return period.byMonths() ? 6 : 9;
}

std::string columnOf(MoneySide side)
{
    return side == MoneySide::Income ? "\"Приход\"" : "\"Расход\"";
}

// SQLite's SUM refuses a sum past the counter with its own English error.
bool step(SQLite::Statement& q)
{
    // throwIfOverflow throws its own error for an overflow; anything it lets through is rethrown
    // as it came.
    try {
        return q.executeStep();
    } catch (const SQLite::Exception& e) {
        throwIfOverflow(e);
        throw;
    }
}

// The bounds are ISO texts, so BETWEEN compares them as text with both ends included.
void bindPeriod(SQLite::Statement& q, const ReportPeriod& period)
{
    q.bind(":from", isoDate(period.first()).toStdString());
    q.bind(":to", isoDate(period.last()).toStdString());
    q.bind(":key", keyPosition(period));
}
} // namespace

QDate ReportPeriod::first() const
{
    return QDate(year, byMonths() ? 1 : month, 1);
}

QDate ReportPeriod::last() const
{
    return byMonths() ? QDate(year, 12, 31) : QDate(year, month, DaysInMonth(month, year));
}

int ReportPeriod::rowCount() const
{
    return byMonths() ? 12 : DaysInMonth(month, year);
}

std::vector<PeriodSum> periodSums(const Database& db, const MoneySumQuery& query)
{
    const std::string amount = "m." + columnOf(query.side);
    std::string sql = "SELECT CAST(substr(m.\"Дата\", :key, 2) AS INTEGER) AS k, m.\"Счет\", SUM(" + amount
                      + ") FROM money m WHERE m.\"Дата\" BETWEEN :from AND :to";
    if (!query.account.isEmpty())
        sql += " AND m.\"Счет\" = :account";
    if (!query.transfers)
        sql += " AND substr(m.\"Описание\", 1, 7) <> 'Перевод'";
    // All chosen kinds go in as one JSON array that json_each expands, so the statement is the
    // same for any number of kinds. An empty list matches no row.
    if (query.kinds)
        sql += " AND m.\"Описание\" IN (SELECT value FROM json_each(:kinds))";
    // Keys whose sum is not above zero are left out, so a day without income has no row.
    sql += " GROUP BY k, m.\"Счет\" HAVING SUM(" + amount + ") > 0 ORDER BY k, m.\"Счет\" COLLATE RU";

    SQLite::Statement q(db.sql(), sql);
    bindPeriod(q, query.period);
    if (!query.account.isEmpty())
        q.bind(":account", sql::utf8(query.account));
    if (query.kinds) {
        const QByteArray kinds = QJsonDocument(QJsonArray::fromStringList(*query.kinds)).toJson(QJsonDocument::Compact);
        q.bind(":kinds", kinds.toStdString());
    }
    std::vector<PeriodSum> rows;
    while (step(q))
        rows.push_back({q.getColumn(0).getInt(), sql::text(q.getColumn(1)), Money::fromKopecks(q.getColumn(2).getInt64())});
    return rows;
}

std::vector<PeriodTurnover> periodTurnovers(const Database& db, const QString& account, const ReportPeriod& period)
{
    // There is no HAVING here, so a key with entries appears even when both of its sums are zero.
    SQLite::Statement q(db.sql(), R"(
        SELECT CAST(substr("Дата", :key, 2) AS INTEGER) AS k, SUM("Приход"), SUM("Расход")
        FROM money
        WHERE "Счет" = :account AND "Дата" BETWEEN :from AND :to AND substr("Описание", 1, 7) <> 'Перевод'
        GROUP BY k ORDER BY k)");
    bindPeriod(q, period);
    q.bind(":account", sql::utf8(account));
    std::vector<PeriodTurnover> rows;
    while (step(q))
        rows.push_back({q.getColumn(0).getInt(), Money::fromKopecks(q.getColumn(1).getInt64()),
                        Money::fromKopecks(q.getColumn(2).getInt64())});
    return rows;
}

std::optional<BalanceHistory> balanceHistory(const Database& db, const QString& account, const ReportPeriod& period)
{
    // Reads the first account of the name by ID, whether it has any money rows, and its income and
    // expense before the period. IFNULL gives zero when no row precedes the period.
    SQLite::Statement head(db.sql(), R"(
        SELECT a."Начальный баланс",
               EXISTS (SELECT 1 FROM money WHERE "Счет" = a."Название"),
               (SELECT IFNULL(SUM("Приход"), 0) FROM money WHERE "Счет" = a."Название" AND "Дата" < :from),
               (SELECT IFNULL(SUM("Расход"), 0) FROM money WHERE "Счет" = a."Название" AND "Дата" < :from)
        FROM accounts a WHERE a."Название" = :account ORDER BY a.ID LIMIT 1)");
    head.bind(":account", sql::utf8(account));
    head.bind(":from", isoDate(period.first()).toStdString());
    // No row means there is no such account; a zero flag means the account has no entries at all.
    if (!step(head) || head.getColumn(1).getInt() == 0)
        return std::nullopt;
    BalanceHistory h;
    h.start = Money::fromKopecks(head.getColumn(0).getInt64());
    // Added here, where a sum past the counter is refused; SQLite would turn it into a REAL.
    h.broughtIn = h.start + Money::fromKopecks(head.getColumn(2).getInt64()) - Money::fromKopecks(head.getColumn(3).getInt64());

    // Unlike periodTurnovers, this statement keeps transfers, so the balance follows every entry.
    SQLite::Statement q(db.sql(), R"(
        SELECT CAST(substr("Дата", :key, 2) AS INTEGER) AS k, SUM("Приход"), SUM("Расход")
        FROM money WHERE "Счет" = :account AND "Дата" BETWEEN :from AND :to
        GROUP BY k ORDER BY k)");
    bindPeriod(q, period);
    q.bind(":account", sql::utf8(account));
    while (step(q))
        h.period.push_back({q.getColumn(0).getInt(), Money::fromKopecks(q.getColumn(1).getInt64()),
                            Money::fromKopecks(q.getColumn(2).getInt64())});
    return h;
}

} // namespace vx::store
