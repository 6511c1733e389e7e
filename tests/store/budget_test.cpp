/*
 * Tests the monthly budget. Limits are stored per month, side (income or expense) and kind, and
 * loadBudget sets them against what the month's entries spent, converted into a chosen currency.
 * The fixture builds one base-currency account and two dollar accounts. act wraps an action in an
 * undo recording and a write transaction so that undo and redo can be checked. limitsOf renders
 * listLimits as sign, kind, amount and currency id so a whole month can be compared at once.
 * Further tests cover refused limits, copying and averaging earlier months, and the schema upgrade
 * that adds the budget table.
 */
#include "file/error.h"
#include "file/schema.h"
#include "file/transaction.h"
#include "file/undo.h"
#include "store/budget.h"
#include "store/undo_check.h"
#include "support/store_constants.h"
#include "support/store_fixture.h"

#include <SQLiteCpp/Database.h>
#include <cmath>
#include <functional>

using namespace vx::store;
using vx::test::rub;
using vx::test::StoreFixture;
using vx::test::kWallet;
using vx::test::kCard;
using vx::test::kSafe;

namespace {
// This is the first of the month; other days of the same month are passed elsewhere to show the
// store resolves them to this one.
const QDate kMarch(2024, 3, 1);
const QString kFood = QStringLiteral("Продукты");
// A rate with six decimals makes converted sums fractional, so the order of rounding shows in the
// results.
constexpr double kDollarRate = 90.123457;

// amount × from ÷ to in kopecks, rounded half away from zero: what one account's sum becomes.
qint64 converted(qint64 kopecks, double from, double to)
{
    // The product is computed in double, then llround rounds halves away from zero. For example
    // 1334 × 90.123457 ÷ 1 = 120224.69, which gives 120225.
    return std::llround(double(kopecks) * from / to);
}

const BudgetRow* rowOf(const BudgetView& view, MoneySide side, const QString& kind)
{
    // Returns the first row matching both side and kind, or nullptr so callers can ASSERT before
    // dereferencing.
    for (const BudgetRow& r : view.rows)
        if (r.side == side && r.kind == kind)
            return &r;
    return nullptr;
}

class Budget : public StoreFixture {
protected:
    void SetUp() override
    {
        // The base SetUp must run first; makeHousehold then provides the base currency, which the
        // tests refer to as id 1.
        StoreFixture::SetUp();
        makeHousehold();
        m_dollar = addCurrency(QStringLiteral("Доллар"), QStringLiteral("$"), kDollarRate);
        addAccount(kWallet, rub(0));
        addAccount(kCard, rub(0), m_dollar);
        addAccount(kSafe, rub(0), m_dollar);
    }

    bool act(const QString& name, const std::function<void()>& action)
    {
        // The recording opens before the transaction and is kept after the commit. keep returns
        // whether a named step was stored, and the tests assert that before undoing.
        UndoHistory::Recording recording(*m_db);
        WriteTransaction tx(m_db->sql());
        action();
        tx.commit();
        return recording.keep(name);
    }

    QStringList limitsOf(const QDate& month)
    {
        QStringList rows;
        // The multi-argument arg takes strings only, so the integer currency id fills %4 in a
        // second call.
        for (const Limit& l : listLimits(*m_db, month))
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(l.side == MoneySide::Income ? "+" : "-", l.kind, l.amount.text())
                        .arg(l.currencyId);
        return rows;
    }

