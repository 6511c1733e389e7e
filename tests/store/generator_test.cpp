/*
 * Checks the household generator from the outside: it writes files with generateHousehold, reopens
 * them with Database::open and queries their tables with raw SQL. The first test builds three
 * files, two with the same options and one that differs only by seed, and compares full dumps of
 * the money table. The other two tests check a 600-entry household against the fixed last date
 * 2026-12-13: its debts in every state, and, with demo set, its recurring rows and running
 * balances. Each file is written under the fixture's pathOf directory from nothing but the options
 * passed.
 */
#include "generator.h"

#include "file/database.h"
#include "file/household.h"
#include "support/store_fixture.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

using namespace vx::store;
using vx::test::StoreFixture;

namespace {
// Flattens every row of a query into one string, each column's text followed by '|' and each row
// ended by a newline, so two results compare with a single EXPECT_EQ; a single count of zero reads
// "0|\n".
std::string dump(Database& db, const char* sql)
{
    SQLite::Statement q(db.sql(), sql);
    std::string out;
    while (q.executeStep()) {
        for (int c = 0; c < q.getColumnCount(); ++c)
            out += q.getColumn(c).getString() + '|';
        out += '\n';
    }
    return out;
}
} // namespace

using Generator = StoreFixture;

// The seed alone decides the content: a and b share seed 7 and must dump identically, c must not,
// and ordering by ID keeps the dump independent of how SQLite stores the rows.
TEST_F(Generator, SameSeedSameHouseholdAndEveryTransferHasBothHalves)
{
    vx::tools::GeneratorOptions o;
    o.entries = 3000;
    o.seed = 7;
    o.accounts = 5;
    o.lastDate = QDate(2026, 12, 1);
    vx::tools::generateHousehold(pathOf(QStringLiteral("a.vxl")), o);
    vx::tools::generateHousehold(pathOf(QStringLiteral("b.vxl")), o);
    // Only the seed changes before c is written, so any difference in its dump comes from the
    // seed.
    o.seed = 8;
    vx::tools::generateHousehold(pathOf(QStringLiteral("c.vxl")), o);
    auto a = Database::open(pathOf(QStringLiteral("a.vxl")));
    auto b = Database::open(pathOf(QStringLiteral("b.vxl")));
    auto c = Database::open(pathOf(QStringLiteral("c.vxl")));
    const char* all = "SELECT * FROM money ORDER BY ID";
    EXPECT_EQ(dump(*a, all), dump(*b, all));
    EXPECT_NE(dump(*a, all), dump(*c, all));
    // A freshly generated file is already at the current schema, so opening it asks for no
    // upgrade.
    EXPECT_FALSE(a->needsUpgrade());

    // Ordinary entries and transfer halves make up the size asked for; debt postings come on top.
    EXPECT_EQ(a->sql().execAndGet(R"(SELECT count(*) FROM money WHERE "Описание" NOT LIKE 'Отдано в долг%'
        AND "Описание" NOT LIKE 'Взято в долг%' AND "Описание" NOT LIKE 'Возврат долга%'
        AND "Описание" NOT LIKE 'Долг потрачен%')").getInt(), 3000);
    // Every paying half has its receiving half on the same day, and no row is both or neither.
    EXPECT_EQ(dump(*a, R"(SELECT count(*) FROM money p WHERE p."Описание" LIKE 'Перевод на счет: %' AND NOT EXISTS (
        SELECT 1 FROM money r WHERE r."Счет" = substr(p."Описание", 18) AND r."Дата" = p."Дата"
        AND r."Описание" = 'Перевод со счета: ' || p."Счет"))"), "0|\n");
    // The comparison is true when both amounts are positive or both are zero, so a count of zero
    // means every row is exactly one of income or expense.
    EXPECT_EQ(dump(*a, R"(SELECT count(*) FROM money WHERE ("Приход" > 0) = ("Расход" > 0))"), "0|\n");
    // Transfers, repayments and plans must actually exist, or the pairing and balance checks above
    // would pass on empty sets.
    EXPECT_GT(a->sql().execAndGet("SELECT count(*) FROM money WHERE \"Описание\" LIKE 'Перевод на счет: %'").getInt(), 0);
    EXPECT_GT(a->sql().execAndGet("SELECT count(*) FROM loans_T").getInt(), 0);
    EXPECT_GT(a->sql().execAndGet("SELECT count(*) FROM plan").getInt(), 0);
}

// Each debt state is checked in both directions against the last date: '2001-01-01' is the return
// date the loans table holds for a debt without a term, so a due date starts from the day after
// it.
TEST_F(Generator, TheDemoShowsEveryStateOfADebt)
{
    vx::tools::GeneratorOptions o;
    o.entries = 600;
    o.accounts = 5;
    o.lastDate = QDate(2026, 12, 13);
    vx::tools::generateHousehold(pathOf(QStringLiteral("demo.vxl")), o);
    auto db = Database::open(pathOf(QStringLiteral("demo.vxl")));
    // Appends the given condition to a count over the loans table; every condition is a fixed
    // string built in this test.
    const auto count = [&](const char* where) {
        return db->sql().execAndGet(std::string("SELECT count(*) FROM loans WHERE ") + where).getInt();
    };
    for (const char* kind : {"'Вам должны'", "'Вы должны'"}) {
        const std::string k = std::string("\"Тип\" = ") + kind;
        EXPECT_GT(count((k + " AND \"Дата возврата\" = '2001-01-01'").c_str()), 0) << kind << ": without a term";
        EXPECT_GT(count((k + " AND \"Дата возврата\" > '2026-12-13'").c_str()), 0) << kind << ": coming up";
        EXPECT_GT(count((k + " AND \"Дата возврата\" BETWEEN '2001-01-02' AND '2026-12-13' AND \"Долг\" > 0").c_str()), 0)
            << kind << ": due";
        EXPECT_GT(count((k + " AND \"Возвращено\" > 0 AND \"Долг\" > 0").c_str()), 0) << kind << ": repaid in part";
    }
    // At least one debt is marked repaid in Осталось with nothing left, and at least one has a
    // Долг below zero.
    EXPECT_GT(count("\"Осталось\" = 'Погашен' AND \"Долг\" = 0"), 0);
    EXPECT_GT(count("\"Долг\" < 0"), 0);
    // The stored totals agree with the repayments.
    EXPECT_EQ(count(R"("Возвращено" <> (SELECT IFNULL(SUM("Сумма"), 0) FROM loans_T WHERE ID_loan = loans.ID))"), 0);
    // For debts not marked repaid the stored remainder is amount minus repaid, e.g. 1000 lent with
    // 300 back must store 700.
    EXPECT_EQ(count(R"("Осталось" <> 'Погашен' AND "Долг" <> "Сумма" - "Возвращено")"), 0);
    // Some borrowed money must also show up as spent in the money table.
    EXPECT_GT(db->sql().execAndGet("SELECT count(*) FROM money WHERE \"Описание\" LIKE 'Долг потрачен, %'").getInt(), 0);
}

// The demonstration household looks like a real one: salary, rent, savings and a dollar account,
// with the accounts above zero most of the time and now and then below.
TEST_F(Generator, DemoHouseholdStaysMostlyPositive)
{
    // With demo set the household follows a monthly routine over the span up to the last date,
    // which the counts below require at least twelve times each.
    vx::tools::GeneratorOptions o;
    o.entries = 600;
    o.accounts = 5;
    o.demo = true;
    o.lastDate = QDate(2026, 12, 13);
    vx::tools::generateHousehold(pathOf(QStringLiteral("demo.vxl")), o);
    auto db = Database::open(pathOf(QStringLiteral("demo.vxl")));
    auto count = [&](const char* sql) { return db->sql().execAndGet(sql).getInt(); };
    EXPECT_GT(count(R"(SELECT count(*) FROM money WHERE "Описание" = 'Зарплата')"), 12);
    EXPECT_GE(count(R"(SELECT count(*) FROM money WHERE "Описание" = 'Квартплата')"), 12);
    EXPECT_GE(count(R"(SELECT count(*) FROM money WHERE "Описание" = 'Перевод на счет: Счет в банке')"), 12);
    // At least one row sits on an account whose currency ID is not 1.
    EXPECT_GT(count(R"(SELECT count(*) FROM money m JOIN accounts a ON m."Счет" = a."Название" WHERE a."Валюта_ID" <> 1)"), 0);
    const int rows = count("SELECT count(*) FROM money");
    // Recurring rows may take the household past the 600 entries asked for, but by no more than
    // 20.
    EXPECT_LE(rows, 600 + 20);
    // Running balances: below zero on under a tenth of the rows.
    const int red = count(R"(
        WITH m AS (SELECT a."Название" n, a."Начальный баланс" s, x."Дата" d, x.ID id, x."Приход" - x."Расход" v
                   FROM accounts a JOIN money x ON x."Счет" = a."Название"),
             r AS (SELECT s + SUM(v) OVER (PARTITION BY n ORDER BY d, id) b FROM m)
        SELECT count(*) FROM r WHERE b < 0)");
    // The running balance orders each account's rows by date, then ID, so same-day rows add in the
    // order they were written; red * 10 < rows keeps negatives under a tenth, e.g. with 620 rows
    // at most 61 may be below zero.
    EXPECT_LT(red * 10, rows);
    // No account ends below zero: opening balance plus the net of all its rows is never negative.
    EXPECT_EQ(count(R"(SELECT count(*) FROM accounts WHERE "Начальный баланс" + (SELECT ifnull(sum("Приход" - "Расход"), 0)
        FROM money WHERE "Счет" = accounts."Название") < 0)"), 0);
}
