// The per-account totals the file keeps beside money: equal to the full sums after any write,
// read by the balances instead of the entries, built for an older file, checked and repaired.
#include "file/schema.h"
#include "file/transaction.h"
#include "store/accounts.h"
#include "store/entries.h"
#include "store/file_check.h"
#include "store/loans.h"
#include "store/plans.h"
#include "support/entry_builders.h"
#include "support/store_constants.h"
#include "support/store_fixture.h"

#include <SQLiteCpp/Database.h>
#include <functional>

using namespace vx::store;
using vx::test::rub;
using vx::test::StoreFixture;

namespace {
using vx::test::kDay;
using vx::test::kWallet;
using vx::test::kCard;
using vx::test::kDollars;

Entry entry(EntryType type, Money amount)
{
    return vx::test::moneyEntry(type, kDay, QStringLiteral("Разное"), amount);
}
} // namespace

class Totals : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold();
        usd = addCurrency(QStringLiteral("Доллар"), QStringLiteral("$"), 92.5173);
        addAccount(kWallet, rub(100));
        addAccount(kCard, rub(-20));
        addAccount(kDollars, rub(10), usd);
        addMoney(kWallet, kDay, QStringLiteral("Продукты"), Money(), rub(12.5));
        addMoney(kCard, kDay, QStringLiteral("Зарплата"), rub(1000), Money());
    }

    qint64 idOf(const QString& name)
    {
        for (const AccountBalance& a : accountBalances(*m_db))
            if (a.name == name)
                return a.id;
        return 0;
    }

    void expectKept(const std::string& when)
    {
        const FileCheck check = checkFile(*m_db);
        EXPECT_TRUE(check.totalsKept) << when;
        for (const TotalsDifference& d : check.totals)
            ADD_FAILURE() << when << ": " << differenceText(d).toStdString();
    }

    qint64 usd = 0;
};

// The writes the undo test does not take: plans posted, debts and repayments changed, a write
// rolled back with its transaction and one that fails half-way.
TEST_F(Totals, KeptEqualToFullSumsAcrossWritesAndFailures)
{
    qint64 transferId = 0, debtId = 0, repaymentId = 0, planId = 0;
    // Entries of an account an older file lost: the rename below merges them with the card's.
    addMoney(QStringLiteral("Банк"), kDay, QStringLiteral("Старое"), rub(3), Money());
    const struct {
        const char* name;
        std::function<void()> action;
    } steps[] = {
        {"income", [&] { createEntry(*m_db, kWallet, entry(EntryType::Income, rub(70))); }},
        {"converted transfer", [&] { transferId = createEntry(*m_db, kCard, vx::test::transferEntry(kDay, kCard, kDollars, rub(925.17))); }},
        {"transfer becomes an expense", [&] { changeEntry(*m_db, transferId, entry(EntryType::Expense, rub(3))); }},
        {"debt with its spent posting",
         [&] {
             Debt d;
             d.kind = DebtKind::YouOwe;
             d.lent = kDay;
             d.account = kWallet;
             d.description = QStringLiteral("Петров");
             d.amount = rub(500);
             d.spent = true;
             debtId = createDebt(*m_db, d);
         }},
        {"repayment", [&] { repaymentId = createRepayment(*m_db, debtId, kDay.addDays(3), rub(200)); }},
        {"repayment changed", [&] { changeRepayment(*m_db, repaymentId, kDay.addDays(4), rub(250)); }},
        {"debt changed",
         [&] {
             Debt d = *loadDebtForEdit(*m_db, debtId);
             d.amount = rub(650);
             changeDebt(*m_db, debtId, d);
         }},
        {"plan posted and moved on",
         [&] {
             PlanEntry p;
             p.type = PlanType::Expense;
             p.date = kDay;
             p.account = kDollars;
             p.kind = QStringLiteral("Подписка");
             p.amount = rub(9.99);
             p.periodicity = Periodicity::Monthly;
             planId = createPlan(*m_db, p);
             postPlan(*m_db, planId, kDay);
         }},
        {"rename", [&] { changeAccount(*m_db, idOf(kCard), {QStringLiteral("Банк"), QStringLiteral("-20"), 1}); }},
        {"debt deleted", [&] { deleteDebt(*m_db, debtId); }},
        {"account deleted", [&] { deleteAccount(*m_db, idOf(kWallet)); }},
    };
    for (const auto& s : steps) {
        s.action();
        expectKept(s.name);
    }
    // The renamed and the deleted account leave no totals behind.
    EXPECT_EQ(m_db->sql().execAndGet("SELECT count(*) FROM account_totals WHERE account IN ('Карта', 'Кошелек')").getInt(), 0);

    const auto totalsRows = [&] { return m_db->sql().execAndGet("SELECT group_concat(account || income || expense || entries, ';') FROM account_totals").getString(); };
    const std::string before = totalsRows();
    {
        WriteTransaction outer(m_db->sql());
        createEntry(*m_db, kDollars, entry(EntryType::Income, rub(5)));
        deleteAccount(*m_db, idOf(QStringLiteral("Банк")));
    } // rolled back
    EXPECT_EQ(totalsRows(), before);
    // The account row is written last, after its entries were renamed.
    m_db->sql().exec("CREATE TEMP TRIGGER injected BEFORE UPDATE ON accounts "
                     "BEGIN SELECT RAISE(ABORT, 'injected'); END;");
    EXPECT_ANY_THROW(changeAccount(*m_db, idOf(kDollars), {QStringLiteral("Валюта"), QStringLiteral("10"), usd}));
    m_db->sql().exec("DROP TRIGGER injected");
    EXPECT_EQ(totalsRows(), before);
    expectKept("after the failures");
}

