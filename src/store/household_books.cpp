/*
 * Reads the whole household into memory in two statements: every account with its currency's name
 * and sign, then every money entry. Amounts are read from the file as whole kopecks.
 */
#include "store/household_books.h"

#include "file/database.h"
#include "file/sqlite_text.h"

#include <SQLiteCpp/Statement.h>

namespace vx::store {

HouseholdBooks loadHouseholdBooks(const Database& db)
{
    HouseholdBooks books;
    // The LEFT JOIN keeps an account whose currency row is missing, and IFNULL gives it an empty
    // name and sign.
    SQLite::Statement a(db.sql(), R"(SELECT a."Название", a."Начальный баланс", IFNULL(v."Наименование", ''),
        IFNULL(v."Обозначение", '') FROM accounts a LEFT JOIN valutes v ON v.ID = a."Валюта_ID" ORDER BY a.ID)");
    while (a.executeStep())
        books.accounts.push_back({sql::text(a.getColumn(0)), Money::fromKopecks(a.getColumn(1).getInt64()),
                                  sql::text(a.getColumn(2)), sql::text(a.getColumn(3))});
    // Entries on the same day stay in ID order, and a missing description or comment reads as
    // empty text.
    SQLite::Statement e(db.sql(), R"(SELECT ID, "Счет", "Дата", IFNULL("Описание", ''), "Приход", "Расход",
        IFNULL("Комментарий", '') FROM money ORDER BY "Дата", ID)");
    while (e.executeStep())
        books.entries.push_back({e.getColumn(0).getInt64(), sql::text(e.getColumn(1)), sql::text(e.getColumn(2)),
                                 sql::text(e.getColumn(3)), Money::fromKopecks(e.getColumn(4).getInt64()),
                                 Money::fromKopecks(e.getColumn(5).getInt64()), sql::text(e.getColumn(6))});
    return books;
}

} // namespace vx::store
