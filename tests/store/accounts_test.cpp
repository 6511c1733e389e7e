/*
 * Tests the account store on a fixture household with three accounts: kCard, kCardVisa (whose name
 * starts with kCard's) and kSafe, linked by transfers, debts with repayments and plans. Renaming
 * must carry the account's entries, debts, plans and both transfer descriptions. Deleting must
 * remove its rows and relabel the other side of its transfers. A failure inside either cascade
 * must leave every table unchanged. The tests also cover name, currency and amount checks with
 * their messages and balances totalled per currency. Small helpers count rows by account or
 * description through bound queries on m_db.
 */
#include "file/error.h"
#include "file/transaction.h"
#include "store/accounts.h"
#include "support/store_constants.h"
#include "support/store_fixture.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <functional>
#include <sqlite3.h>

using namespace vx::store;
using vx::test::rub;
using vx::test::StoreFixture;

namespace {
using vx::test::kDay;
using vx::test::kCard;
const QString kCardVisa = QStringLiteral("Карта VISA"); // starts with the other's name
using vx::test::kSafe;
} // namespace

// Three accounts with entries, transfers between them, debts with repayments and plans.
class Accounts : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold();
        // usd is used later as a second currency for start balances and totals.
        usd = addCurrency(QStringLiteral("Доллар"), QStringLiteral("$"), 28.6543);
        addAccount(kCard, rub(100));
        addAccount(kCardVisa, rub(5));
        addAccount(kSafe, rub(1000));
        card = idOf(kCard);

        // With these rows kCard's balance is 100 + 500 − 50 + 20 = 570 and it holds 3 entries.
        // kCardVisa's is 5 + 7 − 3 = 9 with 2 entries, and kSafe's is 1000 + 50 − 20 − 7 = 1023.
        addMoney(kCard, kDay, QStringLiteral("Зарплата"), rub(500), Money());
        addMoney(kCard, kDay, transferToText(kSafe), Money(), rub(50));
        addMoney(kSafe, kDay, transferFromText(kCard), rub(50), Money());
        addMoney(kSafe, kDay, transferToText(kCard), Money(), rub(20));
        addMoney(kCard, kDay, transferFromText(kSafe), rub(20), Money());
        addMoney(kSafe, kDay, transferToText(kCardVisa), Money(), rub(7));
        addMoney(kCardVisa, kDay, transferFromText(kSafe), rub(7), Money());
        addMoney(kCardVisa, kDay, QStringLiteral("Продукты"), Money(), rub(3));

        // The kCard loan has two repayments and the kCardVisa loan one, so deleting kCard must
        // leave exactly one repayment.
        const qint64 cardLoan = addLoan(QStringLiteral("Вам должны"), kCard, rub(40), kDay.addDays(30));
        addRepayment(cardLoan, kDay.addDays(1), rub(10));
        addRepayment(cardLoan, kDay.addDays(2), rub(5));
        visaLoan = addLoan(QStringLiteral("Вы должны"), kCardVisa, rub(60), kDay.addDays(30));
        addRepayment(visaLoan, kDay.addDays(3), rub(6));
        addPlan(kCard, kDay.addDays(10), QStringLiteral("Зарплата"), rub(500), Money());
        addPlan(kCardVisa, kDay.addDays(10), QStringLiteral("Продукты"), Money(), rub(30));
    }

    // Returns 0 when no account has this name.
    qint64 idOf(const QString& name)
    {
        SQLite::Statement q(m_db->sql(), R"(SELECT ID FROM accounts WHERE "Название" = ?)");
        q.bind(1, name.toStdString());
        return q.executeStep() ? q.getColumn(0).getInt64() : 0;
    }
    // Runs a count query with one bound text value; returns -1 only if the query yields no row.
    int count(const char* sql, const QString& value)
    {
        SQLite::Statement q(m_db->sql(), sql);
        q.bind(1, value.toStdString());
        return q.executeStep() ? q.getColumn(0).getInt() : -1;
    }
    int entriesOf(const QString& account) { return count(R"(SELECT count(*) FROM money WHERE "Счет" = ?)", account); }
    int described(const QString& text) { return count(R"(SELECT count(*) FROM money WHERE "Описание" = ?)", text); }
    int loansOf(const QString& account) { return count(R"(SELECT count(*) FROM loans WHERE "Счет" = ?)", account); }
    int plansOf(const QString& account) { return count(R"(SELECT count(*) FROM plan WHERE "Счет" = ?)", account); }
    // Amounts of the rows with this description, as "in/out".
    QStringList amountsOf(const QString& description)
    {
        SQLite::Statement q(m_db->sql(),
                            R"(SELECT "Счет", "Приход", "Расход" FROM money WHERE "Описание" = ? ORDER BY ID)");
        q.bind(1, description.toStdString());
        QStringList out;
        while (q.executeStep())
            out << QString::fromStdString(q.getColumn(0).getString()) + QLatin1Char(':') +
                       Money::fromKopecks(q.getColumn(1).getInt64()).text() + QLatin1Char('/') +
                       Money::fromKopecks(q.getColumn(2).getInt64()).text();
        return out;
    }
    // Keeps a start of "100.00" with currency id 1, so only the name varies between cases.
    AccountInput same(const QString& name) { return {name, QStringLiteral("100.00"), 1}; }

    qint64 usd = 0;
    qint64 card = 0;
    qint64 visaLoan = 0;
};

