/*
 * Tests buildReport for each report kind against a freshly made household store. The kinds are
 * income and expense by day or month, finances, balance, balance dynamics, debts both ways and
 * planned income or expense. The tests cover currency conversion, per-currency totals, CSV export
 * with formula guarding, refusal of sums past the 64-bit counter, and reportYear's parsing of a
 * typed year. The Reports fixture makes the household in SetUp. params() turns month 0 into the
 * year view, and build() expects a report to come back. Some cases reset m_db and make a new file,
 * so that currencies and entries never carry over between cases.
 */
#include "documents/reports.h"
#include "file/database.h"
#include "file/error.h"
#include "file/schema.h"
#include "store/accounts.h"
#include "store/amounts.h"
#include "store/file_check.h"
#include "store/limits.h"
#include "support/store_constants.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>
#include <functional>
#include <set>
#include <string>

using namespace vx;
using namespace vx::documents;
using test::rub;
using vx::test::kWallet;
using vx::test::kCard;
using vx::test::kDollars;

namespace {
// A fixed today keeps the days-left columns and the dated finance heading the same on every run.
const QDate kToday(2026, 12, 13);

class Reports : public test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold();
    }
    // Month 0 asks for the whole year: byMonths is set and month becomes 1, so no zero month
    // reaches buildReport.
    static ReportParams params(ReportId id, int year, int month, const QString& account = QString())
    {
        ReportParams p;
        p.id = id;
        p.year = year;
        p.month = month;
        p.byMonths = month == 0;
        if (p.byMonths)
            p.month = 1;
        p.account = account;
        p.today = kToday;
        return p;
    }
    // If no report comes back, a failure is recorded and an empty Report is returned, so the rest
    // of the test still runs.
    Report build(const ReportParams& p)
    {
        auto r = buildReport(*m_db, p);
        EXPECT_TRUE(r.has_value());
        return r ? *r : Report();
    }
    static QStringList column(const Report& r, int c)
    {
        QStringList out;
        for (const QStringList& row : r.rows)
            out << row.at(c);
        return out;
    }
};
} // namespace

