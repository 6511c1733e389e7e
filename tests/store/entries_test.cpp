/*
 * Tests the store's entry layer against a fixture database: reading roles from descriptions,
 * loading an account's register with running balances and optional currency conversion, checking
 * entries, and creating, changing and deleting income, expense and transfer rows. A transfer is
 * stored as two rows: a paying half whose description starts with the to-prefix, and a receiving
 * half on the other account that starts with the from-prefix. Most tests check both halves through
 * stored(), a dump of the money table. The Entries fixture gives every test three accounts, one of
 * them in a dollar currency at 28.65. inject() adds temporary SQL triggers that make one write of
 * a multi-row operation fail.
 */
#include "file/error.h"
#include "store/amounts.h"
#include "store/entries.h"
#include "support/entry_builders.h"
#include "support/store_constants.h"
#include "support/store_fixture.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <functional>

using namespace vx::store;
using vx::test::rub;
using vx::test::StoreFixture;

namespace {
using vx::test::kDay;
using vx::test::kWallet;
using vx::test::kDollars;
using vx::test::kCard;
// Builds the description of a transfer's paying half: the to-prefix followed by the receiving
// account's name.
QString to(const QString& account)
{
    return kTransferToPrefix + account;
}
// Builds the description of a transfer's receiving half: the from-prefix followed by the paying
// account's name.
QString from(const QString& account)
{
    return kTransferFromPrefix + account;
}

// One row of the money table as the tests compare it. The defaulted == lets whole vectors of rows
// be compared with EXPECT_EQ.
struct Stored {
    qint64 id;
    QString account;
    QString what;
    QString amounts; // "income/expense"
    bool operator==(const Stored&) const = default;
};
// Lets GoogleTest print a mismatching row as text when a vector comparison fails.
std::ostream& operator<<(std::ostream& os, const Stored& s)
{
    return os << s.id << ' ' << s.account.toStdString() << " | " << s.what.toStdString() << " | "
              << s.amounts.toStdString();
}

// Income entry dated kDay, with an empty comment unless one is given.
Entry income(const QString& kind, Money amount, const QString& comment = QString())
{
    return vx::test::moneyEntry(EntryType::Income, kDay, kind, amount, comment);
}

// Transfer entry dated kDay. amount is what leaves source, in source's currency, as the stored
// expense on the paying half shows.
Entry transfer(const QString& source, const QString& target, Money amount)
{
    return vx::test::transferEntry(kDay, source, target, amount);
}
} // namespace

// Fixture used by every TEST_F below. Its money table starts empty, so the first rows a test
// writes get IDs 1, 2 and so on.
class Entries : public StoreFixture {
protected:
    // Each test gets a fresh household and a dollar currency at rate 28.65. kWallet opens at
    // 100.00, kCard at 0.00, and kDollars at 10.00 in that currency.
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold();
        usd = addCurrency(QStringLiteral("Доллар"), QStringLiteral("$"), 28.65);
        addAccount(kWallet, rub(100));
        addAccount(kCard, rub(0));
        addAccount(kDollars, rub(10), usd);
    }

    std::vector<Stored> stored()
    {
        // Reads every row in ID order. Amounts are stored as integer kopecks and rendered through
        // Money::text, so 1250 becomes 12.50 in the "income/expense" string.
        SQLite::Statement q(m_db->sql(), R"(SELECT ID, "Счет", "Описание", "Приход", "Расход" FROM money ORDER BY ID)");
        std::vector<Stored> rows;
        while (q.executeStep())
            rows.push_back({q.getColumn(0).getInt64(), QString::fromStdString(q.getColumn(1).getString()),
                            QString::fromStdString(q.getColumn(2).getString()),
                            Money::fromKopecks(q.getColumn(3).getInt64()).text() + QLatin1Char('/') +
                                Money::fromKopecks(q.getColumn(4).getInt64()).text()});
        return rows;
    }

    // Runs raw SQL on the store's own connection. The tests use it to create TEMP triggers that
    // abort one chosen insert or delete.
    void inject(const char* trigger) { m_db->sql().exec(trigger); }

    // ID from addCurrency for the dollar currency, passed to addAccount so that kDollars is held
    // in it.
    qint64 usd = 0;
};

