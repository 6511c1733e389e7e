/*
 * Checks the budget report that documents::buildReport builds. A year view has one row per month
 * and a month view has one row per kind. Each row holds a limit, what was spent against it and
 * their difference, converted to the chosen currency. The first test follows the figures through
 * both views and then an empty year. The second inserts budget rows with raw SQL that the report
 * cannot read, and checks that they are named under the table and kept out of every sum.
 */
#include "documents/reports.h"
#include "store/budget.h"
#include "support/store_fixture.h"

#include <SQLiteCpp/Database.h>

using namespace vx;
using documents::ReportId;
using documents::ReportParams;
using store::MoneySide;
using test::rub;

class BudgetReport : public test::StoreFixture {};

// Months × (limit, spent, difference) over a year, kinds for one month; expense kinds with a
// limit only; nothing for a period without limits.
TEST_F(BudgetReport, LimitsAgainstWhatWasSpent)
{
    makeHousehold();
    // The dollar is set at 80 roubles, so the one-dollar purchase on the card counts as 80.00 in
    // the rouble report.
    const qint64 dollar = addCurrency(QStringLiteral("Доллар"), QStringLiteral("$"), 80);
    addAccount(QStringLiteral("Кошелек"), rub(0));
    addAccount(QStringLiteral("Карта"), rub(0), dollar);
    addMoney(QStringLiteral("Кошелек"), QDate(2024, 1, 5), QStringLiteral("Продукты"), rub(0), rub(120));
    addMoney(QStringLiteral("Карта"), QDate(2024, 1, 6), QStringLiteral("Продукты"), rub(0), rub(1));
    addMoney(QStringLiteral("Кошелек"), QDate(2024, 1, 7), QStringLiteral("Кино"), rub(0), rub(40));
    addMoney(QStringLiteral("Кошелек"), QDate(2024, 3, 7), QStringLiteral("Кино"), rub(0), rub(15));
    // January: Продукты has a limit of 250 against 120 + 80 = 200 spent, a difference of 50. Кино
    // spent 40 but has no January limit, so it gets no row. The income limit never shows up, since
    // the report keeps only expense kinds.
    store::setLimit(*m_db, QDate(2024, 1, 1), MoneySide::Expense, QStringLiteral("Продукты"), rub(250), 1);
    store::setLimit(*m_db, QDate(2024, 1, 1), MoneySide::Income, QStringLiteral("Зарплата"), rub(9000), 1);
    store::setLimit(*m_db, QDate(2024, 3, 1), MoneySide::Expense, QStringLiteral("Кино"), rub(10), 1);

    ReportParams p;
    p.id = ReportId::Budget;
    p.year = 2024;
    p.byMonths = true;
    p.today = QDate(2024, 12, 1);
    auto r = documents::buildReport(*m_db, p);
    ASSERT_TRUE(r);
    // March: a limit of 10 against 15 spent gives -5. The totals add the rows: 250 + 10, 200 + 15
    // and 50 - 5.
    EXPECT_EQ(r->rows, (std::vector<QStringList>{{"Январь", "250.00", "200.00", "50.00"}, {"Март", "10.00", "15.00", "-5.00"}}));
    EXPECT_EQ(r->total, QStringList({"Итог:", "260.00", "215.00", "45.00"}));
    ASSERT_EQ(r->chart.rowCount(), 2);
    // The second chart row is March, with its limit and the amount spent.
    EXPECT_EQ(r->chart.values[1], (std::vector<double>{10.0, 15.0}));
    EXPECT_TRUE(r->html.contains(QStringLiteral("Исполнение бюджета за 2024 год (руб.)")));

    p.byMonths = false;
    p.month = 1;
    p.currency = QStringLiteral("Доллар");
    r = documents::buildReport(*m_db, p);
    ASSERT_TRUE(r);
    // In dollars, 250 / 80 = 3.125 shows as 3.13, 200 / 80 = 2.50, and the difference shows as
    // 0.63.
    EXPECT_EQ(r->rows, (std::vector<QStringList>{{"Продукты", "3.13", "2.50", "0.63"}}));

    p.year = 2023;
    // 2023 has no limits, so no report is built and the optional is empty.
    EXPECT_FALSE(documents::buildReport(*m_db, p));
}

// Rows the program cannot read as limits are named under the table and counted in no figure; a
// period holding only such rows still says so instead of reporting nothing.
TEST_F(BudgetReport, UnreadableRowsAreNamedNotCounted)
{
    makeHousehold();
    addAccount(QStringLiteral("Кошелек"), rub(0));
    addMoney(QStringLiteral("Кошелек"), QDate(2024, 1, 5), QStringLiteral("Продукты"), rub(0), rub(120));
    store::setLimit(*m_db, QDate(2024, 1, 1), MoneySide::Expense, QStringLiteral("Продукты"), rub(250), 1);
    // The three rows cannot be read: one has an unknown type, one a negative amount, and one a
    // currency id with no currency. After the limit set above, the messages number them 2, 3 and
    // 4.
    m_db->sql().exec(R"(INSERT INTO budget ("Месяц", "Тип", "Вид", "Сумма", "Валюта_ID") VALUES
                        ('2024-01', 'Foo', 'Аренда', 900000, 1), ('2024-01', 'Расход', 'Аптека', -500000, 1),
                        ('2024-02', 'Расход', 'Такси', 7000, 42))");
    ReportParams p;
    p.id = ReportId::Budget;
    p.year = 2024;
    p.today = QDate(2024, 12, 1);
    for (const bool byMonths : {true, false}) {
        SCOPED_TRACE(byMonths);
        p.byMonths = byMonths;
        p.month = 1;
        auto r = documents::buildReport(*m_db, p);
        ASSERT_TRUE(r);
        // Both views count only the readable limit: 250 set, 120 spent, 130 left.
        EXPECT_EQ(r->total, QStringList({"Итог:", "250.00", "120.00", "130.00"}));
        EXPECT_FALSE(r->html.contains(QStringLiteral("9000.00")));
        EXPECT_FALSE(r->html.contains(QStringLiteral("-5000.00")));
        EXPECT_TRUE(r->html.contains(QStringLiteral("Не читается и не учтен в суммах: Лимит 2 («Аренда»): тип «Foo».")));
        EXPECT_TRUE(r->html.contains(QStringLiteral("Лимит 3 («Аптека»): сумма «-500000».")));
        // The February row belongs to the year view only; the January month view leaves it out.
        EXPECT_EQ(r->html.contains(QStringLiteral("Лимит 4 («Такси»)")), byMonths);
    }
    p.byMonths = false;
    p.month = 2;
    const auto february = documents::buildReport(*m_db, p);
    ASSERT_TRUE(february);
    // February has no readable limit, so the table is empty, yet a report is still built so that
    // it can name the unreadable row.
    EXPECT_TRUE(february->rows.empty());
    EXPECT_TRUE(february->html.contains(QStringLiteral("Лимит 4 («Такси»): валюта 42 не найдена.")));
}