// Each case checks that converted amounts use the full rate, e.g. 100 at 28.6543 gives 2865.43.
TEST_F(Reports, IncomeConvertsAtFullPrecisionRates)
{
    struct Case {
        double rate;
        const char* shown;
    } cases[] = {{30.0, "3000.00 руб."}, {28.6543, "2865.43 руб."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // The old store is closed and a new file named after the rate is made, so each case
        // defines its own dollar currency.
        m_db.reset();
        makeHousehold(QString::number(c.rate) + QStringLiteral(".vxl"));
        const qint64 usd = addCurrency(kDollars, QStringLiteral("$"), c.rate);
        addAccount(kDollars, rub(0), usd);
        addMoney(kDollars, QDate(2026, 5, 4), QStringLiteral("Зарплата"), rub(100), rub(0));
        ReportParams p = params(ReportId::Income, 2026, 5, kDollars);
        // Asks for rubles, so the dollar account's entries are converted at the case's rate.
        p.currency = QStringLiteral("Рубль");
        const Report r = build(p);
        EXPECT_EQ(r.rows, std::vector<QStringList>({{QStringLiteral("04.05.2026"), QString::fromUtf8(c.shown)}}));
        EXPECT_EQ(r.total.at(1), QString::fromUtf8(c.shown));
    }
}

TEST_F(Reports, IncomeMonthRowsAndChart)
{
    addAccount(kWallet, rub(0));
    addAccount(kCard, rub(0));
    addMoney(kWallet, QDate(2026, 4, 3), QStringLiteral("Зарплата"), rub(100), rub(0));
    addMoney(kCard, QDate(2026, 4, 3), QStringLiteral("Премия"), rub(50), rub(0));
    addMoney(kWallet, QDate(2026, 4, 17), QStringLiteral("Подарок"), rub(7), rub(0));
    addMoney(kWallet, QDate(2026, 4, 20), QStringLiteral("Продукты"), rub(0), rub(30)); // income 0 that day
    addMoney(kWallet, QDate(2026, 5, 1), QStringLiteral("Зарплата"), rub(999), rub(0));  // outside the month

    // Both accounts' entries on 3 April merge into one 150 row. The 20th holds only an expense and
    // gets no row, and May is outside the month.
    const Report all = build(params(ReportId::Income, 2026, 4));
    EXPECT_EQ(all.heading, QStringLiteral("Мои доходы за Апрель по всем счетам"));
    EXPECT_EQ(column(all, 0), QStringList({"03.04.2026", "17.04.2026"}));
    EXPECT_EQ(column(all, 1), QStringList({"150.00 руб.", "7.00 руб."}));
    // One chart row per day of April, indexed from zero, so 3 April is values[2] and an empty day
    // is 0.
    ASSERT_EQ(all.chart.rowCount(), 30);
    EXPECT_EQ(all.chart.values[2][0], 150.0);
    EXPECT_EQ(all.chart.values[16][0], 7.0);
    EXPECT_EQ(all.chart.values[19][0], 0.0);
    EXPECT_EQ(all.chart.title, QStringLiteral("График: Доходы за Апрель 2026 год по всем счетам"));
    EXPECT_TRUE(all.chart.disabled.contains(ChartKind::Pie2D));

    const Report expense = build(params(ReportId::Expense, 2026, 4, kWallet));
    EXPECT_EQ(expense.rows, std::vector<QStringList>({{"20.04.2026", "30.00 руб."}}));
    EXPECT_EQ(expense.heading, QStringLiteral("Мои расходы за Апрель по счету Кошелек"));
}

TEST_F(Reports, IncomeYearViewHasMonthRows)
{
    addAccount(kWallet, rub(0));
    addMoney(kWallet, QDate(2025, 3, 3), QStringLiteral("Зарплата"), rub(10), rub(0));
    addMoney(kWallet, QDate(2025, 3, 30), QStringLiteral("Зарплата"), rub(5), rub(0));
    addMoney(kWallet, QDate(2025, 6, 1), QStringLiteral("Зарплата"), rub(20), rub(0));
    addMoney(kWallet, QDate(2024, 6, 1), QStringLiteral("Зарплата"), rub(40), rub(0));
    // Year view: one row per month with income (March 10 + 5 = 15, June 20), and the 2024 entry is
    // left out. The chart has 12 month rows indexed from zero.
    const Report r = build(params(ReportId::Income, 2025, 0));
    EXPECT_EQ(r.columns.at(0), QStringLiteral("Месяц"));
    EXPECT_EQ(r.rows, std::vector<QStringList>({{"Март", "15.00 руб."}, {"Июнь", "20.00 руб."}}));
    ASSERT_EQ(r.chart.rowCount(), 12);
    EXPECT_EQ(r.chart.values[2][0], 15.0);
    EXPECT_EQ(r.chart.values[5][0], 20.0);
    EXPECT_EQ(r.chart.values[4][0], 0.0);
    EXPECT_EQ(r.heading, QStringLiteral("Мои доходы за 2025 год по всем счетам"));
}

TEST_F(Reports, TransfersAndChosenKinds)
{
    addAccount(kWallet, rub(0));
    addAccount(kCard, rub(0));
    // Both 2 February entries fall on one day, so they form one 110 row; the 40 transfer in on the
    // 5th forms its own row when it is counted.
    addMoney(kWallet, QDate(2026, 2, 2), QStringLiteral("Зарплата"), rub(100), rub(0));
    addMoney(kWallet, QDate(2026, 2, 2), QStringLiteral("Премия"), rub(10), rub(0));
    addMoney(kWallet, QDate(2026, 2, 5), QStringLiteral("Перевод со счета: Карта"), rub(40), rub(0));
    addMoney(kCard, QDate(2026, 2, 5), QStringLiteral("Перевод на счет: Кошелек"), rub(0), rub(40));

    struct Case {
        const char* what;
        bool transfers;
        std::optional<QStringList> kinds;
        QStringList amounts;
    } cases[] = {
        {"all kinds, no transfers", false, std::nullopt, {"110.00 руб."}},
        {"all kinds, transfers", true, std::nullopt, {"110.00 руб.", "40.00 руб."}},
        {"one kind", false, QStringList{"Премия"}, {"10.00 руб."}},
        {"one kind, transfers asked", true, QStringList{"Премия"}, {"10.00 руб."}},
        {"a kind nobody used", false, QStringList{"Подарок"}, {}},
    };
    // The store's state before the reports, to show later that no report wrote to the file.
    const auto before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportParams p = params(ReportId::Income, 2026, 2, kWallet);
        p.transfers = c.transfers;
        p.kinds = c.kinds;
        const auto r = buildReport(*m_db, p);
        if (c.amounts.isEmpty()) {
            EXPECT_FALSE(r);
            continue;
        }
        ASSERT_TRUE(r);
        EXPECT_EQ(column(*r, 1), c.amounts);
    }
    // Chosen kinds are bound values: the report never writes the file.
    EXPECT_EQ(snapshot(), before);
    // No table named temp is left in the file either.
    EXPECT_FALSE(store::tableExists(m_db->sql(), QStringLiteral("temp")));
}