// The role and the counterpart depend only on how the description begins. A transfer prefix must
// stand at the very start in its colon form, so a leading dash run or "Перевод от" stays ordinary.
// A bare prefix still counts as a transfer, with an empty counterpart. A spent debt is ordinary;
// only the two posting wordings and the repayment wording are debt roles.
TEST(EntryRoles, FromTheStartOfTheDescription)
{
    const struct {
        const char* description;
        EntryRole role;
        const char* other;
    } cases[] = {
        {"Перевод на счет: Карта", EntryRole::TransferOut, "Карта"},
        {"Перевод со счета: Сейф 2", EntryRole::TransferIn, "Сейф 2"},
        {"Перевод на счет:", EntryRole::TransferOut, ""},
        {"Взято в долг, у брата", EntryRole::DebtPosting, ""},
        {"Отдано в долг, соседу", EntryRole::DebtPosting, ""},
        {"Возврат долга от 01.02.2004, соседу", EntryRole::DebtRepayment, ""},
        {"Долг потрачен, у брата", EntryRole::Ordinary, ""},
        {"---Перевод на удаленный счет---", EntryRole::Ordinary, ""},
        {"Перевод от мамы", EntryRole::Ordinary, ""},
        {"", EntryRole::Ordinary, ""},
    };
    for (const auto& c : cases) {
        const QString d = QString::fromUtf8(c.description);
        EXPECT_EQ(entryRole(d), c.role) << c.description;
        EXPECT_EQ(transferCounterpart(d), QString::fromUtf8(c.other)) << c.description;
    }
}

// Balances run from the oldest row whatever the display order. From the 100.00 start: food -30
// gives 70, salary +50 gives 120, rent -200 gives -80 (the only negative row), bonus +100 gives
// 20. The kCard row must not affect kWallet's register.
TEST_F(Entries, RunningBalanceFromTheOldestInBothOrders)
{
    const qint64 salary = addMoney(kWallet, kDay, QStringLiteral("Зарплата"), rub(50), Money());
    const qint64 food = addMoney(kWallet, kDay.addDays(-4), QStringLiteral("Продукты"), Money(), rub(30));
    const qint64 rent = addMoney(kWallet, kDay, QStringLiteral("Квартплата"), Money(), rub(200));
    const qint64 bonus = addMoney(kWallet, kDay.addDays(5), QStringLiteral("Премия"), rub(100), Money());
    addMoney(kCard, kDay, QStringLiteral("Продукты"), Money(), rub(999)); // another account

    // Same-day entries keep the order of their IDs.
    const std::vector<qint64> ascending = {food, salary, rent, bonus};
    const QStringList balances = {"70.00 руб.", "120.00 руб.", "-80.00 руб.", "20.00 руб."};
    for (SortOrder order : {SortOrder::Ascending, SortOrder::Descending}) {
        const Register r = loadRegister(*m_db, kWallet, order);
        ASSERT_TRUE(r.accountFound());
        ASSERT_EQ(r.size(), 4u);
        for (std::size_t k = 0; k < 4; ++k) {
            // Descending holds the same rows reversed, so chronological position k sits at index 3
            // - k. Each balance stays with its row, not its index.
            const std::size_t i = order == SortOrder::Ascending ? k : 3 - k;
            SCOPED_TRACE(k);
            EXPECT_EQ(r.id(i), ascending[k]);
            EXPECT_EQ(r.balanceText(i), balances[k]);
            EXPECT_EQ(r.negative(i), k == 2);
        }
        // newestIndex finds the latest row in either order; here that is bonus, five days after
        // kDay.
        EXPECT_EQ(r.id(r.newestIndex()), bonus);
        EXPECT_EQ(r.startLine(), QStringLiteral("Начальный остаток: 100.00 руб. "));
        EXPECT_EQ(r.endLine(), QStringLiteral("Конечный остаток: 20.00 руб. "));
        // rent is the third oldest row: index 2 ascending and 3 - 2 = 1 descending.
        EXPECT_EQ(r.indexOf(rent), order == SortOrder::Ascending ? 2u : 1u);
    }

    // With no order argument the register comes back ascending, so index 0 is food, dated four
    // days before kDay.
    Register r = loadRegister(*m_db, kWallet);
    EXPECT_EQ(r.dateText(0), QStringLiteral("01.03.2024"));
    EXPECT_EQ(r.description(0), QStringLiteral("Продукты"));
    EXPECT_EQ(r.incomeText(0), QString()); // expense-only row: empty income cell
    EXPECT_EQ(r.expenseText(0), QStringLiteral("30.00 руб."));
    EXPECT_EQ(r.incomeText(1), QStringLiteral("50.00 руб."));
    EXPECT_EQ(r.expenseText(1), QString());
    // setOrder reverses an already loaded register in place; bonus moves to index 0 and keeps its
    // 20.00 balance.
    r.setOrder(SortOrder::Descending);
    EXPECT_EQ(r.id(0), bonus);
    EXPECT_EQ(r.balanceText(0), QStringLiteral("20.00 руб."));
    // An ID not in the register yields an empty optional, not an index.
    EXPECT_FALSE(r.indexOf(123456).has_value());
}