TEST_F(Accounts, RenameMovesEntriesDebtsPlansAndBothTransferDescriptions)
{
    const auto visaBefore = std::make_tuple(entriesOf(kCardVisa), loansOf(kCardVisa), plansOf(kCardVisa),
                                            described(transferToText(kCardVisa)));
    const QStringList repaymentsBefore = tableRows("loans_T");

    changeAccount(*m_db, card, same(QStringLiteral("Банк")));

    const QString bank = QStringLiteral("Банк");
    EXPECT_EQ(entriesOf(kCard), 0);
    // kCard's three entries move to the new name, and its one debt and one plan move with it.
    EXPECT_EQ(entriesOf(bank), 3);
    EXPECT_EQ(loansOf(kCard), 0);
    EXPECT_EQ(loansOf(bank), 1);
    EXPECT_EQ(plansOf(kCard), 0);
    EXPECT_EQ(plansOf(bank), 1);
    // kSafe's transfer rows now name the new account while keeping their amounts.
    EXPECT_EQ(amountsOf(transferFromText(bank)), QStringList({"Сейф:50.00/0.00"}));
    EXPECT_EQ(amountsOf(transferToText(bank)), QStringList({"Сейф:0.00/20.00"}));
    EXPECT_EQ(described(transferToText(kCard)) + described(transferFromText(kCard)), 0);
    EXPECT_EQ(findAccount(*m_db, card)->name, bank);
    // Repayments are not rewritten by a rename; loans_T stays as it was.
    EXPECT_EQ(tableRows("loans_T"), repaymentsBefore);

    // The account whose name merely starts with the old one is left alone.
    EXPECT_EQ(std::make_tuple(entriesOf(kCardVisa), loansOf(kCardVisa), plansOf(kCardVisa),
                              described(transferToText(kCardVisa))),
              visaBefore);
    EXPECT_EQ(idOf(kCardVisa) != 0, true);
}

TEST_F(Accounts, ChangeSetsStartBalanceAndCurrencyKeepingEveryAmount)
{
    const auto before = snapshot();
    changeAccount(*m_db, card, {kCard, QStringLiteral("250,5"), usd});
    const Account a = *findAccount(*m_db, card);
    EXPECT_EQ(a.start.text(), QStringLiteral("250.50"));
    EXPECT_EQ(a.currencyId, usd);
    const auto after = snapshot();
    // Changing start and currency rewrites no amount in any other table.
    for (const char* table : {"money", "loans", "loans_T", "plan", "valutes"})
        EXPECT_EQ(after.at(QString::fromUtf8(table)), before.at(QString::fromUtf8(table))) << table;

    // The balance is now read in dollars: start 250.50 + 500 + 20 − 50.
    QStringList balances;
    for (const AccountBalance& b : accountBalances(*m_db))
        balances << b.name + QLatin1Char(' ') + b.balance.withSign(b.sign);
    // The balance is read in dollars: 250.50 + 500 + 20 − 50 = 720.50.
    EXPECT_EQ(balances.first(), QStringLiteral("Карта 720.50 $"));
}