// At rate 3, each 1-ruble entry is 0.333…, shown as 0.33. The total adds the rounded rows, 0.99,
// not the exact 1.00.
TEST_F(Reports, TotalIsTheSumOfTheRowsAsShown)
{
    addCurrency(QStringLiteral("Тройка"), QStringLiteral("T"), 3.0);
    addAccount(kWallet, rub(0));
    for (int day : {1, 2, 3})
        addMoney(kWallet, QDate(2026, 7, day), QStringLiteral("Зарплата"), rub(1), rub(0));
    ReportParams p = params(ReportId::Income, 2026, 7, kWallet);
    p.currency = QStringLiteral("Тройка");
    const Report r = build(p);
    EXPECT_EQ(column(r, 1), QStringList({"0.33 T", "0.33 T", "0.33 T"}));
    EXPECT_EQ(r.total.at(1), QStringLiteral("0.99 T"));
}

TEST_F(Reports, NothingToShow)
{
    // Finances with no account gives no report.
    EXPECT_FALSE(buildReport(*m_db, params(ReportId::Finances, 2026, 1)));
    addAccount(kWallet, rub(0));
    for (ReportId id : {ReportId::Income, ReportId::Expense, ReportId::Balance, ReportId::Dynamics, ReportId::OwedToMe,
                        ReportId::IOwe, ReportId::PlannedIncome, ReportId::PlannedExpense}) {
        SCOPED_TRACE(int(id));
        // An account with no entries gives no report for any of these kinds.
        EXPECT_FALSE(buildReport(*m_db, params(id, 2026, 1, kWallet)));
    }
    ReportParams unknown = params(ReportId::Income, 2026, 1, kWallet);
    unknown.currency = QStringLiteral("Нет такой");
    addMoney(kWallet, QDate(2026, 1, 1), QStringLiteral("Зарплата"), rub(1), rub(0));
    // A currency name that is not in the store gives no report, even with an entry present.
    EXPECT_FALSE(buildReport(*m_db, unknown));
}

// Each account keeps its own currency: Вега is 400 + 100 = 500 руб. The total lists one sum per
// currency in the order the rows first show them.
TEST_F(Reports, FinancesTotalsInFirstAppearanceOrder)
{
    const qint64 usd = addCurrency(kDollars, QStringLiteral("$"), 30.0);
    addAccount(QStringLiteral("Альфа"), rub(1000));
    addAccount(QStringLiteral("Бета"), rub(20), usd);
    addAccount(QStringLiteral("Вега"), rub(400));
    addMoney(QStringLiteral("Вега"), QDate(2026, 1, 1), QStringLiteral("Зарплата"), rub(100), rub(0));
    const Report r = build(params(ReportId::Finances, 2026, 1));
    EXPECT_EQ(r.heading, QStringLiteral("Мои финансы от 13.12.2026"));
    EXPECT_EQ(r.rows, std::vector<QStringList>({{"Альфа", "1000.00 руб."}, {"Бета", "20.00 $"}, {"Вега", "500.00 руб."}}));
    EXPECT_EQ(r.total.at(1), QStringLiteral("1500.00 руб., 20.00 $"));
    EXPECT_EQ(r.chart.kind, ChartKind::Pie2D);
    EXPECT_TRUE(r.chart.legend);
    // The chart legend carries each account's own figure. The chart values are in rubles, so
    // Бета's 20 $ at rate 30 is 600.
    EXPECT_EQ(r.chart.columnLabels.at(1), QStringLiteral("Бета: 20.00 $"));
    // The chart's legend is for the eye, grouped; the table keeps the documents' plain figures.
    EXPECT_EQ(r.chart.columnLabels.at(0), QStringLiteral("Альфа: 1") + QChar(store::kGroupSpace) + QStringLiteral("000.00 руб."));
    EXPECT_EQ(r.chart.values.at(0), std::vector<double>({1000.0, 600.0, 500.0}));
}

