/*
 * Checks the home page summary and the household's worth: accounts, entries and loans are set up
 * through the fixture's row writers, then loadHomeSummary, homeTotals and netWorthByMonth are
 * compared with sums worked out by hand in kopecks. SetUp adds a dollar currency at rate 28.6543,
 * so any test can put an account in a second currency, and every expected conversion uses
 * inRoubles's rounding. The month-end test also checks each result against balanceOn, which sums
 * the money rows directly instead of using the kept totals.
 */
#include "store/amounts.h"
#include "store/home.h"
#include "store/loans.h"
#include "store/net_worth.h"

#include "support/store_fixture.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <cmath>

using namespace vx::store;
using vx::test::rub;
using vx::test::StoreFixture;

namespace {
// A fixed reference day, so due checks and month ends do not depend on the clock.
const QDate kToday(2026, 12, 13);
} // namespace

class Home : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold();
        // usd holds the new currency's ID; accounts given it are kept in dollars, the rest in
        // roubles.
        usd = addCurrency(QStringLiteral("Доллар"), QStringLiteral("$"), 28.6543);
    }
    qint64 usd = 0;
};

// Names are not sorted by raw code point, which would put Ёлка first: Ё follows Е, and lowercase я
// still comes last.
TEST_F(Home, BalancesInNameOrderWithAndWithoutEntries)
{
    addAccount(QStringLiteral("яблоко"), rub(10));
    addAccount(QStringLiteral("Ёлка"), rub(5), usd);
    addAccount(QStringLiteral("Елец"), rub(-1));
    addAccount(QStringLiteral("Кошелек"), rub(100));
    addMoney(QStringLiteral("Кошелек"), kToday, QStringLiteral("Зарплата"), rub(50.25), Money());
    addMoney(QStringLiteral("Кошелек"), kToday, QStringLiteral("Продукты"), Money(), rub(200));
    const HomeSummary s = loadHomeSummary(*m_db, kToday);
    ASSERT_EQ(s.accounts.size(), 4u);
    QStringList names;
    for (const auto& a : s.accounts)
        names << a.name;
    EXPECT_EQ(names, QStringList({"Елец", "Ёлка", "Кошелек", "яблоко"}));
    // An account with no entries shows its opening balance, with its own currency's sign.
    EXPECT_EQ(s.accounts[1].balance.withSign(s.accounts[1].sign), QStringLiteral("5.00 $")); // no entries
    // 100 + 50.25 - 200 = -49.75, whose text carries the minus and which is flagged negative.
    EXPECT_EQ(s.accounts[2].balance.text(), QStringLiteral("-49.75"));
    EXPECT_TRUE(s.accounts[2].balance.isNegative());
}

// Of 25 accounts only the first 21 in name order are listed; zero-padded numbers keep "Счет 21" in
// 21st place.
TEST_F(Home, ListsTheFirstTwentyOneAccounts)
{
    for (int i = 1; i <= 25; ++i)
        addAccount(QStringLiteral("Счет %1").arg(i, 2, 10, QLatin1Char('0')), rub(i));
    const HomeSummary s = loadHomeSummary(*m_db, kToday);
    ASSERT_EQ(s.accounts.size(), 21u);
    EXPECT_EQ(s.accounts.back().name, QStringLiteral("Счет 21"));
}

TEST_F(Home, DebtTotalsPerCurrencyWithoutRepaidDebts)
{
    addAccount(QStringLiteral("Кошелек"), rub(0));
    addAccount(QStringLiteral("Доллары"), rub(0), usd);
    addLoan(kOwedToYou, QStringLiteral("Кошелек"), rub(100), kToday.addDays(10));
    addLoan(kOwedToYou, QStringLiteral("Кошелек"), rub(50.5), kToday.addDays(20));
    addLoan(kOwedToYou, QStringLiteral("Доллары"), rub(7), kToday.addDays(20));
    addLoan(kOwedToYou, QStringLiteral("Кошелек"), rub(1000), kToday.addDays(20), kRepaid);
    const HomeSummary s = loadHomeSummary(*m_db, kToday);
    EXPECT_EQ(s.debtTotals[0], QStringLiteral("7.00 $, 150.50 руб."));
    EXPECT_EQ(s.debtTotals[1], QStringLiteral("0.00"));
    // Every due date is still ahead, so nothing is flagged and no plan is due.
    EXPECT_FALSE(s.debtDue[0]);
    EXPECT_FALSE(s.debtDue[1]);
    EXPECT_FALSE(s.planDue);
}

