#include "store/amounts.h"
#include "store/home.h"

#include "support/store_fixture.h"

using namespace vx::store;
using vx::test::rub;
using vx::test::StoreFixture;

namespace {
const QDate kToday(2026, 12, 13);
} // namespace

class Home : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold();
        usd = addCurrency(QStringLiteral("Доллар"), QStringLiteral("$"), 28.6543);
    }
    qint64 usd = 0;
};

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
    EXPECT_EQ(s.accounts[1].balance.withSign(s.accounts[1].sign), QStringLiteral("5.00 $")); // no entries
    EXPECT_EQ(s.accounts[2].balance.text(), QStringLiteral("-49.75"));
    EXPECT_TRUE(s.accounts[2].balance.isNegative());
}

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
    EXPECT_FALSE(s.debtDue[0]);
    EXPECT_FALSE(s.debtDue[1]);
    EXPECT_FALSE(s.planDue);
}

TEST_F(Home, DueDebtsAndPlansFromTheirDateOn)
{
    addAccount(QStringLiteral("Кошелек"), rub(0));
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
    addLoan(kOwedToYou, QStringLiteral("Кошелек"), rub(3), kToday.addDays(-3));
    EXPECT_TRUE(loadHomeSummary(*m_db, kToday).debtDue[0]);
}