// The 50 transfer out on 9 March is not counted; the only row is 2 March with 100 − 30 = 70.
TEST_F(Reports, BalanceLeavesTransfersOut)
{
    addAccount(kWallet, rub(0));
    addMoney(kWallet, QDate(2026, 3, 2), QStringLiteral("Зарплата"), rub(100), rub(0));
    addMoney(kWallet, QDate(2026, 3, 2), QStringLiteral("Продукты"), rub(0), rub(30));
    addMoney(kWallet, QDate(2026, 3, 9), QStringLiteral("Перевод на счет: Карта"), rub(0), rub(50));
    const Report r = build(params(ReportId::Balance, 2026, 3, kWallet));
    EXPECT_EQ(r.rows, std::vector<QStringList>({{"02.03.2026", "100.00 руб.", "30.00 руб.", "70.00 руб."}}));
    EXPECT_EQ(r.total, QStringList({"Итог:", "100.00 руб.", "30.00 руб.", "70.00 руб."}));
    EXPECT_EQ(r.chart.columnLabels, QStringList({"Доходы", "Расходы"}));
    // values[1] is the chart row for 2 March, the second day of the month, holding income and
    // expense.
    EXPECT_EQ(r.chart.values[1], std::vector<double>({100.0, 30.0}));
    // The chart is titled for the period its rows cover.
    EXPECT_EQ(r.chart.title, QStringLiteral("Баланс доходов и расходов за Март 2026 по счету Кошелек"));
    // The year view's title names the year in place of the month.
    EXPECT_EQ(build(params(ReportId::Balance, 2026, 0, kWallet)).chart.title,
              QStringLiteral("Баланс доходов и расходов за 2026 год по счету Кошелек"));
}

// Dynamics has one row per day (or per month in the year view) giving the closing balance. The
// opening 100 plus the May income makes 150 from 1 June; the 15 June expense makes 120 from row 14
// on. Day numbers have no leading zero, and there is no total.
TEST_F(Reports, DynamicsCarriesTheBalanceAcrossPeriods)
{
    addAccount(kWallet, rub(100));
    addMoney(kWallet, QDate(2004, 5, 10), QStringLiteral("Зарплата"), rub(50), rub(0));
    addMoney(kWallet, QDate(2004, 6, 15), QStringLiteral("Продукты"), rub(0), rub(30));

    const Report june = build(params(ReportId::Dynamics, 2004, 6, kWallet));
    ASSERT_EQ(june.rows.size(), 30u);
    EXPECT_EQ(june.rows[0], QStringList({"1.06.2004", "150.00 руб."}));
    EXPECT_EQ(june.rows[13].at(1), QStringLiteral("150.00 руб."));
    EXPECT_EQ(june.rows[14].at(1), QStringLiteral("120.00 руб."));
    EXPECT_EQ(june.rows[29].at(1), QStringLiteral("120.00 руб."));
    EXPECT_EQ(june.chart.values[14][0], 120.0);
    EXPECT_TRUE(june.total.isEmpty());

    // March 2004 comes before any entry, so the balance there is still the opening 100.
    const Report march = build(params(ReportId::Dynamics, 2004, 3, kWallet));
    EXPECT_EQ(march.rows[4], QStringList({"5.03.2004", "100.00 руб."}));
    EXPECT_TRUE(march.chart.disabled.empty()); // no entry in the period

    // A year with no entries keeps the last balance, 120, in all 12 month rows.
    const Report quiet = build(params(ReportId::Dynamics, 2005, 0, kWallet));
    ASSERT_EQ(quiet.rows.size(), 12u);
    for (const QStringList& row : quiet.rows)
        EXPECT_EQ(row.at(1), QStringLiteral("120.00 руб."));
    EXPECT_EQ(quiet.rows[0].at(0), QStringLiteral("Январь"));
}

