// What the store refuses to write and to add up: amounts beyond the largest one, kinds that
// look like the program's own rows, sums past the counter.
#include "file/error.h"
#include "store/accounts.h"
#include "store/entries.h"
#include "store/home.h"
#include "store/kinds.h"
#include "store/limits.h"
#include "store/loans.h"
#include "store/plans.h"
#include "support/entry_builders.h"
#include "support/store_constants.h"
#include "support/store_fixture.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <functional>
#include <memory>

using namespace vx::store;
using vx::test::rub;
using vx::test::StoreFixture;

namespace {
using vx::test::kDay;
using vx::test::kWallet;
using vx::test::kSafe;
const QString kCheap = QStringLiteral("Лиры");
const Money kOneKopeck = Money::fromKopecks(1);

Entry plain(EntryType type, const QString& kind, Money amount)
{
    return vx::test::moneyEntry(type, kDay, kind, amount);
}

Entry transfer(const QString& source, const QString& target, Money amount)
{
    return vx::test::transferEntry(kDay, source, target, amount);
}
} // namespace

class Guards : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold();
        addAccount(kWallet, Money());
        addAccount(kSafe, Money());
        addAccount(kCheap, Money(), addCurrency(QStringLiteral("Лира"), QStringLiteral("L"), 0.001));
    }
    qint64 moneyRows() { return m_db->sql().execAndGet("SELECT count(*) FROM money").getInt64(); }
};

TEST_F(Guards, AmountsBeyondTheLargestAreRefusedEverywhereTheStoreWrites)
{
    const Money over = kMaxAmount + kOneKopeck;
    const struct {
        const char* what;
        Entry entry;
        EntryField field;
    } cases[] = {
        {"income", plain(EntryType::Income, QStringLiteral("Зарплата"), over), EntryField::Amount},
        {"expense", plain(EntryType::Expense, QStringLiteral("Продукты"), over), EntryField::Amount},
        {"negative", plain(EntryType::Expense, QStringLiteral("Продукты"), -over), EntryField::Amount},
        {"transfer", transfer(kWallet, kSafe, over), EntryField::TransferAmount},
        // Paid within the limit, received beyond it in a currency worth a thousandth.
        {"received", transfer(kWallet, kCheap, rub(1'000'000'000)), EntryField::TransferAmount},
    };
    const qint64 existing = createEntry(*m_db, kWallet, plain(EntryType::Income, QStringLiteral("Зарплата"), rub(1)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto problem = checkEntry(*m_db, c.entry, false);
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->field, c.field);
        EXPECT_EQ(problem->message, maxAmountMessage());
        EXPECT_THROW(createEntry(*m_db, kWallet, c.entry), StoreError);
        EXPECT_THROW(changeEntry(*m_db, existing, c.entry), StoreError);
    }
    EXPECT_EQ(moneyRows(), 1);

    // The largest amount itself is taken, and two of them add up exactly.
    createEntry(*m_db, kWallet, plain(EntryType::Income, QStringLiteral("Зарплата"), kMaxAmount));
    createEntry(*m_db, kWallet, transfer(kSafe, kWallet, kMaxAmount));
    const Money expected = kMaxAmount + kMaxAmount + rub(1);
    EXPECT_EQ(loadRegister(*m_db, kWallet).end(), expected);
    const auto balances = accountBalances(*m_db);
    const auto wallet =
        std::find_if(balances.begin(), balances.end(), [](const AccountBalance& b) { return b.name == kWallet; });
    ASSERT_NE(wallet, balances.end());
    EXPECT_EQ(wallet->balance, expected);

    // An account's opening amount as well.
    const AccountInput input{QStringLiteral("Вклад"), QStringLiteral("1000000000000.00"), 1};
    const auto problem = checkAccount(*m_db, input);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->field, AccountField::Amount);
    EXPECT_EQ(problem->message, maxAmountMessage());
    EXPECT_THROW(createAccount(*m_db, input), StoreError);
    EXPECT_FALSE(checkAccount(*m_db, {QStringLiteral("Вклад"), QStringLiteral("999999999999.99"), 1}).has_value());
}

// Only a damaged or foreign file holds such rows: every sum over them says so instead of
// wrapping round to a negative balance or failing with SQLite's English error.
TEST_F(Guards, SumsPastTheCounterAreReportedNotWrapped)
{
    const Money huge = Money::fromKopecks(5'000'000'000'000'000'000);
    addMoney(kWallet, kDay, QStringLiteral("Зарплата"), huge, Money());
    addMoney(kWallet, kDay.addDays(1), QStringLiteral("Зарплата"), huge, Money());
    const auto expectOverflow = [](const std::function<void()>& f, const char* what) {
        try {
            f();
            ADD_FAILURE() << what << ": no error";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.message(), sumOverflowMessage()) << what;
        }
    };
    expectOverflow([&] { loadRegister(*m_db, kWallet); }, "register");
    expectOverflow([&] { accountBalances(*m_db); }, "balances");
    expectOverflow([&] { loadAccountsOverview(*m_db); }, "accounts page");
    expectOverflow([&] { loadHomeSummary(*m_db, kDay); }, "home page");

    m_db->sql().exec("DELETE FROM money");
    addLoan(QStringLiteral("Мне должны"), kWallet, huge, kDay);
    addLoan(QStringLiteral("Мне должны"), kWallet, huge, kDay);
    expectOverflow([&] { loadHomeSummary(*m_db, kDay); }, "debts on the home page");
}

TEST_F(Guards, ReservedKindsAreRefusedAndOlderRowsKeepTheirs)
{
    const QString reserved = QStringLiteral("Перевод на счет: Сейф");
    for (const EntryType type : {EntryType::Income, EntryType::Expense}) {
        const auto problem = checkEntry(*m_db, plain(type, reserved, rub(5)), false);
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->field, EntryField::Kind);
        EXPECT_EQ(problem->message, reservedKindMessage(QStringLiteral("Перевод на счет:")));
        EXPECT_THROW(createEntry(*m_db, kWallet, plain(type, QStringLiteral(" возврат долга от соседа"), rub(5))),
                     StoreError);
    }
    for (const KindBook book : {KindBook::Income, KindBook::Expense}) {
        const auto before = listKinds(*m_db, book);
        EXPECT_EQ(kindProblem(book, QStringLiteral("Взято в долг у брата")),
                  reservedKindMessage(QStringLiteral("Взято в долг")));
        EXPECT_THROW(createKind(*m_db, book, QStringLiteral("---Перевод куда-то")), StoreError);
        EXPECT_THROW(changeKind(*m_db, book, before.front().id, QStringLiteral("Отдано в долг")), StoreError);
        EXPECT_THROW(spradd(*m_db, book, QStringLiteral("Перевод со счета: Сейф")), StoreError);
        EXPECT_EQ(listKinds(*m_db, book).size(), before.size());
        EXPECT_EQ(listKinds(*m_db, book).front().name, before.front().name);
        EXPECT_FALSE(kindProblem(book, QStringLiteral("Перевод от мамы")).has_value());
    }
    EXPECT_EQ(moneyRows(), 0);

    // A row an older version wrote with such a kind keeps it through a change of amount, but
    // cannot be given another reserved kind.
    const qint64 old = addMoney(kWallet, kDay, QStringLiteral("Возврат долга соседу"), Money(), rub(3));
    Entry kept = plain(EntryType::Income, QStringLiteral("Возврат долга соседу"), rub(4));
    EXPECT_FALSE(checkEntry(*m_db, kept, true, old).has_value());
    Entry other = plain(EntryType::Income, QStringLiteral("Возврат долга брату"), rub(4));
    EXPECT_TRUE(checkEntry(*m_db, other, true, old).has_value());
}