TEST_F(Accounts, DeleteRemovesEntriesDebtsWithRepaymentsAndPlans)
{
    deleteAccount(*m_db, card);

    EXPECT_FALSE(findAccount(*m_db, card));
    EXPECT_EQ(entriesOf(kCard), 0);
    EXPECT_EQ(loansOf(kCard), 0);
    EXPECT_EQ(plansOf(kCard), 0);
    // Only the repayment of the other account's debt is left.
    const QStringList repayments = tableRows("loans_T");
    ASSERT_EQ(repayments.size(), 1);
    // The remaining repayment row must contain "|visaLoan|", the kCardVisa debt's id between
    // separators.
    EXPECT_TRUE(repayments[0].contains(QStringLiteral("|%1|").arg(visaLoan))) << repayments[0].toStdString();

    // Transfers on the safe keep their amounts and lose the name.
    EXPECT_EQ(amountsOf(kTransferFromDeleted), QStringList({"Сейф:50.00/0.00"}));
    EXPECT_EQ(amountsOf(kTransferToDeleted), QStringList({"Сейф:0.00/20.00"}));
    // kCardVisa's own rows are untouched: 2 entries, 1 debt, 1 plan and its transfer description.
    EXPECT_EQ(described(transferToText(kCardVisa)), 1);
    EXPECT_EQ(entriesOf(kCardVisa), 2);
    EXPECT_EQ(loansOf(kCardVisa), 1);
    EXPECT_EQ(plansOf(kCardVisa), 1);
    // Only two accounts remain in the balances.
    EXPECT_EQ(accountBalances(*m_db).size(), 2u);
}

TEST_F(Accounts, AFailureInsideACascadeLeavesEveryTableAsItWas)
{
    const struct {
        const char* name;
        const char* trigger; // fires on the step named
        std::function<void()> action;
    } cases[] = {
        {"rename: transfer descriptions", "BEFORE UPDATE OF \"Описание\" ON money",
         [&] { changeAccount(*m_db, card, same(QStringLiteral("Банк"))); }},
        {"rename: debts", "BEFORE UPDATE ON loans", [&] { changeAccount(*m_db, card, same(QStringLiteral("Банк"))); }},
        {"rename: plans", "BEFORE UPDATE ON plan", [&] { changeAccount(*m_db, card, same(QStringLiteral("Банк"))); }},
        {"rename: the account row", "BEFORE UPDATE ON accounts",
         [&] { changeAccount(*m_db, card, same(QStringLiteral("Банк"))); }},
        {"delete: transfer descriptions", "BEFORE UPDATE ON money", [&] { deleteAccount(*m_db, card); }},
        {"delete: repayments", "BEFORE DELETE ON loans_T", [&] { deleteAccount(*m_db, card); }},
        {"delete: plans", "BEFORE DELETE ON plan", [&] { deleteAccount(*m_db, card); }},
        {"delete: the account row", "BEFORE DELETE ON accounts", [&] { deleteAccount(*m_db, card); }},
    };
    const auto before = snapshot();
    for (const auto& c : cases) {
        // A temporary trigger aborts the one step named in the case. The action must throw, leave
        // no transaction open (autocommit back on) and leave the snapshot unchanged. The trigger
        // is dropped before the next case.
        m_db->sql().exec(std::string("CREATE TEMP TRIGGER injected ") + c.trigger +
                         " BEGIN SELECT RAISE(ABORT, 'injected'); END;");
        EXPECT_THROW(c.action(), SQLite::Exception) << c.name;
        EXPECT_TRUE(sqlite3_get_autocommit(m_db->sql().getHandle())) << c.name << ": transaction left open";
        EXPECT_EQ(snapshot(), before) << c.name;
        m_db->sql().exec("DROP TRIGGER injected");
    }
    // Without the trigger the same actions go through.
    changeAccount(*m_db, card, same(QStringLiteral("Банк")));
    EXPECT_EQ(entriesOf(QStringLiteral("Банк")), 3);
    deleteAccount(*m_db, card);
    EXPECT_FALSE(findAccount(*m_db, card));
}

