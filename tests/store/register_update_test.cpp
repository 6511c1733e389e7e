// The register held by a page, kept up to date in memory after each write and switched between
// orders and currencies without reading: always what a fresh read of the account gives.
#include "store/entries.h"
#include "support/entry_builders.h"
#include "support/statement_counter.h"
#include "support/store_constants.h"
#include "support/store_fixture.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <random>

using namespace vx::store;
using vx::test::rub;
using vx::test::StatementCounter;
using vx::test::StoreFixture;

namespace {
using vx::test::kWallet;
using vx::test::kCard;
using vx::test::kDollars;
using vx::test::kDay;

// Everything a register shows, row by row.
QStringList shown(const Register& r)
{
    // One line of header text, then one line per row with every shown field, so two registers
    // compare equal only when they show the same thing.
    QStringList lines{r.startLine(), r.endLine(), r.sign(), r.accountSign()};
    for (std::size_t i = 0; i < r.size(); ++i)
        lines << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                     .arg(r.id(i))
                     .arg(r.dateText(i), r.description(i), r.comment(i), r.incomeText(i), r.expenseText(i),
                          r.balanceText(i))
                     .arg(r.negative(i));
    return lines;
}
} // namespace

class RegisterUpdate : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold();
        // The four-decimal rate makes the dollar view depend on rounding.
        usd = addCurrency(QStringLiteral("Доллар"), QStringLiteral("$"), 92.5173);
        addAccount(kWallet, rub(100));
        addAccount(kCard, rub(-20));
        addAccount(kDollars, rub(10), usd);
        // Rows with i a multiple of 3 go to the card and the rest to the wallet. Dates are kDay +
        // 0, 3, 6, 9 or 12 days, so several rows share a day. Odd i gives income 10 + i, even i
        // gives expense 7.5 × i, and i = 0 gives a zero expense.
        for (int i = 0; i < 12; ++i)
            addMoney(i % 3 ? kWallet : kCard, kDay.addDays(i % 5 * 3), QStringLiteral("Начало %1").arg(i % 4),
                     i % 2 ? rub(10 + i) : Money(), i % 2 ? Money() : rub(7.5 * i));
    }

    // A held register against a fresh read, in both orders and in the account's and another currency.
    void expectFresh(Register& held, const std::optional<qint64>& currency, const char* when)
    {
        // This ShownCurrency has the same sign and rate as the usd currency row, so showing in it
        // must match a fresh read in currency usd.
        const std::optional<ShownCurrency> dollar = ShownCurrency{QStringLiteral("$"), 92.5173};
        const SortOrder order = held.order();
        const SortOrder other = order == SortOrder::Ascending ? SortOrder::Descending : SortOrder::Ascending;
        ASSERT_EQ(shown(held), shown(loadRegister(*m_db, held.account(), order, currency))) << when;
        held.setOrder(other);
        ASSERT_EQ(shown(held), shown(loadRegister(*m_db, held.account(), other, currency))) << when;
        held.showIn(dollar);
        ASSERT_EQ(shown(held), shown(loadRegister(*m_db, held.account(), other, usd))) << when;
        held.showIn(std::nullopt);
        ASSERT_EQ(shown(held), shown(loadRegister(*m_db, held.account(), other))) << when;
        // The held order and view are restored, so the next step starts from the same state the
        // caller set up.
        held.setOrder(order);
        held.showIn(currency ? dollar : std::nullopt);
    }

    // Lists the account's money IDs in ascending order, for picking an entry to change or delete.
    std::vector<qint64> ids(const QString& account)
    {
        SQLite::Statement q(m_db->sql(), R"(SELECT ID FROM money WHERE "Счет" = ? ORDER BY ID)");
        q.bind(1, account.toStdString());
        std::vector<qint64> result;
        while (q.executeStep())
            result.push_back(q.getColumn(0).getInt64());
        return result;
    }

    qint64 usd = 0;
};