TEST_F(Reports, DebtsTotalsPerCurrencyAndOpenEnded)
{
    const qint64 usd = addCurrency(kDollars, QStringLiteral("$"), 30.0);
    addAccount(kWallet, rub(0));
    addAccount(kDollars, rub(0), usd);
    // Only "Вам должны" loans go into OwedToMe; the "Вы должны" loan appears only in IOwe.
    addLoan(QStringLiteral("Вам должны"), kWallet, rub(100), kToday.addDays(3));
    addLoan(QStringLiteral("Вам должны"), kDollars, rub(5), store::noReturnDate());
    addLoan(QStringLiteral("Вам должны"), kWallet, rub(0), kToday);                              // repaid: not listed
    addLoan(QStringLiteral("Вам должны"), kWallet, rub(7), kToday.addDays(-2), QStringLiteral("Погашен")); // listed, not summed
    addLoan(QStringLiteral("Вы должны"), kWallet, rub(1000), kToday);

    const Report r = build(params(ReportId::OwedToMe, 2026, 1));
    // By return date, the debt without a term last.
    ASSERT_EQ(r.rows.size(), 3u);
    // Column 4 counts days from kToday to the return date, so a passed date is negative.
    EXPECT_EQ(r.rows[0].at(4), QStringLiteral("-2 д."));
    EXPECT_EQ(r.rows[1].at(4), QStringLiteral("3 д."));
    EXPECT_EQ(r.rows[2].at(0), QStringLiteral("Бессрочный"));
    EXPECT_EQ(r.rows[2].at(4), QStringLiteral("-"));
    EXPECT_EQ(r.rows[2].at(3), QStringLiteral("5.00 $"));
    // The total lists $ before руб., although a ruble row comes first.
    EXPECT_EQ(r.total.at(3), QStringLiteral("5.00 $, 100.00 руб."));
    // The total ends where the "Долг" column ends (200 + 250 = 100 + 100 + 150 + 100).
    EXPECT_TRUE(r.html.contains(QStringLiteral("<tr><TD WIDTH=200 VALIGN=TOP>\r\n<FONT FACE=Arial SIZE=2><b>Сумма долгов:</b></FONT></TD>\r\n"
                                               "<TD WIDTH=250 VALIGN=TOP align=right>\r\n<FONT FACE=Arial SIZE=2><b>5.00 $, 100.00 руб.</b>")));
    // Debt reports have no chart.
    EXPECT_FALSE(r.hasChart);

    const Report mine = build(params(ReportId::IOwe, 2026, 1));
    EXPECT_EQ(mine.heading, QStringLiteral("Я должен"));
    EXPECT_EQ(mine.total.at(3), QStringLiteral("1000.00 руб."));
}

TEST_F(Reports, PlansTotalsPerCurrency)
{
    const qint64 usd = addCurrency(kDollars, QStringLiteral("$"), 30.0);
    addAccount(kWallet, rub(0));
    addAccount(kDollars, rub(0), usd);
    // A plan holding only income is left out of the expense list, so Зарплата does not appear
    // there.
    addPlan(kDollars, kToday.addDays(10), QStringLiteral("Связь"), rub(0), rub(2.5));
    addPlan(kWallet, kToday.addDays(-1), QStringLiteral("Квартплата"), rub(0), rub(60)); // listed first: by date
    addPlan(kWallet, kToday, QStringLiteral("Зарплата"), rub(500), rub(0));
    addPlan(QStringLiteral("Удаленный"), kToday, QStringLiteral("Премия"), rub(1), rub(0)); // no such account
    // Rows are ordered by date, and days left count from kToday: −1 and 10.
    const Report r = build(params(ReportId::PlannedExpense, 2026, 1));
    EXPECT_EQ(r.rows, std::vector<QStringList>({{"12.12.2026", kWallet, "Квартплата", "60.00 руб.", "-1 д."},
                                                {"23.12.2026", kDollars, "Связь", "2.50 $", "10 д."}}));
    EXPECT_EQ(r.total.at(3), QStringLiteral("2.50 $, 60.00 руб."));
    const Report income = build(params(ReportId::PlannedIncome, 2026, 1));
    // The plan on the deleted account has no currency, so its amount has no sign, and the total
    // lists it first as "1.00".
    EXPECT_EQ(income.rows.at(1).at(3), QStringLiteral("1.00"));
    EXPECT_EQ(income.total.at(3), QStringLiteral("1.00, 500.00 руб."));
}