TEST_F(Entries, RegisterKeepsCommentsAndSharesRepeatedTexts)
{
    // The same entry is written fifty times, so every row shares one kind text and one comment
    // text.
    const Entry e = income(QStringLiteral("Зарплата"), rub(5), QStringLiteral("аванс"));
    for (int i = 0; i < 50; ++i)
        createEntry(*m_db, kWallet, e);
    const Register r = loadRegister(*m_db, kWallet);
    ASSERT_EQ(r.size(), 50u);
    EXPECT_EQ(r.comment(49), QStringLiteral("аванс"));
    EXPECT_EQ(r.description(49), QStringLiteral("Зарплата"));
    // Fifty rows and two distinct texts: far less than a string per cell.
    EXPECT_LT(r.memoryBytes(), 50 * Register::rowBytes() + 1024);
    // rowBytes is the fixed cost per row and must stay at 48 bytes or less for the bound above to
    // hold.
    EXPECT_LE(Register::rowBytes(), 48u);
}

TEST_F(Entries, AccountWithoutEntriesOrUnknown)
{
    // kCard exists but has no rows. Its start line shows the 0.00 opening with a sign, while the
    // end line carries no sign. Converted to currency 1, kDollars' 10.00 opening at 28.65 becomes
    // 286.50, again with no sign because it has no rows.
    const Register empty = loadRegister(*m_db, kCard);
    EXPECT_TRUE(empty.accountFound());
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.startLine(), QStringLiteral("Начальный остаток: 0.00 руб. "));
    EXPECT_EQ(empty.endLine(), QStringLiteral("Конечный остаток: 0.00 ")); // no sign
    EXPECT_EQ(loadRegister(*m_db, kDollars, SortOrder::Ascending, 1).endLine(),
              QStringLiteral("Конечный остаток: 286.50 "));

    // An unknown account name gives an empty register flagged as not found, with no exception.
    const Register unknown = loadRegister(*m_db, QStringLiteral("Нет такого"));
    EXPECT_FALSE(unknown.accountFound());
    EXPECT_TRUE(unknown.empty());
}