TEST_F(Home, DueDebtsAndPlansFromTheirDateOn)
{
    addAccount(QStringLiteral("Кошелек"), rub(0));
    // A due date equal to today counts as due, a date tomorrow does not, and the same holds for
    // plans.
    addLoan(kYouOwe, QStringLiteral("Кошелек"), rub(10), kToday);                // due today
    addLoan(kOwedToYou, QStringLiteral("Кошелек"), rub(10), kToday.addDays(1));  // tomorrow: not yet
    addPlan(QStringLiteral("Кошелек"), kToday.addDays(1), QStringLiteral("Зарплата"), rub(1), Money());
    HomeSummary s = loadHomeSummary(*m_db, kToday);
    EXPECT_FALSE(s.debtDue[0]);
    EXPECT_TRUE(s.debtDue[1]);
    EXPECT_FALSE(s.planDue);

    // Neither a debt without a term nor an overdue one marked repaid is due.
    addLoan(kOwedToYou, QStringLiteral("Кошелек"), rub(3), noReturnDate());
    addLoan(kOwedToYou, QStringLiteral("Кошелек"), rub(3), kToday.addDays(-3), kRepaid);
    addPlan(QStringLiteral("Кошелек"), kToday, QStringLiteral("Зарплата"), rub(1), Money());
    s = loadHomeSummary(*m_db, kToday);
    EXPECT_FALSE(s.debtDue[0]);
    EXPECT_TRUE(s.planDue);
    // The same overdue debt without kRepaid is due.
    addLoan(kOwedToYou, QStringLiteral("Кошелек"), rub(3), kToday.addDays(-3));
    EXPECT_TRUE(loadHomeSummary(*m_db, kToday).debtDue[0]);
}

// ---- What the household is worth ----------------------------------------------------------

namespace {
// An amount in kopecks at a rate into roubles, rounded half away from zero: the sum a user
// would make by hand.
qint64 inRoubles(qint64 kopecks, double rate)
{
    // Multiplying in long double keeps the product exact enough before llround rounds halves away
    // from zero, e.g. 12345 * 28.6543 = 353737.33 gives 353737.
    return std::llround(static_cast<long double>(kopecks) * rate);
}

// The balance of an account at the end of a day, summed from its rows without the kept totals.
qint64 balanceOn(vx::store::Database& db, const QString& account, const QDate& day)
{
    // Opening balance plus income minus expense of every row up to and including the day; IFNULL
    // turns an account with no such rows into its opening balance alone.
    SQLite::Statement q(db.sql(), R"(SELECT a."Начальный баланс" + IFNULL((SELECT SUM("Приход") - SUM("Расход")
        FROM money WHERE "Счет" = a."Название" AND "Дата" <= ?), 0) FROM accounts a WHERE a."Название" = ?)");
    q.bind(1, isoDate(day).toStdString());
    q.bind(2, account.toStdString());
    q.executeStep();
    return q.getColumn(0).getInt64();
}
} // namespace

TEST_F(Home, TotalsConvertEachAccountAndNetTheDebts)
{
    addAccount(QStringLiteral("Кошелек"), rub(1000.10));
    addAccount(QStringLiteral("Доллары"), rub(123.45), usd);
    addAccount(QStringLiteral("Мелочь"), rub(0.01), usd);
    addMoney(QStringLiteral("Кошелек"), kToday, QStringLiteral("Зарплата"), rub(227397.35), Money());
    addLoan(kOwedToYou, QStringLiteral("Доллары"), rub(10), kToday);
    addLoan(kOwedToYou, QStringLiteral("Кошелек"), rub(70), kToday);
    addLoan(kYouOwe, QStringLiteral("Кошелек"), rub(500), kToday);
    addLoan(kOwedToYou, QStringLiteral("Кошелек"), rub(9999), kToday, kRepaid);
    addLoan(kYouOwe, QStringLiteral("Удален"), rub(1), kToday); // its account is gone: not counted

    const HomeTotals t = homeTotals(*m_db);
    const qint64 accounts = 100010 + 22739735 + inRoubles(12345, 28.6543) + inRoubles(1, 28.6543);
    EXPECT_EQ(t.sign, QStringLiteral("руб."));
    EXPECT_EQ(t.worth.accounts.kopecks(), accounts);
    // The 10 $ lent converts to 28654 kopecks and adds to the 70 roubles; the repaid 9999 is left
    // out, and of the debts you owe only the 500 counts.
    EXPECT_EQ(t.worth.owedToUs.kopecks(), inRoubles(1000, 28.6543) + 7000);
    EXPECT_EQ(t.worth.weOwe.kopecks(), 50000);
    EXPECT_EQ(t.worth.net().kopecks(), accounts + inRoubles(1000, 28.6543) + 7000 - 50000);
    ASSERT_TRUE(t.severalCurrencies());
    // The line per currency shows native amounts with no debts: 123.45 + 0.01 = 123.46 $ and
    // 1000.10 + 227397.35 = 228397.45 roubles.
    EXPECT_EQ(totalsText(t.perCurrency), QStringLiteral("123.46 $, 228397.45 руб."));

}