TEST_F(Accounts, ChangeInsideAnOuterTransactionRollsBackWithIt)
{
    const auto before = snapshot();
    {
        // The outer transaction ends without being committed. The rename must vanish with it, so
        // changeAccount must not commit on its own inside an open transaction.
        WriteTransaction outer(m_db->sql());
        changeAccount(*m_db, card, same(QStringLiteral("Банк")));
        EXPECT_EQ(entriesOf(QStringLiteral("Банк")), 3);
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Accounts, NamesAnotherAccountHasAreRefused)
{
    addAccount(QStringLiteral("Ёлка"), Money());
    const QString taken = QStringLiteral("Счет с таким названием уже есть");
    const struct {
        qint64 editing;
        const char* name;
        bool refused;
    } cases[] = {
        {0, "Сейф", true},        {0, "сейф", true},          {0, " СЕЙФ  ", true},
        {0, "Елка", true},        {0, "ёлка", true},          {0, "Сейф 2", false},
        {card, "сейф", true},     {card, "Карта visa", true}, {card, "КАРТА", false}, // its own name
        {card, " Карта ", false},
    };
    for (const auto& c : cases) {
        const auto p = checkAccount(*m_db, same(QString::fromUtf8(c.name)), c.editing);
        EXPECT_EQ(bool(p), c.refused) << c.name;
        if (p && c.refused) {
            EXPECT_EQ(p->message, taken) << c.name;
            EXPECT_EQ(p->title, QStringLiteral("Ошибка!"));
            EXPECT_EQ(p->field, AccountField::Name);
        }
    }

    // Creating or changing with a taken name throws StoreError with the same message and title,
    // and writes nothing.
    const auto before = snapshot();
    try {
        createAccount(*m_db, same(QStringLiteral("сейф")));
        ADD_FAILURE();
    } catch (const StoreError& e) {
        EXPECT_EQ(e.message(), taken);
        EXPECT_EQ(e.title(), QStringLiteral("Ошибка!"));
    }
    EXPECT_THROW(changeAccount(*m_db, card, same(QStringLiteral("Елка"))), StoreError);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Accounts, NamesAreTrimmedAndACaseChangeOfItsOwnNameCascades)
{
    // The name is stored trimmed, and an empty amount text counts as 0.
    const qint64 id = createAccount(*m_db, {QStringLiteral("  Сейф 2 "), QString(), usd});
    const Account a = *findAccount(*m_db, id);
    EXPECT_EQ(a.name, QStringLiteral("Сейф 2"));
    EXPECT_EQ(a.start.text(), QStringLiteral("0.00")); // an empty amount counts as 0
    EXPECT_EQ(a.currencyId, usd);

    // A change of case only in card's own name is accepted and still cascades to its entries and
    // transfer texts.
    changeAccount(*m_db, card, same(QStringLiteral(" КАРТА ")));
    EXPECT_EQ(findAccount(*m_db, card)->name, QStringLiteral("КАРТА"));
    EXPECT_EQ(entriesOf(QStringLiteral("КАРТА")), 3);
    EXPECT_EQ(described(transferToText(QStringLiteral("КАРТА"))), 1);
}

TEST_F(Accounts, DialogChecksInOrderWithTheirMessages)
{
    const QString noName = QStringLiteral("Введите название счета");
    const QString noCurrency = QStringLiteral("Выберите валюту, в которой будет вестись учет этого счета");
    const struct {
        AccountInput input;
        QString message; // empty: accepted
        AccountField field;
    } cases[] = {
        {{"", "0.00", 0}, noName, AccountField::Name}, // the name is checked first
        {{"   ", "0.00", 1}, noName, AccountField::Name},
        {{"Новый", "0.00", 0}, noCurrency, AccountField::Currency},
        {{"Новый", "0.00", 99}, noCurrency, AccountField::Currency},
        {{"Новый", "abc", 1},
         "Текущая сумма должна быть числом, не более двух знаков после точки.",
         AccountField::Amount},
        {{"Новый", "1.234", 1},
         "Текущая сумма должна быть числом, не более двух знаков после точки.",
         AccountField::Amount},
        {{"Новый", "12,5", 1}, "", AccountField::Name},
        {{"Новый", "-3", 1}, "", AccountField::Name},
    };
    for (const auto& c : cases) {
        const auto p = checkAccount(*m_db, c.input);
        const std::string what = QString(c.input.name + QLatin1Char('/') + c.input.amountText).toStdString();
        if (c.message.isEmpty()) {
            EXPECT_FALSE(p) << what;
            continue;
        }
        ASSERT_TRUE(p) << what;
        EXPECT_EQ(p->message, c.message) << what;
        EXPECT_EQ(p->field, c.field) << what;
        EXPECT_EQ(p->title, QStringLiteral("Ошибка!"));
    }

    // Changing checks the same: an empty name would otherwise rename every row to nothing.
    const auto before = snapshot();
    // An empty name, currency 0, an unknown account 999 and deleting 999 each throw StoreError
    // without changing anything.
    EXPECT_THROW(changeAccount(*m_db, card, same(QString())), StoreError);
    EXPECT_THROW(changeAccount(*m_db, card, {kCard, "1", 0}), StoreError);
    EXPECT_THROW(changeAccount(*m_db, 999, same(QStringLiteral("Нет такого"))), StoreError);
    EXPECT_THROW(deleteAccount(*m_db, 999), StoreError);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Accounts, OverviewTotalsPerCurrencyInOrderOfFirstAppearance)
{
    const qint64 eur = addCurrency(QStringLiteral("Евро"), QStringLiteral("€"), 31.5);
    addAccount(QStringLiteral("Алый"), rub(20), usd);
    addAccount(QStringLiteral("Вяз"), rub(5), eur);
    addAccount(QStringLiteral("Ёж"), rub(-2.5), usd);
    const AccountsOverview o = loadAccountsOverview(*m_db);
    QStringList rows;
    for (const AccountBalance& a : o.accounts)
        rows << a.name + QLatin1Char(' ') + a.balance.withSign(a.sign);
    // Totals follow the order in which each currency first appears in the list: dollars from
    // "Алый", euros from "Вяз", then roubles. For example, dollars are 20 − 2.50 = 17.50, and
    // roubles are 570 + 9 + 1023 = 1602.
    EXPECT_EQ(rows, QStringList({"Алый 20.00 $", "Вяз 5.00 €", "Ёж -2.50 $", "Карта 570.00 руб.",
                                 "Карта VISA 9.00 руб.", "Сейф 1023.00 руб."}));
    EXPECT_EQ(totalLine(o.totals), QStringLiteral("Сумма: 17.50 $, 5.00 €, 1602.00 руб."));

    // The choosers list the names in the same order.
    QStringList names;
    for (const AccountBalance& a : o.accounts)
        names << a.name;
    // accountNames must list the names in exactly the order of the overview.
    EXPECT_EQ(accountNames(*m_db), names);
}

TEST_F(Accounts, DeletingOneOfTwoSameNamedAccountsKeepsTheOthersRows)
{
    // Older files may hold two accounts of one name; their rows belong to both.
    addAccount(kSafe, rub(1), usd);
    // Relies on addAccount's last insert being the new account row, which gives the twin's id.
    const qint64 twin = m_db->sql().getLastInsertRowid();
    const auto before = snapshot();
    deleteAccount(*m_db, twin);
    auto after = snapshot();
    // Deleting the twin leaves every money row in place and removes only one account row, so the
    // other kSafe is still found.
    EXPECT_EQ(after.at(QStringLiteral("money")), before.at(QStringLiteral("money")));
    EXPECT_EQ(after.at(QStringLiteral("accounts")).size(), before.at(QStringLiteral("accounts")).size() - 1);
    EXPECT_EQ(idOf(kSafe) != 0, true);
}
