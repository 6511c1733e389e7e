#include "store/reports.h"

#include "file/database.h"
#include "file/sqlite_text.h"
#include "store/amounts.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

// The debt and plan reports read the debts and plans tables with statements of their own.
namespace vx::store {

namespace {
// The sign of a row's account currency; the first account of a name wins.
constexpr const char* kSignOf = R"((SELECT v."Обозначение" FROM accounts a JOIN valutes v ON v.ID = a."Валюта_ID"
                                    WHERE a."Название" = t."Счет" ORDER BY a.ID LIMIT 1))";
} // namespace

std::vector<DebtReportRow> openDebts(const Database& db, const QString& kind)
{
    SQLite::Statement q(db.sql(), std::string(R"(SELECT t."Дата возврата", t."Счет", t."Описание", t."Долг", )") + kSignOf
                                      + R"( FROM loans t WHERE t."Долг" > 0 AND t."Тип" = ?
                                          ORDER BY t."Дата возврата" = ?, t."Дата возврата", t.ID)");
    q.bind(1, sql::utf8(kind));
    // By return date, those without one last.
    q.bind(2, sql::utf8(isoDate(noReturnDate())));
    std::vector<DebtReportRow> rows;
    while (q.executeStep())
        rows.push_back({fromIsoDate(sql::text(q.getColumn(0))), sql::text(q.getColumn(1)), sql::text(q.getColumn(2)),
                        Money::fromKopecks(q.getColumn(3).getInt64()), sql::text(q.getColumn(4))});
    return rows;
}

std::vector<PlanReportRow> plannedRows(const Database& db, MoneySide side)
{
    const std::string amount = side == MoneySide::Income ? "t.\"Приход\"" : "t.\"Расход\"";
    SQLite::Statement q(db.sql(), "SELECT t.\"Дата по плану\", t.\"Счет\", t.\"Описание\", " + amount + ", "
                                      + kSignOf + " FROM plan t WHERE " + amount + " > 0 ORDER BY t.\"Дата по плану\", t.ID");
    std::vector<PlanReportRow> rows;
    while (q.executeStep())
        rows.push_back({fromIsoDate(sql::text(q.getColumn(0))), sql::text(q.getColumn(1)), sql::text(q.getColumn(2)),
                        Money::fromKopecks(q.getColumn(3).getInt64()), sql::text(q.getColumn(4))});
    return rows;
}

} // namespace vx::store