    qint64 m_dollar = 0;
};

// Spent per kind over a two-currency household: each account's sum converted and rounded, then
// added; transfers and debt postings never counted; a kind with entries but no limit listed.
TEST_F(Budget, SpentMatchesSumsComputedFromTheEntries)
{
    // Only this month's entries on ordinary kinds count. Food is 100 + 50.55 in the base (15055),
    // 10.01 + 3.33 on the card (1334) and 1.11 in the safe (111). Entries in the neighbouring
    // months, transfers and debt postings must be left out.
    const QDate day(2024, 3, 10);
    addMoney(kWallet, day, kFood, rub(0), rub(100));
    addMoney(kWallet, day.addDays(5), kFood, rub(0), rub(50.55));
    addMoney(kCard, day, kFood, rub(0), rub(10.01));
    addMoney(kCard, day.addDays(1), kFood, rub(0), rub(3.33));
    addMoney(kSafe, day, kFood, rub(0), rub(1.11));
    addMoney(kWallet, day, QStringLiteral("Кино"), rub(0), rub(7));
    addMoney(kCard, day, QStringLiteral("Зарплата"), rub(2000), rub(0));
    addMoney(kWallet, QDate(2024, 2, 29), kFood, rub(0), rub(999));   // the month before
    addMoney(kWallet, QDate(2024, 4, 1), kFood, rub(0), rub(999));    // the month after
    addMoney(kWallet, day, QStringLiteral("Перевод на счет: Карта"), rub(0), rub(500));
    addMoney(kCard, day, QStringLiteral("Перевод со счета: Кошелек"), rub(5.5), rub(0));
    addMoney(kWallet, day, QStringLiteral("Взято в долг: Иванов"), rub(300), rub(0));
    addMoney(kWallet, day, QStringLiteral("Отдано в долг: Петров"), rub(0), rub(200));
    addMoney(kWallet, day, QStringLiteral("Возврат долга: Петров"), rub(20), rub(0));
    setLimit(*m_db, kMarch, MoneySide::Expense, kFood, rub(300), 1);
    setLimit(*m_db, kMarch, MoneySide::Expense, QStringLiteral("Транспорт"), rub(100), m_dollar);

    // The same month is shown in the base and in dollars. Each account's sum is converted and
    // rounded before the sums are added, so the expected total is three separately rounded
    // conversions rather than one conversion of the total.
    const struct { qint64 currency; double rate; } views[] = {{1, 1.0}, {m_dollar, kDollarRate}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.currency);
        const BudgetView view = loadBudget(*m_db, day, v.currency);
        const qint64 food = converted(15055, 1.0, v.rate) + converted(1334, kDollarRate, v.rate)
                            + converted(111, kDollarRate, v.rate);
        QStringList kinds;
        for (const BudgetRow& r : view.rows)
            kinds << (r.side == MoneySide::Income ? "+" : "-") + r.kind;
        // Expenses come before incomes, in the order shown, which is alphabetical within a side. A
        // limited kind with no entries and an unlimited kind with entries are both listed.
        EXPECT_EQ(kinds, QStringList({"-Кино", "-Продукты", "-Транспорт", "+Зарплата"}));

        const BudgetRow* f = rowOf(view, MoneySide::Expense, kFood);
        ASSERT_TRUE(f && f->limit);
        EXPECT_EQ(f->spent.kopecks(), food);
        // Limits are converted from their own currency as well: the food limit is 30000 kopecks ×
        // 1 ÷ the view's rate.
        EXPECT_EQ(f->limit->kopecks(), converted(30000, 1.0, v.rate));
        EXPECT_EQ(f->left(), *f->limit - f->spent);

        const BudgetRow* t = rowOf(view, MoneySide::Expense, QStringLiteral("Транспорт"));
        ASSERT_TRUE(t && t->limit);
        EXPECT_EQ(t->spent, Money());
        EXPECT_EQ(t->limit->kopecks(), converted(10000, kDollarRate, v.rate));

        const BudgetRow* cinema = rowOf(view, MoneySide::Expense, QStringLiteral("Кино"));
        ASSERT_TRUE(cinema);
        EXPECT_FALSE(cinema->limit);
        EXPECT_EQ(cinema->spent.kopecks(), converted(700, 1.0, v.rate));
        EXPECT_EQ(rowOf(view, MoneySide::Income, QStringLiteral("Зарплата"))->spent.kopecks(),
                  converted(200000, kDollarRate, v.rate));

        // Side totals: the limit sums all limits, spent counts only rows that have a limit, and
        // unplanned holds spending on unlimited kinds.
        EXPECT_EQ(view.expense.limit, *f->limit + *t->limit);
        EXPECT_EQ(view.expense.spent, f->spent);
        EXPECT_EQ(view.expense.unplanned, cinema->spent);
    }
}