// With every account in roubles there is no line per currency, and net worth is 5 - 7.5 = -2.5.
TEST_F(Home, OneCurrencyHasNoLinePerCurrency)
{
    addAccount(QStringLiteral("Кошелек"), rub(5));
    addAccount(QStringLiteral("Сейф"), rub(-7.5));
    const HomeTotals t = homeTotals(*m_db);
    EXPECT_FALSE(t.severalCurrencies());
    EXPECT_EQ(t.worth.net(), rub(-2.5));
}

// Each of the twelve month ends of 2026 must match balanceOn for that day, so rows dated before
// the year count and rows after it do not.
TEST_F(Home, NetWorthAtEachMonthEndMatchesTheRowsOfThatDay)
{
    const QString wallet = QStringLiteral("Кошелек"), dollars = QStringLiteral("Доллары");
    addAccount(wallet, rub(100));
    addAccount(dollars, rub(1), usd);
    addMoney(wallet, QDate(2025, 12, 31), QStringLiteral("Зарплата"), rub(5), Money());
    addMoney(wallet, QDate(2026, 1, 15), QStringLiteral("Зарплата"), rub(1000), Money());
    addMoney(wallet, QDate(2026, 3, 31), QStringLiteral("Продукты"), Money(), rub(200.35));
    addMoney(wallet, QDate(2027, 1, 2), QStringLiteral("Зарплата"), rub(7), Money()); // after the year
    addMoney(dollars, QDate(2026, 2, 1), QStringLiteral("Зарплата"), rub(2.5), Money());
    // A loan given in April and partly repaid in June; one taken in May. Both post entries.
    Debt given;
    given.kind = DebtKind::OwedToYou;
    given.lent = QDate(2026, 4, 5);
    given.account = wallet;
    given.description = QStringLiteral("Соседу");
    given.amount = rub(300);
    // createDebt posts its own money entries, so in April the wallet loses 300 while owedToUs
    // gains the same.
    const qint64 givenId = createDebt(*m_db, given);
    createRepayment(*m_db, givenId, QDate(2026, 6, 20), rub(100));
    createRepayment(*m_db, givenId, QDate(2027, 2, 1), rub(10)); // after the year: added back in every month
    Debt taken = given;
    taken.kind = DebtKind::YouOwe;
    taken.lent = QDate(2026, 5, 1);
    taken.account = dollars;
    taken.amount = rub(50);
    createDebt(*m_db, taken);

    // Passing -1 gives the figures in roubles, as every expected sum below is; passing usd further
    // down gives them in dollars.
    const std::vector<MonthEndWorth> months = netWorthByMonth(*m_db, QDate(2026, 1, 1), 12, -1);
    ASSERT_EQ(months.size(), 12u);
    for (int m = 1; m <= 12; ++m) {
        const QDate end(2026, m, QDate(2026, m, 1).daysInMonth());
        const NetWorth& w = months[size_t(m - 1)].worth;
        EXPECT_EQ(months[size_t(m - 1)].monthEnd, end);
        EXPECT_EQ(w.accounts.kopecks(), balanceOn(*m_db, wallet, end) + inRoubles(balanceOn(*m_db, dollars, end), 28.6543))
            << m;
        // Owed to us: nothing before April, 300 roubles after the loan, 200 once June's 100 is
        // repaid; the 2027 repayment is not yet subtracted.
        EXPECT_EQ(w.owedToUs.kopecks(), m < 4 ? 0 : m < 6 ? 30000 : 20000) << m;
        // The 50 $ borrowed in May is counted as 5000 dollar kopecks at the dollar's rate.
        EXPECT_EQ(w.weOwe.kopecks(), m < 5 ? 0 : inRoubles(5000, 28.6543)) << m;
    }
    // Lending moves money out of the account into what is owed: March to April changes nothing
    // but the April entries.
    EXPECT_EQ(months[3].worth.net(), months[2].worth.net());

    // In dollars: each part converted from roubles at the dollar's rate.
    const std::vector<MonthEndWorth> inDollars = netWorthByMonth(*m_db, QDate(2026, 12, 1), 1, usd);
    ASSERT_EQ(inDollars.size(), 1u);
    // The dollar debt comes back as exactly 50 $, while 200 roubles owed become 20000 / 28.6543 ≈
    // 697.97, rounded to 698 cents.
    EXPECT_EQ(inDollars[0].worth.weOwe, rub(50));
    EXPECT_EQ(inDollars[0].worth.owedToUs.kopecks(), std::llround(20000 / 28.6543L));
}