// An older file may hold an ordinary expense whose kind reads like a transfer half, beside a
// real transfer of the same day: deleting it must not take the real transfer's other half.
TEST_F(Guards, ALookAlikeExpenseIsNotTakenForATransferHalf)
{
    createEntry(*m_db, kWallet, transfer(kWallet, kSafe, rub(300)));
    const qint64 lookAlike = addMoney(kWallet, kDay, QStringLiteral("Перевод на счет: Сейф"), Money(), rub(100));
    const qint64 lookAlikeIncome = addMoney(kWallet, kDay, QStringLiteral("Перевод на счет: Сейф"), rub(7), Money());

    const auto q = deletionQuestion(*m_db, lookAlike);
    ASSERT_TRUE(q.has_value());
    EXPECT_EQ(q->text, QStringLiteral("Желаете удалить запись?\n05.03.2024, Перевод на счет: Сейф, расход 100.00 руб."));
    EXPECT_EQ(deleteEntry(*m_db, lookAlike), std::vector<qint64>{lookAlike});
    EXPECT_EQ(deleteEntry(*m_db, lookAlikeIncome), std::vector<qint64>{lookAlikeIncome});
    EXPECT_EQ(loadRegister(*m_db, kSafe).end(), rub(300)); // the safe keeps its money

    // The real transfer still goes with both halves, from either side.
    EXPECT_EQ(deleteEntry(*m_db, 2), (std::vector<qint64>{2, 1}));
    EXPECT_EQ(moneyRows(), 0);

    // With the look-alike written first and rates that pair nothing, the real pair still holds.
    addMoney(kWallet, kDay, QStringLiteral("Перевод на счет: Сейф"), Money(), rub(100));
    const qint64 paid = addMoney(kWallet, kDay, QStringLiteral("Перевод на счет: Сейф"), Money(), rub(300));
    const qint64 got = addMoney(kSafe, kDay, QStringLiteral("Перевод со счета: Кошелек"), rub(299), Money());
    EXPECT_EQ(deleteEntry(*m_db, got), (std::vector<qint64>{got, paid}));
    EXPECT_EQ(moneyRows(), 1);
}