TEST_F(Entries, ConvertedRegisterUsesRatesAtFullPrecision)
{
    const qint64 precise = addCurrency(QStringLiteral("Фунт"), QStringLiteral("£"), 28.6543);
    const qint64 cheap = addCurrency(QStringLiteral("Тенге"), QStringLiteral("тг"), 0.036);
    addAccount(QStringLiteral("Рубли"), rub(1000));
    addAccount(QStringLiteral("Фунты"), rub(0), precise);
    addAccount(QStringLiteral("Тенге"), rub(1000), cheap);
    addMoney(QStringLiteral("Рубли"), kDay, QStringLiteral("Зарплата"), rub(10000), Money());
    for (int i = 0; i < 3; ++i)
        addMoney(QStringLiteral("Фунты"), kDay, QStringLiteral("Подарок"), rub(1), Money());
    addMoney(QStringLiteral("Тенге"), kDay, QStringLiteral("Продукты"), Money(), rub(2000));

    const struct {
        const char* account;
        qint64 currency;
        const char* start;
        const char* income;
        const char* expense;
        const char* balance;
        const char* sign;
    } cases[] = {
        // 10000 / 28.6543 = 348.988 (348.99; a rate taken as 28.65 would give 349.04); start 34.8988 → 34.90
        {"Рубли", precise, "34.90", "348.99", "", "383.89", "£"},
        // three times 28.6543: each shown as 28.65, the balance adds them unrounded: 85.9629
        {"Фунты", 1, "0.00", "28.65", "", "85.96", "руб."},
        // 0.036 stays 0.036 (not 0.04): start 36.00, expense 72.00
        {"Тенге", 1, "36.00", "", "72.00", "-36.00", "руб."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        // Descending order puts the newest row at index 0. For Фунты that is the last of three
        // gifts, while its balance still covers all three.
        const Register r = loadRegister(*m_db, QString::fromUtf8(c.account), SortOrder::Descending, c.currency);
        ASSERT_TRUE(r.converted());
        const QString sign = QString::fromUtf8(c.sign);
        // Builds an expected cell. A non-empty amount gets a space and the sign; an empty one
        // stays a null QString, matching a blank income or expense column.
        const auto cell = [&](const char* amount) {
            return *amount ? QString::fromUtf8(amount) + QLatin1Char(' ') + sign : QString();
        };
        EXPECT_EQ(r.startLine(), QStringLiteral("Начальный остаток: ") + cell(c.start) + QLatin1Char(' '));
        EXPECT_EQ(r.incomeText(0), cell(c.income));
        EXPECT_EQ(r.expenseText(0), cell(c.expense));
        // The newest row's balance is also the end balance. For Рубли, 11000 / 28.6543 = 383.887,
        // shown as 383.89. For Тенге, 36.00 - 72.00 = -36.00.
        EXPECT_EQ(r.balanceText(0), cell(c.balance));
        EXPECT_EQ(r.endLine(), QStringLiteral("Конечный остаток: ") + cell(c.balance) + QLatin1Char(' '));
        // sign() is the currency shown after conversion and accountSign() is the account's own, so
        // the two differ in every converted case.
        EXPECT_NE(r.sign(), r.accountSign());
    }

    // A currency that is not there leaves the account's own currency.
    const Register own = loadRegister(*m_db, QStringLiteral("Рубли"), SortOrder::Ascending, 9999);
    EXPECT_FALSE(own.converted());
    // 1000 opening plus the 10000 salary gives 11000.00, shown in the account's own sign.
    EXPECT_EQ(own.balanceText(0), QStringLiteral("11000.00 руб."));
}

TEST_F(Entries, TransferWritesBothHalvesWithTheReceivedAmountRounded)
{
    // The paying half is written first, then the receiving half. 100.00 / 28.65 = 3.4904, stored
    // as 3.49 on kDollars.
    const qint64 id = createEntry(*m_db, kWallet, transfer(kWallet, kDollars, rub(100)));
    const std::vector<Stored> expected = {{1, kWallet, to(kDollars), "0.00/100.00"},
                                          {2, kDollars, from(kWallet), "3.49/0.00"}};
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(id, 1);

    // The ID returned is the half on the account the editor stands on.
    EXPECT_EQ(createEntry(*m_db, kDollars, transfer(kWallet, kDollars, rub(100))), 4);
    // kCard is neither side of the transfer, so no half matches it and the call returns 0.
    EXPECT_EQ(createEntry(*m_db, kCard, transfer(kWallet, kDollars, rub(100))), 0);

    // Each receiving half on kDollars is dated kDay. A transfer carries no comment.
    const Register r = loadRegister(*m_db, kDollars);
    EXPECT_EQ(r.dateText(0), QStringLiteral("05.03.2024"));
    EXPECT_EQ(r.comment(0), QString());
}

TEST_F(Entries, TwoWayConversionOfTheEditor)
{
    // transferCurrencies holds both accounts' signs and rates. The target amount divides by the
    // dollar rate, 100 / 28.65 = 3.49, and the source amount multiplies back, 10 × 28.65 = 286.50.
    // Two accounts with the same sign, like kWallet and kCard, report sameSign.
    const TransferCurrencies c = transferCurrencies(*m_db, kWallet, kDollars);
    EXPECT_EQ(c.sourceSign, QStringLiteral("руб."));
    EXPECT_EQ(c.targetSign, QStringLiteral("$"));
    EXPECT_FALSE(c.sameSign());
    EXPECT_EQ(transferTargetAmount(rub(100), c).text(), QStringLiteral("3.49"));
    EXPECT_EQ(transferSourceAmount(rub(10), c).text(), QStringLiteral("286.50"));
    EXPECT_TRUE(transferCurrencies(*m_db, kWallet, kCard).sameSign());

    // Saving what the target side gave writes 286.50 and 10.00.
    createEntry(*m_db, kWallet, transfer(kWallet, kDollars, transferSourceAmount(rub(10), c)));
    const std::vector<Stored> expected = {{1, kWallet, to(kDollars), "0.00/286.50"},
                                          {2, kDollars, from(kWallet), "10.00/0.00"}};
    EXPECT_EQ(stored(), expected);

    // Built by hand, it needs no database. With 28.6543 kept whole, 10000 converts to 348.99.
    const TransferCurrencies pure{QStringLiteral("руб."), QStringLiteral("£"), 1.0, 28.6543};
    EXPECT_EQ(transferTargetAmount(rub(10000), pure).text(), QStringLiteral("348.99"));
}

// Each case sets up the earliest failing check. An empty source is reported before the missing
// target; the same-account clash comes before the zero amount. The clash falls on Target for a new
// entry and on Source when changing. createEntry must throw the same message as a StoreError
// titled "Внимание!". The changing case is only checked, since createEntry takes no such flag.
TEST_F(Entries, ChecksInTheirOrderAndNothingWritten)
{
    const struct {
        Entry entry;
        bool changing;
        EntryField field;
        const char* message;
    } cases[] = {
        {income(QStringLiteral("Зарплата"), Money()), false, EntryField::Amount, "Сумма не может быть нулевой."},
        {transfer(QString(), QString(), Money()), false, EntryField::Source,
         "Выберите счет с которого вы хотите произвести перевод."},
        {transfer(kWallet, QString(), Money()), false, EntryField::Target,
         "Выберите счет на который вы хотите произвести перевод."},
        {transfer(kWallet, kWallet, Money()), false, EntryField::Target,
         "Нельзя перевести деньги на один и тот же счет."},
        {transfer(kWallet, kWallet, Money()), true, EntryField::Source,
         "Нельзя перевести деньги на один и тот же счет."},
        {transfer(kWallet, kCard, Money()), false, EntryField::TransferAmount, "Сумма не может быть нулевой."},
        // 0.01 руб. is worth nothing in $ once rounded
        {transfer(kWallet, kDollars, rub(0.01)), false, EntryField::TransferAmount, "Сумма не может быть нулевой."},
        {transfer(kWallet, QStringLiteral("Сейф"), rub(1)), false, EntryField::Target, "Счет \"Сейф\" не найден."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto problem = checkEntry(*m_db, c.entry, c.changing);
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->field, c.field);
        EXPECT_EQ(problem->message, QString::fromUtf8(c.message));
        if (!c.changing) {
            try {
                createEntry(*m_db, kWallet, c.entry);
                ADD_FAILURE() << "written";
            } catch (const StoreError& e) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
                EXPECT_EQ(e.title(), QStringLiteral("Внимание!"));
            }
        }
    }
    // No failing case wrote anything, so the table is still empty.
    EXPECT_TRUE(stored().empty());
    // 0.15 / 28.65 = 0.0052 rounds up to 0.01, so the received amount is non-zero and the check
    // passes.
    EXPECT_FALSE(checkEntry(*m_db, transfer(kWallet, kDollars, rub(0.15)), false).has_value());
}

