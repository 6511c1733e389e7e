/*
 * Sums one side of the money table by trimmed description, month and account in one statement. It
 * leaves out the transfer halves and, unless asked, the debt rows the program writes. The two
 * condition builders return SQL text over any column expression, and kindSums applies them to the
 * description.
 */
#include "store/reports_kinds.h"

#include "file/database.h"
#include "file/sqlite_text.h"
#include "store/amounts.h"
#include "store/limits.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

namespace vx::store {

std::string transferCondition(const std::string& d)
{
    // Characters, not bytes: substr counts characters of a text.
    return "(substr(" + d + ", 1, 16) = 'Перевод на счет:' OR substr(" + d + ", 1, 17) = 'Перевод со счета:' OR substr("
           + d + ", 1, 10) = '---Перевод')";
}

// Взято в долг has 12 characters, and the other two texts have 13.
std::string debtCondition(const std::string& d)
{
    return "(substr(" + d + ", 1, 12) = 'Взято в долг' OR substr(" + d + ", 1, 13) IN ('Отдано в долг', 'Возврат долга'))";
}

std::vector<KindAccountSum> kindSums(const Database& db, const KindSumQuery& query)
{
    const std::string amount = query.side == MoneySide::Income ? "m.\"Приход\"" : "m.\"Расход\"";
    // IFNULL makes a missing description empty; otherwise NOT of a NULL condition would drop those
    // entries.
    const std::string d = "IFNULL(m.\"Описание\", '')";
    // The month key is always read from character 6, so a one-month period gives the same month on
    // every row.
    std::string sql = "SELECT trim(" + d + ") AS kind, CAST(substr(m.\"Дата\", 6, 2) AS INTEGER) AS k, m.\"Счет\", SUM("
                      + amount + ") FROM money m WHERE m.\"Дата\" BETWEEN :from AND :to AND " + amount
                      + " <> 0 AND NOT " + transferCondition(d);
    if (!query.account.isEmpty())
        sql += " AND m.\"Счет\" = :account";
    if (!query.debts)
        sql += " AND NOT " + debtCondition(d);
    sql += " GROUP BY kind, k, m.\"Счет\" HAVING SUM(" + amount + ") <> 0 ORDER BY kind, k, m.\"Счет\"";

    std::vector<KindAccountSum> rows;
    try {
        SQLite::Statement q(db.sql(), sql);
        q.bind(":from", isoDate(query.period.first()).toStdString());
        q.bind(":to", isoDate(query.period.last()).toStdString());
        if (!query.account.isEmpty())
            q.bind(":account", sql::utf8(query.account));
        while (q.executeStep())
            rows.push_back({sql::text(q.getColumn(0)), q.getColumn(1).getInt(), sql::text(q.getColumn(2)),
                            Money::fromKopecks(q.getColumn(3).getInt64())});
    } catch (const SQLite::Exception& e) {
        throwIfOverflow(e);
        throw;
    }
    return rows;
}

} // namespace vx::store