TEST_F(Budget, ShareAndStateOfARow)
{
    // The state follows the share of the limit spent. Below 90% is Under, 90% up to and including
    // 100% is Near, and anything above is Over. A zero limit is Under with nothing spent and Over
    // with any spending, and a row without a limit reports None.
    const struct { double limit; double spent; LimitState state; } cases[] = {
        {100, 50, LimitState::Under}, {100, 89.99, LimitState::Under}, {100, 90, LimitState::Near},
        {100, 100, LimitState::Near}, {100, 100.01, LimitState::Over}, {0, 0, LimitState::Under},
        {0, 1, LimitState::Over},
    };
    for (const auto& c : cases) {
        BudgetRow r;
        r.limit = rub(c.limit);
        r.spent = rub(c.spent);
        EXPECT_EQ(r.state(), c.state) << c.limit << " " << c.spent;
    }
    EXPECT_EQ(BudgetRow{}.state(), LimitState::None);
}

TEST_F(Budget, LimitsAreSetReplacedAndRefused)
{
    // setLimit returns the row id. A second call for the same month, side and kind replaces the
    // amount and currency and returns that same id, while the income side of the kind is a
    // separate row.
    const qint64 id = setLimit(*m_db, QDate(2024, 3, 17), MoneySide::Expense, kFood, rub(300), 1);
    EXPECT_EQ(setLimit(*m_db, kMarch, MoneySide::Expense, kFood, rub(250), m_dollar), id);
    setLimit(*m_db, kMarch, MoneySide::Income, kFood, rub(10), 1); // the income kind is another row
    EXPECT_EQ(limitsOf(kMarch), QStringList({QStringLiteral("- Продукты 250.00 %1").arg(m_dollar), "+ Продукты 10.00 1"}));

    // Each of these is refused with StoreError: a blank kind, a transfer kind, a debt kind, a
    // negative amount, an amount one kopeck above 99 999 999 999 999, and an unknown currency id.
    // The count check afterwards shows that refusals write nothing.
    const struct { MoneySide side; QString kind; Money amount; qint64 currency; } refused[] = {
        {MoneySide::Expense, QStringLiteral("  "), rub(1), 1},
        {MoneySide::Expense, QStringLiteral("Перевод на счет: Карта"), rub(1), 1},
        {MoneySide::Income, QStringLiteral("Взято в долг"), rub(1), 1},
        {MoneySide::Expense, kFood, rub(-1), 1},
        {MoneySide::Expense, kFood, Money::fromKopecks(99'999'999'999'999 + 1), 1},
        {MoneySide::Expense, kFood, rub(1), 77},
    };
    for (const auto& r : refused)
        EXPECT_THROW(setLimit(*m_db, kMarch, r.side, r.kind, r.amount, r.currency), StoreError) << r.kind.toStdString();
    EXPECT_EQ(listLimits(*m_db, kMarch).size(), 2u);

    removeLimit(*m_db, id);
    EXPECT_EQ(limitsOf(kMarch), QStringList({"+ Продукты 10.00 1"}));
    // Removing an id that is already gone throws rather than passing silently.
    EXPECT_THROW(removeLimit(*m_db, id), StoreError);
}

TEST_F(Budget, CopyFromThePreviousMonthReplacesItsKindsAndKeepsTheOthers)
{
    // Copying when the previous month has no limits throws. When it does copy, a kind present
    // there overwrites this month's limit (food goes from 100 to 300), a kind only here stays, and
    // the return value counts the limits copied.
    EXPECT_THROW(copyPreviousMonth(*m_db, kMarch), StoreError);
    setLimit(*m_db, kMarch.addMonths(-1), MoneySide::Expense, kFood, rub(300), 1);
    setLimit(*m_db, kMarch.addMonths(-1), MoneySide::Income, QStringLiteral("Зарплата"), rub(1000), m_dollar);
    setLimit(*m_db, kMarch, MoneySide::Expense, kFood, rub(100), 1);
    setLimit(*m_db, kMarch, MoneySide::Expense, QStringLiteral("Кино"), rub(50), 1);
    EXPECT_EQ(copyPreviousMonth(*m_db, QDate(2024, 3, 31)), 2);
    EXPECT_EQ(limitsOf(kMarch), QStringList({"- Кино 50.00 1", "- Продукты 300.00 1",
                                             QStringLiteral("+ Зарплата 1000.00 %1").arg(m_dollar)}));
}