TEST_F(Reports, CsvKeepsTheTable)
{
    addAccount(QStringLiteral("Счет; \"главный\""), rub(12.5));
    const Report r = build(params(ReportId::Finances, 2026, 1));
    // CSV splits amount and currency into columns, separated by semicolons, with CRLF ends and
    // UTF-8 bytes. A field holding ';' or '"' is quoted, with its quotes doubled.
    EXPECT_EQ(r.csv(), QStringLiteral("Счет;Остаток;Валюта\r\n\"Счет; \"\"главный\"\"\";12.50;руб.\r\nИтог:;12.50;руб.\r\n").toUtf8());
}

TEST_F(Reports, CsvGivesEachCurrencyOfATotalItsOwnRecord)
{
    const qint64 usd = addCurrency(kDollars, QStringLiteral("$"), 30.0);
    addAccount(kWallet, rub(0));
    addAccount(kDollars, rub(0), usd);
    addLoan(QStringLiteral("Вам должны"), kWallet, rub(100), kToday.addDays(3));
    addLoan(QStringLiteral("Вам должны"), kDollars, rub(5), store::noReturnDate());
    // A total in two currencies becomes two records, one per currency. The "-" days of the
    // open-ended debt is guarded as "'-".
    EXPECT_EQ(build(params(ReportId::OwedToMe, 2026, 1)).csv(),
              QStringLiteral("Дата возврата;Счет;Описание;Долг;Валюта;Осталось\r\n"
                             "16.12.2026;Кошелек;долг;100.00;руб.;3 д.\r\n"
                             "Бессрочный;Доллары;долг;5.00;$;'-\r\n"
                             "Сумма долгов:;;;5.00;$;\r\n"
                             "Сумма долгов:;;;100.00;руб.;\r\n").toUtf8());
}

TEST_F(Reports, CsvTextsCannotStartAFormula)
{
    // Texts that a spreadsheet would read as a formula are guarded; an amount, negative too,
    // stays a number beside its currency, a description that looks like one does not.
    addAccount(QStringLiteral("=1+1"), rub(-5));
    // The account name "=1+1" gets a leading apostrophe; the negative amount −5.00 stays a plain
    // number.
    EXPECT_EQ(build(params(ReportId::Finances, 2026, 1)).csv(),
              QStringLiteral("Счет;Остаток;Валюта\r\n'=1+1;-5.00;руб.\r\nИтог:;-5.00;руб.\r\n").toUtf8());
    addPlan(QStringLiteral("Удаленный"), kToday, QStringLiteral("-1.00"), rub(1), rub(0)); // no such account: no sign
    // The description "-1.00" is guarded, while the amount column stays unguarded and the currency
    // field is empty.
    EXPECT_EQ(build(params(ReportId::PlannedIncome, 2026, 1)).csv(),
              QStringLiteral("Дата по плану;Счет;Описание;Сумма;Валюта;Осталось\r\n13.12.2026;Удаленный;'-1.00;1.00;;0 д.\r\n"
                             "Итог:;;;1.00;;\r\n").toUtf8());
}