TEST_F(Entries, IncomeAndExpenseAreWrittenAndChangedInPlace)
{
    const qint64 id =
        createEntry(*m_db, kWallet, income(QStringLiteral("Зарплата"), rub(12.5), QStringLiteral("март")));
    Entry e = *loadEntryForEdit(*m_db, id);
    EXPECT_EQ(e.type, EntryType::Income);
    EXPECT_EQ(e.kind, QStringLiteral("Зарплата"));
    EXPECT_EQ(e.amount, rub(12.5));
    EXPECT_EQ(e.comment, QStringLiteral("март"));
    EXPECT_EQ(e.date, kDay);

    // Changing a plain entry keeps its ID and rewrites type, kind and date in the same row.
    // Turning income into expense moves 12.50 from the income column to the expense column.
    e.type = EntryType::Expense;
    e.kind = QStringLiteral("Продукты");
    e.date = kDay.addDays(1);
    EXPECT_EQ(changeEntry(*m_db, id, e), id);
    const std::vector<Stored> expected = {{id, kWallet, QStringLiteral("Продукты"), "0.00/12.50"}};
    EXPECT_EQ(stored(), expected);
    const Entry back = *loadEntryForEdit(*m_db, id);
    EXPECT_EQ(back.type, EntryType::Expense);
    EXPECT_EQ(back.date, kDay.addDays(1));

    // A row carrying no amount is not opened.
    const qint64 nothing = addMoney(kWallet, kDay, QStringLiteral("Пусто"), Money(), Money());
    EXPECT_FALSE(loadEntryForEdit(*m_db, nothing).has_value());
    EXPECT_FALSE(loadEntryForEdit(*m_db, 9999).has_value());
    // Changing a missing ID throws StoreError, whereas loading one only gives no value.
    EXPECT_THROW(changeEntry(*m_db, 9999, e), StoreError);
}