// The average of the three months before, rounded to the kopeck; a month in which the household
// kept no entry at all is left out, a kind without entries in a kept month counts zero.
TEST_F(Budget, FillByTheAverageOfThreeMonths)
{
    // The salary is one dollar on the card, so it is converted before averaging in the base view
    // but divided as is in the dollar view (1 ÷ 2 = 0.50). The transfer in the last month of the
    // window must not add to any kind.
    addMoney(kWallet, QDate(2024, 1, 15), kFood, rub(0), rub(100));
    addMoney(kWallet, QDate(2024, 2, 3), kFood, rub(0), rub(0.01));
    addMoney(kWallet, QDate(2024, 2, 4), QStringLiteral("Кино"), rub(0), rub(10));
    addMoney(kCard, QDate(2024, 2, 5), QStringLiteral("Зарплата"), rub(1), rub(0));
    addMoney(kWallet, QDate(2024, 3, 9), kFood, rub(0), rub(0.01));
    addMoney(kWallet, QDate(2024, 3, 9), QStringLiteral("Перевод на счет: Карта"), rub(0), rub(700));
    const QDate april(2024, 4, 1);
    const struct { QDate month; qint64 currency; QStringList limits; } cases[] = {
        // Jan, Feb, Mar: (100 + 0.01 + 0.01) / 3 = 33.34; 10 / 3 = 3.33; 1 $ / 3 in roubles.
        {april, 1,
         {"- Кино 3.33 1", "- Продукты 33.34 1",
          QStringLiteral("+ Зарплата %1 1").arg(Money::fromRoundedKopecks(converted(100, kDollarRate, 1.0) / 3.0L).text())}},
        // Dec holds nothing: Jan and Feb only, (100 + 0.01) / 2 = 50.005, rounded away from zero.
        {kMarch, m_dollar,
         {QStringLiteral("- Кино %1 %2").arg(Money::fromRoundedKopecks(converted(1000, 1.0, kDollarRate) / 2.0L).text()).arg(m_dollar),
          QStringLiteral("- Продукты %1 %2").arg(Money::fromRoundedKopecks(converted(10001, 1.0, kDollarRate) / 2.0L).text()).arg(m_dollar),
          QStringLiteral("+ Зарплата 0.50 %1").arg(m_dollar)}},
        {QDate(2024, 2, 1), 1, {"- Продукты 100.00 1"}}, // Nov and Dec hold nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month.toString().toStdString());
        // fillByAverage returns how many limits it wrote, which here equals the expected rows.
        EXPECT_EQ(fillByAverage(*m_db, c.month, c.currency), c.limits.size());
        EXPECT_EQ(limitsOf(c.month), c.limits);
    }
    // With no month holding entries in the window, it throws and writes no limit.
    EXPECT_THROW(fillByAverage(*m_db, QDate(2024, 1, 1), 1), StoreError); // nothing before January
    EXPECT_TRUE(listLimits(*m_db, QDate(2024, 1, 1)).empty());
}