// Another copy of the program deleted the safe while this one still shows it: every write to it
// is refused, or the row would be written and never seen again. Rows an older file left on an
// account that is gone are refused likewise.
TEST_F(Guards, WritesToAnAccountThatIsGoneAreRefused)
{
    const QString gone = QStringLiteral("Нет такого");
    const qint64 orphanEntry = addMoney(gone, kDay, QStringLiteral("Продукты"), Money(), rub(3));
    const qint64 orphanDebt = addLoan(QStringLiteral("Вам должны"), gone, rub(50), kDay);
    addPlan(gone, kDay, QStringLiteral("Аренда"), Money(), rub(40));
    const qint64 orphanPlan = m_db->sql().execAndGet("SELECT max(ID) FROM plan").getInt64();
    Debt debt;
    debt.lent = kDay;
    debt.account = kSafe;
    debt.amount = rub(20);
    Debt move = debt;
    move.account = gone;
    {
        const std::unique_ptr<Database> other = Database::open(m_db->path());
        deleteAccount(*other, 2);
    }
    const struct {
        const char* what;
        std::function<void()> write;
        QString account;
    } cases[] = {
        {"income", [&] { createEntry(*m_db, kSafe, plain(EntryType::Income, QStringLiteral("Премия"), rub(5))); }, kSafe},
        {"expense", [&] { createEntry(*m_db, kSafe, plain(EntryType::Expense, QStringLiteral("Еда"), rub(5))); }, kSafe},
        {"transfer from it", [&] { createEntry(*m_db, kSafe, transfer(kSafe, kWallet, rub(5))); }, kSafe},
        {"transfer to it", [&] { createEntry(*m_db, kWallet, transfer(kWallet, kSafe, rub(5))); }, kSafe},
        {"debt", [&] { createDebt(*m_db, debt); }, kSafe},
        {"plan", [&] { createPlan(*m_db, {PlanType::Income, kDay, kSafe, QStringLiteral("Премия"), rub(5)}); }, kSafe},
        {"an older file's entry changed",
         [&] { changeEntry(*m_db, orphanEntry, plain(EntryType::Expense, QStringLiteral("Продукты"), rub(4))); }, gone},
        {"an older file's debt changed", [&] { changeDebt(*m_db, orphanDebt, move); }, gone},
        {"a repayment of its debt", [&] { createRepayment(*m_db, orphanDebt, kDay, rub(5)); }, gone},
        {"its plan posted", [&] { postPlan(*m_db, orphanPlan, kDay, false); }, gone},
    };
    const auto before = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.write();
            ADD_FAILURE() << "written";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.message(), accountMissingMessage(c.account));
        }
        EXPECT_EQ(snapshot(), before);
    }
}

// An account's income and expense totals stop at kMaxAccountTotal: past it the kept totals would
// turn inexact and the balance leave the counter. Every write that would pass it is refused
// whole; one that reaches it exactly is taken.
TEST_F(Guards, WritesPastAnAccountsTotalAreRefused)
{
    const Money nearly = kMaxAccountTotal - kMaxAmount + kOneKopeck;
    addMoney(kWallet, kDay, QStringLiteral("Зарплата"), nearly, Money());
    addMoney(kWallet, kDay, QStringLiteral("Продукты"), Money(), nearly);
    const qint64 small = addMoney(kWallet, kDay, QStringLiteral("Премия"), kOneKopeck, Money());
    addPlan(kWallet, kDay, QStringLiteral("Премия"), kMaxAmount, Money());
    const qint64 plan = m_db->sql().execAndGet("SELECT max(ID) FROM plan").getInt64();
    const auto debt = [&](DebtKind kind) {
        Debt d;
        d.kind = kind;
        d.lent = kDay;
        d.account = kWallet;
        d.amount = kMaxAmount;
        return d;
    };
    const struct {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"income", [&] { createEntry(*m_db, kWallet, plain(EntryType::Income, QStringLiteral("Премия"), kMaxAmount)); }},
        {"expense", [&] { createEntry(*m_db, kWallet, plain(EntryType::Expense, QStringLiteral("Еда"), kMaxAmount)); }},
        {"a change", [&] { changeEntry(*m_db, small, plain(EntryType::Income, QStringLiteral("Премия"), kMaxAmount)); }},
        {"transfer in", [&] { createEntry(*m_db, kSafe, transfer(kSafe, kWallet, kMaxAmount)); }},
        {"transfer out", [&] { createEntry(*m_db, kWallet, transfer(kWallet, kSafe, kMaxAmount)); }},
        {"debt lent", [&] { createDebt(*m_db, debt(DebtKind::OwedToYou)); }},
        {"debt borrowed", [&] { createDebt(*m_db, debt(DebtKind::YouOwe)); }},
        {"plan posted", [&] { postPlan(*m_db, plan, kDay, false); }},
    };
    const auto before = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.write();
            ADD_FAILURE() << "written";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.message(), accountTotalMessage(kWallet));
        }
        EXPECT_EQ(snapshot(), before);
    }

    createEntry(*m_db, kWallet, plain(EntryType::Income, QStringLiteral("Премия"), kMaxAmount - kOneKopeck - kOneKopeck));
    const auto balance = accountBalance(*m_db, kWallet);
    ASSERT_TRUE(balance.has_value());
    EXPECT_EQ(balance->balance, kMaxAccountTotal - nearly);
    EXPECT_TRUE(totalsWithinLimit(*m_db, kWallet));
}