TEST_F(Entries, ChangingATransferReplacesBothHalves)
{
    createEntry(*m_db, kWallet, transfer(kWallet, kDollars, rub(100)));
    // Rows 1 and 2 are the transfer halves; row 3 is an unrelated gift on kDollars that must
    // survive the change.
    addMoney(kDollars, kDay, QStringLiteral("Подарок"), rub(1), Money());

    // Opened from the receiving side: the paid amount comes from the other half.
    Entry e = *loadEntryForEdit(*m_db, 2);
    EXPECT_EQ(e.type, EntryType::Transfer);
    EXPECT_EQ(e.source, kWallet);
    EXPECT_EQ(e.target, kDollars);
    EXPECT_EQ(e.amount, rub(100));
    EXPECT_EQ(e.targetAmount, rub(3.49));

    // The new source kCard pays 286.50, so 286.50 / 28.65 = 10.00 is received. Halves 1 and 2 are
    // removed and new ones written as 4 and 5, and 5 is returned because the opened row 2 was on
    // kDollars.
    e.source = kCard;
    e.amount = rub(286.5);
    EXPECT_EQ(changeEntry(*m_db, 2, e), 5); // the new half on Доллары
    const std::vector<Stored> expected = {{3, kDollars, QStringLiteral("Подарок"), "1.00/0.00"},
                                          {4, kCard, to(kDollars), "0.00/286.50"},
                                          {5, kDollars, from(kCard), "10.00/0.00"}};
    EXPECT_EQ(stored(), expected);
}

TEST_F(Entries, TransferIntoIncomeAndIncomeIntoTransfer)
{
    // A transfer that becomes an income keeps its row and takes the other half away.
    createEntry(*m_db, kWallet, transfer(kWallet, kCard, rub(40)));
    // Turning a transfer into income keeps the opened half's ID and removes only its partner.
    EXPECT_EQ(changeEntry(*m_db, 1, income(QStringLiteral("Премия"), rub(40))), 1);
    std::vector<Stored> expected = {{1, kWallet, QStringLiteral("Премия"), "40.00/0.00"}};
    EXPECT_EQ(stored(), expected);

    // And back: the income row goes, the two halves come.
    EXPECT_EQ(changeEntry(*m_db, 1, transfer(kCard, kWallet, rub(15))), 4);
    expected = {{3, kCard, to(kWallet), "0.00/15.00"}, {4, kWallet, from(kCard), "15.00/0.00"}};
    EXPECT_EQ(stored(), expected);

    // From the receiving side the paying half goes.
    EXPECT_EQ(changeEntry(*m_db, 4, income(QStringLiteral("Подарок"), rub(15))), 4);
    expected = {{4, kWallet, QStringLiteral("Подарок"), "15.00/0.00"}};
    EXPECT_EQ(stored(), expected);
}

TEST_F(Entries, DeletingEitherHalfRemovesBoth)
{
    // Runs twice, deleting the paying half and then the receiving half. IDs keep growing across
    // iterations, so they are read from the first stored row.
    for (int half : {0, 1}) {
        SCOPED_TRACE(half);
        createEntry(*m_db, kWallet, transfer(kWallet, kDollars, rub(100)));
        const qint64 first = stored().front().id;
        const qint64 id = first + half;
        const auto q = deletionQuestion(*m_db, id);
        ASSERT_TRUE(q.has_value());
        // The question names the account that holds the other half.
        EXPECT_EQ(q->otherAccount, half ? kWallet : kDollars);
        EXPECT_EQ(q->text, QStringLiteral("При удалении этой записи, также удалится запись перевода на счете \"") +
                               q->otherAccount + QStringLiteral("\".\n\nЖелаете удалить запись?\n") +
                               (half ? QStringLiteral("05.03.2024, Перевод со счета: Кошелек, приход 3.49 $")
                                     : QStringLiteral("05.03.2024, Перевод на счет: Доллары, расход 100.00 руб.")));
        const std::vector<qint64> removed = deleteEntry(*m_db, id);
        // The removed IDs list the requested row first and its partner second.
        EXPECT_EQ(removed, (std::vector<qint64>{id, half ? first : first + 1}));
        EXPECT_TRUE(stored().empty());
    }

    // A half whose partner is gone goes alone; an ordinary row goes with the plain question.
    const qint64 lone = addMoney(kWallet, kDay, to(kCard), Money(), rub(5));
    const qint64 ordinary = addMoney(kWallet, kDay, QStringLiteral("---Перевод на удаленный счет---"), Money(), rub(5));
    EXPECT_EQ(deletionQuestion(*m_db, ordinary)->text,
              QStringLiteral("Желаете удалить запись?\n05.03.2024, ---Перевод на удаленный счет---, расход 5.00 руб."));
    EXPECT_TRUE(deletionQuestion(*m_db, ordinary)->otherAccount.isEmpty());
    EXPECT_EQ(deleteEntry(*m_db, lone), std::vector<qint64>{lone});
    EXPECT_EQ(deleteEntry(*m_db, ordinary), std::vector<qint64>{ordinary});
    // Deleting an ID that is already gone removes nothing and returns an empty list. The question
    // for it then has no value either.
    EXPECT_TRUE(deleteEntry(*m_db, ordinary).empty());
    EXPECT_FALSE(deletionQuestion(*m_db, ordinary).has_value());
}