TEST_F(RegisterUpdate, RandomWritesLeaveTheHeldRegistersAsAFreshRead)
{
    const QString accounts[] = {kWallet, kCard, kDollars};
    // Each account held in its own way: order and currency view.
    Register wallet = loadRegister(*m_db, kWallet, SortOrder::Ascending);
    // The card is held in descending order and shown in dollars, unlike the other two.
    Register card = loadRegister(*m_db, kCard, SortOrder::Descending, usd);
    Register dollars = loadRegister(*m_db, kDollars, SortOrder::Ascending);
    const struct {
        Register* reg;
        std::optional<qint64> currency;
    } held[] = {{&wallet, std::nullopt}, {&card, usd}, {&dollars, std::nullopt}};

    // A fixed seed makes a failing step reproducible.
    std::mt19937 random(17);
    const auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    const auto anEntry = [&]() {
        Entry e;
        e.type = EntryType(pick(3));
        // Few days, before, among and after the rows already there: many same-day rows.
        e.date = kDay.addDays(pick(20) - 3);
        // The amount is 1 to 50000 kopecks, never zero.
        e.amount = Money::fromKopecks(1 + pick(50000));
        if (e.type == EntryType::Transfer) {
            const int source = pick(3);
            e.source = accounts[source];
            // Adding 1 or 2 modulo 3 never lands on the source, so a transfer always joins two
            // different accounts.
            e.target = accounts[(source + 1 + pick(2)) % 3];
        } else {
            e.kind = QStringLiteral("Вид %1").arg(pick(4));
            e.comment = pick(2) ? QStringLiteral("заметка %1").arg(pick(3)) : QString();
        }
        return e;
    };

    const std::size_t before = wallet.size() + card.size() + dollars.size();
    for (int step = 0; step < 200; ++step) {
        const QString account = accounts[pick(3)];
        const std::vector<qint64> existing = ids(account);
        std::vector<qint64> written;
        // Creates twice as often as the rest, so the registers grow.
        const int action = existing.empty() ? 0 : std::max(0, pick(4) - 1);
        if (action == 0) {
            // written receives the IDs of every money row the write touched, such as both sides of
            // a transfer.
            createEntry(*m_db, account, anEntry(), &written);
        } else if (action == 1) {
            changeEntry(*m_db, existing[size_t(pick(int(existing.size())))], anEntry(), &written);
        } else {
            written = deleteEntry(*m_db, existing[size_t(pick(int(existing.size())))]);
        }
        ASSERT_FALSE(written.empty());
        const std::string when = "step " + std::to_string(step) + ", action " + std::to_string(action);
        for (const auto& h : held) {
            // Every held register is given every write, even one on another account. True means it
            // updated in memory without a full read.
            ASSERT_TRUE(h.reg->applyWritten(*m_db, written)) << when;
            ASSERT_NO_FATAL_FAILURE(expectFresh(*h.reg, h.currency, when.c_str()));
        }
    }
    // Over 200 steps the three registers must grow by more than 50 rows net.
    EXPECT_GT(wallet.size() + card.size() + dollars.size(), before + 50);
}

TEST_F(RegisterUpdate, SwitchesReadNothingAndAWriteReadsOnlyItsRows)
{
    Register r = loadRegister(*m_db, kWallet);
    std::vector<qint64> written;
    {
        // The counter tallies statements run on the connection while it is in scope.
        StatementCounter counter(m_db->sql());
        r.setOrder(SortOrder::Descending);
        r.showIn(ShownCurrency{QStringLiteral("$"), 92.5173});
        r.showIn(std::nullopt);
        r.setOrder(SortOrder::Ascending);
        // Switching order and currency reads nothing from the database.
        EXPECT_EQ(counter.statements(), 0);
    }
    createEntry(*m_db, kWallet, vx::test::transferEntry(kDay.addDays(-1), kWallet, kCard, rub(12)), &written);
    // The transfer writes two rows, one on the wallet side and one on the card side.
    ASSERT_EQ(written.size(), 2u);
    {
        StatementCounter counter(m_db->sql());
        ASSERT_TRUE(r.applyWritten(*m_db, written));
        EXPECT_EQ(counter.statements(), 2); // one look-up by ID for each row written
    }
    EXPECT_EQ(shown(r), shown(loadRegister(*m_db, kWallet)));
}

TEST_F(RegisterUpdate, RowsWithoutADateOrAnUnknownAccountAskForAFreshRead)
{
    // A register for an unknown account cannot update in memory. False tells the caller to read
    // afresh.
    Register unknown = loadRegister(*m_db, QStringLiteral("Нет такого"));
    EXPECT_FALSE(unknown.applyWritten(*m_db, {1}));

    // A raw row whose date text is not a date puts an undated row in the wallet.
    m_db->sql().exec(R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход", "Комментарий")
                        VALUES ('Кошелек', 'вчера', 'Старое', 100, 0, ''))");
    Register undated = loadRegister(*m_db, kWallet);
    std::vector<qint64> written;
    Entry e;
    e.date = kDay;
    e.amount = rub(1);
    createEntry(*m_db, kWallet, e, &written);
    // Holding an undated row, the register refuses to update in memory even for a well-formed new
    // entry.
    EXPECT_FALSE(undated.applyWritten(*m_db, written));
}
