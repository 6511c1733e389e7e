/*
 * Reports stored amounts outside the range the program writes, going column by column through a
 * fixed list of amount columns and their bounds. For each column, whereImpossible builds one
 * FROM/WHERE tail. That tail serves both the query listing the first offending rows and, when
 * there are more, the count of the rest. Each line names the row by its ID and one or two columns
 * that show it, then quotes the stored value.
 */
#include "store/amount_check.h"

#include "file/database.h"
#include "file/sqlite_text.h"
#include "store/limits.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <string>

namespace vx::store {

namespace {

// One amount column: where it is, what the pages call it, the range the program writes, and
// how a row of it is named (ID first, then up to two columns that show it).
struct AmountColumn {
    const char* table;
    const char* column;
    const char* said;      // "приход"
    // least and most are inclusive bounds in kopecks.
    qint64 least;
    qint64 most;
    // %1 takes the ID; %2 and optional %3 take the shownBy columns in order.
    const char* rowName;   // "Запись %1 (счет «%2», %3)"
    // The accounts entry uses '' as its second column, so the amount always stays column 3 of the
    // select.
    const char* shownBy;   // the columns filling %2 and %3
};

constexpr qint64 kMax = kMaxAmount.kopecks();
constexpr qint64 kTotal = kMaxAccountTotal.kopecks();

// A debt's remainder may be negative, so it alone among the debt columns allows −kTotal. Opening
// balances allow −kMax.
const AmountColumn kColumns[] = {
    {"money", "Приход", "приход", 0, kMax, "Запись %1 (счет «%2», %3)", R"("Счет", "Дата")"},
    {"money", "Расход", "расход", 0, kMax, "Запись %1 (счет «%2», %3)", R"("Счет", "Дата")"},
    {"loans", "Сумма", "сумма", 0, kMax, "Долг %1 («%2», %3)", R"("Описание", "Дата займа")"},
    // What the repayments came to, and what is left: sums, bounded as an account's totals are.
    {"loans", "Возвращено", "возвращено", 0, kTotal, "Долг %1 («%2», %3)", R"("Описание", "Дата займа")"},
    {"loans", "Долг", "долг", -kTotal, kTotal, "Долг %1 («%2», %3)", R"("Описание", "Дата займа")"},
    {"loans_T", "Сумма", "сумма", 0, kMax, "Возврат %1 (долга %2, %3)", R"(ID_loan, "Дата")"},
    {"plan", "Приход", "приход", 0, kMax, "План %1 (счет «%2», %3)", R"("Счет", "Дата по плану")"},
    {"plan", "Расход", "расход", 0, kMax, "План %1 (счет «%2», %3)", R"("Счет", "Дата по плану")"},
    {"accounts", "Начальный баланс", "начальный баланс", -kMax, kMax, "Счет %1 («%2»)", R"("Название", '')"},
};

std::string whereImpossible(const AmountColumn& c)
{
    // For money/Приход the tail reads: FROM "money" WHERE typeof("Приход") <> 'integer' OR
    // "Приход" < :least OR "Приход" > :most. NULLs and whole-valued REALs such as 5.0 fail the
    // typeof test and are reported too.
    const std::string column = std::string("\"") + c.column + "\"";
    return " FROM \"" + std::string(c.table) + "\" WHERE typeof(" + column + ") <> 'integer' OR " + column
        + " < :least OR " + column + " > :most";
}
} // namespace

QStringList impossibleAmounts(const Database& db)
{
    QStringList lines;
    for (const AmountColumn& c : kColumns) {
        const std::string where = whereImpossible(c);
        // The limit is one row more than will be written, 20 + 1 = 21, so the extra row shows
        // whether a count is needed without counting every column.
        SQLite::Statement q(db.sql(), std::string("SELECT ID, ") + c.shownBy + ", \"" + c.column + "\"" + where
                                          + " ORDER BY ID LIMIT " + std::to_string(kRowsSaidPerColumn + 1));
        q.bind(":least", static_cast<std::int64_t>(c.least));
        q.bind(":most", static_cast<std::int64_t>(c.most));
        int said = 0;
        bool more = false;
        while (q.executeStep()) {
            if (said == kRowsSaidPerColumn) {
                more = true;
                break;
            }
            QString name = QString::fromUtf8(c.rowName).arg(q.getColumn(0).getInt64());
            // After %1 is filled, an entry whose pattern still holds %3 takes two columns; the
            // others take one.
            name = name.contains(QLatin1String("%3")) ? name.arg(sql::text(q.getColumn(1)), sql::text(q.getColumn(2)))
                                                       : name.arg(sql::text(q.getColumn(1)));
            lines << QStringLiteral("%1: %2 «%3» - такой суммы программа не записывает.")
                         .arg(name, QString::fromUtf8(c.said), sql::text(q.getColumn(3)));
            ++said;
        }
        if (more) {
            SQLite::Statement count(db.sql(), "SELECT count(*)" + where);
            count.bind(":least", static_cast<std::int64_t>(c.least));
            count.bind(":most", static_cast<std::int64_t>(c.most));
            count.executeStep();
            // The count is of all matching rows, so 57 offending rows give 20 lines plus "37".
            lines << QStringLiteral("И еще строк с такой суммой в столбце «%1» таблицы %2: %3.")
                         .arg(QString::fromUtf8(c.column), QString::fromUtf8(c.table))
                         .arg(count.getColumn(0).getInt64() - kRowsSaidPerColumn);
        }
    }
    return lines;
}

} // namespace vx::store