TEST_F(Entries, SameDayTransfersKeepTheirOwnHalves)
{
    // Two transfers between the same accounts on one day, their halves interleaved.
    const qint64 paid100 = addMoney(kWallet, kDay, to(kDollars), Money(), rub(100));
    const qint64 paid200 = addMoney(kWallet, kDay, to(kDollars), Money(), rub(200));
    // got100 is 100 / 28.65 = 3.49 and got200 is 200 / 28.65 = 6.98. The halves pair by converted
    // amount, even though the rows interleave.
    const qint64 got100 = addMoney(kDollars, kDay, from(kWallet), rub(3.49), Money());
    const qint64 got200 = addMoney(kDollars, kDay, from(kWallet), rub(6.98), Money());

    // The receiving half of 100.00 opens with its own paid amount.
    EXPECT_EQ(loadEntryForEdit(*m_db, got100)->amount, rub(100));
    EXPECT_EQ(loadEntryForEdit(*m_db, got200)->amount, rub(200));

    EXPECT_EQ(deleteEntry(*m_db, paid100), (std::vector<qint64>{paid100, got100}));
    std::vector<Stored> expected = {{paid200, kWallet, to(kDollars), "0.00/200.00"},
                                    {got200, kDollars, from(kWallet), "6.98/0.00"}};
    EXPECT_EQ(stored(), expected);

    // Same currency, equal amounts: the rows written together stay together.
    createEntry(*m_db, kWallet, transfer(kWallet, kCard, rub(7)));
    createEntry(*m_db, kWallet, transfer(kWallet, kCard, rub(7)));
    createEntry(*m_db, kWallet, transfer(kWallet, kCard, rub(9)));
    // n is 4, so the new transfers are rows 5/6, 7/8 and 9/10. The two 7.00 transfers match on
    // amount, so each pairs with the half written beside it.
    const qint64 n = got200;
    EXPECT_EQ(deleteEntry(*m_db, n + 3), (std::vector<qint64>{n + 3, n + 4})); // second 7.00
    EXPECT_EQ(deleteEntry(*m_db, n + 6), (std::vector<qint64>{n + 6, n + 5})); // 9.00 from its receiving half
    expected.push_back({n + 1, kWallet, to(kCard), "0.00/7.00"});
    expected.push_back({n + 2, kCard, from(kWallet), "7.00/0.00"});
    EXPECT_EQ(stored(), expected);
}

TEST_F(Entries, SameDayTransfersWhenNoAmountPairs)
{
    // Rates changed since: no amount pairs, so the last row goes on deletion and the first opens.
    addMoney(kWallet, kDay, to(kDollars), Money(), rub(100));
    const qint64 a = addMoney(kDollars, kDay, from(kWallet), rub(3), Money());
    const qint64 b = addMoney(kDollars, kDay, from(kWallet), rub(4), Money());
    // The paid 100.00 converts to 3.49, which matches neither 3.00 nor 4.00. Deleting row 1
    // therefore takes b, the later receiving row, and leaves a.
    EXPECT_EQ(deleteEntry(*m_db, 1), (std::vector<qint64>{1, b}));
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored().front().id, a);
}