// Balances come from the kept totals (so they cost one row an account); a difference is found
// by the check and mended by the repair.
TEST_F(Totals, BalancesReadTheKeptTotalsWhichTheCheckComparesAndRepairs)
{
    expectKept("fixture");
    m_db->sql().exec("UPDATE account_totals SET income = income + 5000 WHERE account = 'Карта'");
    const auto balanceOf = [&](const QString& name) { return accountBalance(*m_db, name)->balance; };
    EXPECT_EQ(balanceOf(kCard), rub(1030)); // -20 + 1000 + 50.00 kept too much
    EXPECT_EQ(balanceLine(*m_db, kCard), QStringLiteral("Остаток на счете: 1030.00 руб."));

    FileCheck check = checkFile(*m_db);
    EXPECT_TRUE(check.integrity.isEmpty());
    ASSERT_EQ(check.totals.size(), 1u);
    EXPECT_EQ(differenceText(check.totals[0]),
              QStringLiteral("Счет «Карта»: хранится приход 1050.00, расход 0.00, записей 1; по записям приход "
                             "1000.00, расход 0.00, записей 1."));
    EXPECT_FALSE(check.healthy());

    // A total that is not a whole number is not trusted: the account's entries are summed.
    m_db->sql().exec("UPDATE account_totals SET expense = 0.5 WHERE account = 'Кошелек'");
    EXPECT_EQ(balanceOf(kWallet), rub(87.5));

    repairTotals(*m_db);
    EXPECT_TRUE(checkFile(*m_db).healthy());
    EXPECT_EQ(balanceOf(kCard), rub(980));
}

TEST_F(Totals, AnOlderFileGetsItsTotalsFromTheUpgrade)
{
    m_db->sql().exec("DROP TRIGGER money_totals_insert; DROP TRIGGER money_totals_update; "
                     "DROP TRIGGER money_totals_delete; DROP TABLE account_totals; DROP INDEX money_transfer; "
                     "PRAGMA user_version = 2");
    addMoney(kWallet, kDay, QStringLiteral("Кино"), Money(), rub(7.5));
    m_db.reset();
    auto db = Database::open(pathOf(QStringLiteral("h.vxl")));
    EXPECT_TRUE(db->needsUpgrade());
    EXPECT_FALSE(checkFile(*db).totalsKept);
    db->upgrade();
    EXPECT_FALSE(db->needsUpgrade());
    EXPECT_TRUE(checkFile(*db).healthy());
    EXPECT_EQ(accountBalance(*db, kWallet)->balance, rub(80));
    EXPECT_EQ(schemaVersion(db->sql()), kSchemaVersion);

    // A file of our version whose triggers went missing is brought back the same way.
    db->sql().exec("DROP TRIGGER money_totals_update");
    EXPECT_TRUE(db->needsUpgrade());
    db->upgrade();
    EXPECT_TRUE(totalsAreKept(db->sql()));
}