TEST_F(Budget, UndoTakesBackALimitChangeAndAWholeCopy)
{
    setLimit(*m_db, kMarch, MoneySide::Expense, kFood, rub(300), 1);
    setLimit(*m_db, kMarch, MoneySide::Income, QStringLiteral("Зарплата"), rub(900), 1);
    const QStringList march = limitsOf(kMarch);
    // Two undo steps are recorded, a limit replacement and then a copy into the next month. Undo
    // takes back the copy first and then the limit; two redos restore both, so the next month
    // again mirrors the changed limit.
    ASSERT_TRUE(act(QStringLiteral("изменение лимита"),
                    [&] { setLimit(*m_db, kMarch, MoneySide::Expense, kFood, rub(350), m_dollar); }));
    ASSERT_TRUE(act(QStringLiteral("копирование бюджета"), [&] { copyPreviousMonth(*m_db, kMarch.addMonths(1)); }));
    EXPECT_EQ(listLimits(*m_db, kMarch.addMonths(1)).size(), 2u);

    UndoHistory& history = m_db->undoHistory();
    EXPECT_EQ(history.undoName(), QStringLiteral("копирование бюджета"));
    history.undo(*m_db, undoRules());
    EXPECT_TRUE(listLimits(*m_db, kMarch.addMonths(1)).empty());
    history.undo(*m_db, undoRules());
    EXPECT_EQ(limitsOf(kMarch), march);
    history.redo(*m_db, undoRules());
    history.redo(*m_db, undoRules());
    EXPECT_EQ(limitsOf(kMarch.addMonths(1)), limitsOf(kMarch));
    EXPECT_EQ(limitsOf(kMarch).first(), QStringLiteral("- Продукты 350.00 %1").arg(m_dollar));
}

// A file of version 3 gains the budget table on upgrade, keeping its stamp; a budget table not of
// our making is refused on opening.
TEST_F(Budget, AnOlderFileGainsTheTableAndAForeignOneIsRefused)
{
    addMoney(kWallet, kMarch, kFood, rub(0), rub(5));
    // Drops the table and sets user_version to 3 in the low bits, with other bits above
    // kVersionBits. The fixture's connection is then released so the file can be reopened from
    // disk.
    m_db->sql().exec("DROP TABLE budget; PRAGMA user_version = " + std::to_string((0x1234 << kVersionBits) | 3));
    m_db.reset();
    {
        auto db = Database::open(pathOf(QStringLiteral("h.vxl")));
        EXPECT_EQ(schemaVersion(db->sql()), 3);
        EXPECT_TRUE(db->needsUpgrade());
        db->upgrade();
        EXPECT_FALSE(db->needsUpgrade());
        EXPECT_EQ(schemaVersion(db->sql()), kSchemaVersion);
        EXPECT_TRUE(schemaIsOurs(db->sql()));
        setLimit(*db, kMarch, MoneySide::Expense, kFood, rub(10), 1);
        // After the upgrade, the new table works with the old entries: the 5 rouble entry counts
        // as spent in its month.
        EXPECT_EQ(loadBudget(*db, kMarch).rows.at(0).spent, rub(5));
    }

    const QString foreign[] = {
        // a column more
        R"(CREATE TABLE "budget" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "Месяц" TEXT NOT NULL DEFAULT '', "Тип" TEXT NOT NULL DEFAULT '', "Вид" TEXT NOT NULL DEFAULT '', "Сумма" INTEGER NOT NULL DEFAULT 0, "Валюта_ID" INTEGER, "x" TEXT))",
        // a constraint of its own
        R"(CREATE TABLE "budget" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "Месяц" TEXT NOT NULL DEFAULT '', "Тип" TEXT NOT NULL DEFAULT '', "Вид" TEXT NOT NULL DEFAULT '', "Сумма" INTEGER NOT NULL DEFAULT 0 CHECK ("Сумма" < 5), "Валюта_ID" INTEGER))",
        // our table, but the index not unique
        R"(CREATE TABLE "budget" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "Месяц" TEXT NOT NULL DEFAULT '', "Тип" TEXT NOT NULL DEFAULT '', "Вид" TEXT NOT NULL DEFAULT '', "Сумма" INTEGER NOT NULL DEFAULT 0, "Валюта_ID" INTEGER);
           CREATE INDEX budget_month ON budget("Месяц", "Тип", "Вид"))",
    };
    // Each foreign definition is written by a raw connection that closes at the end of the inner
    // block, before Database::open reads the file and must refuse it.
    for (const QString& sql : foreign) {
        {
            SQLite::Database raw(pathOf(QStringLiteral("h.vxl")).toStdString(), SQLite::OPEN_READWRITE);
            raw.exec("DROP TABLE budget");
            raw.exec(sql.toStdString());
        }
        EXPECT_THROW(Database::open(pathOf(QStringLiteral("h.vxl"))), StoreError) << sql.toStdString();
    }
}

} // namespace
