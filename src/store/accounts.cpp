#include "store/accounts.h"

#include "store/database.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace vx::store {

std::vector<AccountBalance> accountBalances(Database& db, int limit)
{
    // The limit applies before the sums, so only the listed accounts' entries are read.
    SQLite::Statement q(db.sql(), R"(
        SELECT a.ID, a."Название",
               a."Начальный баланс" + IFNULL((SELECT SUM(m."Приход") - SUM(m."Расход")
                                              FROM money m WHERE m."Счет" = a."Название"), 0),
               a."Валюта_ID", IFNULL(v."Обозначение", '')
        FROM (SELECT * FROM accounts ORDER BY "Название" COLLATE RU, ID LIMIT ?) a
        LEFT JOIN valutes v ON v.ID = a."Валюта_ID"
        ORDER BY a."Название" COLLATE RU, a.ID)");
    q.bind(1, limit);
    std::vector<AccountBalance> rows;
    while (q.executeStep()) {
        AccountBalance r;
        r.id = q.getColumn(0).getInt64();
        r.name = QString::fromStdString(q.getColumn(1).getString());
        r.balance = Money::fromKopecks(q.getColumn(2).getInt64());
        r.currencyId = q.getColumn(3).getInt64();
        r.sign = QString::fromStdString(q.getColumn(4).getString());
        rows.push_back(std::move(r));
    }
    return rows;
}

} // namespace vx::store