// Sums past the 64-bit counter, written straight into the file (the store refuses such writes):
// every figure that adds them is refused with one message, never shown wrapped round, and the
// file check finds what the accounts page refuses.
TEST_F(Reports, SumsPastTheCounterAreRefusedNeverShownWrong)
{
    // 5·10¹⁸ kopecks each: two of them make 10¹⁹, which is past the signed 64-bit maximum of about
    // 9.22·10¹⁸.
    const store::Money huge = store::Money::fromKopecks(5'000'000'000'000'000'000);
    const QDate nov(2026, 11, 2);
    const QDate dec(2026, 12, 1);
    const QString kinds = QStringLiteral("Зарплата");
    const struct {
        const char* what;
        std::function<void()> rows;
        // Names every view that must throw for this case; every view not named must show its
        // figures.
        std::set<std::string> refused;
    } cases[] = {
        {"one account's income",
         [&] {
             addMoney(kWallet, nov, kinds, huge, {});
             addMoney(kWallet, dec, kinds, huge, {});
         },
         {"accounts page", "check", "income year", "finances", "balance year", "dynamics year", "dynamics december"}},
        {"one account's expense",
         [&] {
             addMoney(kWallet, nov, kinds, {}, huge);
             addMoney(kWallet, dec, kinds, {}, huge);
         },
         {"accounts page", "check", "expense year", "finances", "balance year", "dynamics year", "dynamics december"}},
        {"two accounts in one currency, one day",
         [&] {
             addMoney(kWallet, dec, kinds, huge, {});
             // Each account alone stays in range, so only views that add the two accounts together
             // are refused; the views of kWallet alone are not.
             addMoney(kCard, dec, kinds, huge, {});
         },
         {"accounts page", "check", "income year", "income december", "finances"}},
        {"an account in a dearer currency",
         [&] { addMoney(kDollars, dec, kinds, store::Money::fromKopecks(100'000'000'000'000'000), {}); },
         {"income year", "income december", "finances"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_db.reset();
        makeHousehold(QString::fromUtf8(c.what) + QStringLiteral(".vxl"));
        addAccount(kWallet, rub(10));
        addAccount(kCard, rub(0));
        // Rate 100, which the dearer-currency case relies on.
        addAccount(kDollars, rub(0), addCurrency(kDollars, QStringLiteral("$"), 100));
        c.rows();

        // Returns a deferred call, so each view is built inside the try below.
        const auto report = [&](ReportId id, int month, const QString& account = QString()) {
            return [=, this] {
                ReportParams p = params(id, 2026, month, account);
                p.currency = QStringLiteral("Рубль");
                return buildReport(*m_db, p);
            };
        };
        const struct {
            const char* name;
            std::function<std::optional<Report>()> figures;
        } shown[] = {
            {"accounts page", [&] { store::loadAccountsOverview(*m_db); return std::optional<Report>(); }},
            {"income year", report(ReportId::Income, 0)},
            {"income december", report(ReportId::Income, 12)},
            {"expense year", report(ReportId::Expense, 0)},
            {"finances", report(ReportId::Finances, 12)},
            {"balance year", report(ReportId::Balance, 0, kWallet)},
            {"dynamics year", report(ReportId::Dynamics, 0, kWallet)},
            {"dynamics december", report(ReportId::Dynamics, 12, kWallet)},
        };
        for (const auto& s : shown) {
            SCOPED_TRACE(s.name);
            const bool refuse = c.refused.count(s.name) != 0;
            try {
                const std::optional<Report> r = s.figures();
                // Reaching here means the view showed its figures, which is wrong if the case
                // expected it refused.
                EXPECT_FALSE(refuse) << "shown";
                // Whatever is shown is a figure the entries make: an expense only where they hold one.
                if (r && std::string(c.what).find("expense") == std::string::npos)
                    for (const QStringList& row : r->rows)
                        for (const QString& cell : row)
                            EXPECT_FALSE(cell.startsWith(QLatin1Char('-'))) << cell.toStdString();
            } catch (const store::StoreError& e) {
                EXPECT_TRUE(refuse) << e.message().toStdString();
                // Every refusal carries the same overflow message.
                EXPECT_EQ(e.message(), store::sumOverflowMessage());
            }
        }
        const store::FileCheck check = store::checkFile(*m_db);
        // The file check is unhealthy exactly when the case names "check".
        EXPECT_EQ(check.healthy(), c.refused.count("check") == 0);
        EXPECT_TRUE(check.totals.empty()); // the kept totals agree with the entries; a rebuild mends nothing
    }
}

TEST(ReportYear, TakesTheTypedYearOrToday)
{
    const struct {
        const char* typed;
        QDate today;
        int year;
    } cases[] = {
        {"2005", QDate(2026, 12, 13), 2005},
        {" 2004 ", QDate(2026, 12, 13), 2004},
        {"abc", QDate(2026, 12, 13), 2026},
        {"", QDate(2026, 12, 13), 2026},
        {"99", QDate(2026, 12, 13), 2026},
        {"2005", QDate(2024, 2, 29), 2005}, // 29.02.2005 is no date, the year stays
    };
    // A year that parses, trimmed of spaces, is taken. Text that is not a year, and "99", fall
    // back to today's year.
    for (const auto& c : cases)
        EXPECT_EQ(reportYear(QString::fromUtf8(c.typed), c.today), c.year) << c.typed;
}