TEST_F(Entries, AFailureBetweenTheHalvesWritesNothing)
{
    // The trigger aborts the insert of any receiving half. The paying half is already written by
    // then, so an empty table afterwards shows that both inserts were undone together.
    inject(R"(CREATE TEMP TRIGGER t BEFORE INSERT ON money WHEN NEW."Описание" LIKE 'Перевод со счета%'
              BEGIN SELECT RAISE(ABORT, 'injected'); END;)");
    EXPECT_THROW(createEntry(*m_db, kWallet, transfer(kWallet, kDollars, rub(100))), SQLite::Exception);
    EXPECT_TRUE(stored().empty());

    // Changing: the old entry stays as it was.
    const qint64 id = createEntry(*m_db, kWallet, income(QStringLiteral("Зарплата"), rub(5)));
    // This change would remove the income row and write two halves. The abort on the receiving
    // half leaves the income row as it was.
    EXPECT_THROW(changeEntry(*m_db, id, transfer(kWallet, kCard, rub(5))), SQLite::Exception);
    const std::vector<Stored> expected = {{id, kWallet, QStringLiteral("Зарплата"), "5.00/0.00"}};
    EXPECT_EQ(stored(), expected);
    // Drops the insert trigger so that the next transfer can be written.
    m_db->sql().exec("DROP TRIGGER t");

    // Deleting: neither half goes when the second fails.
    createEntry(*m_db, kWallet, transfer(kWallet, kCard, rub(5)));
    const auto before = stored();
    // The rows are the income, then the paying half, then the receiving half, so index 1 is the
    // paying half.
    const qint64 paying = before[1].id;
    inject(R"(CREATE TEMP TRIGGER d BEFORE DELETE ON money WHEN OLD."Описание" LIKE 'Перевод со счета%'
              BEGIN SELECT RAISE(ABORT, 'injected'); END;)");
    EXPECT_THROW(deleteEntry(*m_db, paying), SQLite::Exception); // the paying half goes first
    EXPECT_EQ(stored(), before);
    // The connection is usable afterwards.
    m_db->sql().exec("DROP TRIGGER d");
    EXPECT_EQ(deleteEntry(*m_db, paying).size(), 2u);
}

// Every debt wording is refused by all four entry points with a StoreError titled "Долги". Debt
// postings and repayments get different wording. No debt row is deleted, so all three remain.
TEST_F(Entries, DebtRowsAreRefused)
{
    const struct {
        const char* description;
        const char* change;
        const char* remove;
    } cases[] = {
        {"Взято в долг, у брата",
         "Вы не можете изменить эту запись. Запись долга можно изменить только из раздела 'Долги'",
         "Вы не можете удалить эту запись. Запись долга можно удалить только из раздела 'Долги'"},
        {"Отдано в долг, соседу",
         "Вы не можете изменить эту запись. Запись долга можно изменить только из раздела 'Долги'",
         "Вы не можете удалить эту запись. Запись долга можно удалить только из раздела 'Долги'"},
        {"Возврат долга от 01.02.2024, соседу",
         "Вы не можете изменить эту запись. Возврат долга можно изменить только из раздела 'Долги'",
         "Вы не можете удалить эту запись. Возврат долга можно удалить только из раздела 'Долги'"},
    };
    // Runs f and returns the refusal message. A call that returns normally yields a marker string
    // that matches no expected message.
    const auto refusal = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const StoreError& e) {
            EXPECT_EQ(e.title(), QStringLiteral("Долги"));
            return e.message();
        }
        return QStringLiteral("not refused");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        const qint64 id = addMoney(kWallet, kDay, QString::fromUtf8(c.description), rub(10), Money());
        EXPECT_EQ(refusal([&] { loadEntryForEdit(*m_db, id); }), QString::fromUtf8(c.change));
        EXPECT_EQ(refusal([&] { changeEntry(*m_db, id, income(QStringLiteral("x"), rub(1))); }),
                  QString::fromUtf8(c.change));
        EXPECT_EQ(refusal([&] { deletionQuestion(*m_db, id); }), QString::fromUtf8(c.remove));
        EXPECT_EQ(refusal([&] { deleteEntry(*m_db, id); }), QString::fromUtf8(c.remove));
    }
    EXPECT_EQ(stored().size(), 3u);

    // A spent debt is an ordinary expense, and so is a kind that merely begins with "Перевод".
    for (const char* d : {"Долг потрачен, у брата", "Перевод от мамы"}) {
        // These open as plain expenses with the description as their kind. Deleting them asks the
        // plain question, with no partner named.
        const qint64 id = addMoney(kWallet, kDay, QString::fromUtf8(d), Money(), rub(3));
        const auto e = loadEntryForEdit(*m_db, id);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->type, EntryType::Expense);
        EXPECT_EQ(e->kind, QString::fromUtf8(d));
        EXPECT_EQ(deletionQuestion(*m_db, id)->text,
                  QStringLiteral("Желаете удалить запись?\n05.03.2024, %1, расход 3.00 руб.").arg(QString::fromUtf8(d)));
    }
}
