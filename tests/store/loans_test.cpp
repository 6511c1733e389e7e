/*
 * Tests debts and their repayments on a household with a rouble wallet and a dollar account. The
 * cases cover how creating, checking, changing and deleting a debt writes its money postings and
 * its stored Сумма/Возвращено/Долг/Осталось. They also cover how repayments move those totals, how
 * registers and overviews show rows, totals and due state on a fixed day, and how a failure
 * injected by a trigger leaves every table untouched. The Loans fixture creates debts through
 * createDebt and reads raw rows back with SQL. LoanViews adds a fixed set of debts for the view
 * tests. Table-driven tests call fresh() so that each case starts on its own household file.
 */
#include "file/error.h"
#include "store/amounts.h"
#include "store/limits.h"
#include "store/loans.h"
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
// A fixed "today" keeps days left, due state and the expected return dates independent of the
// clock.
const QDate kToday(2024, 3, 15);
using vx::test::kWallet;
using vx::test::kDollars;

// Applies the given cell function to each register row and keeps the rows' order.
QStringList column(const DebtRegister& r, const std::function<QString(const DebtRow&)>& cell)
{
    QStringList out;
    for (const DebtRow& row : r.rows)
        out << cell(row);
    return out;
}
} // namespace

// Every test here works on the wallet (roubles) and the dollar account that fresh() creates; usd
// holds the dollar currency's id.
class Loans : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        fresh();
    }
    // A new household: the fixture's first, or another for the next case of a table.
    void fresh()
    {
        // The open database is released first so the new household replaces it. m_files gives each
        // call its own file name: h0.vxl, h1.vxl and so on.
        m_db.reset();
        makeHousehold(QStringLiteral("h%1.vxl").arg(m_files++));
        // The rate of 28.6543 roubles per dollar drives the converted views. For example, 10 $
        // shows as 286.54 руб. because 10 × 28.6543 = 286.543, and 5 $ shows as 143.27 руб.
        usd = addCurrency(QStringLiteral("Доллар"), QStringLiteral("$"), 28.6543);
        addAccount(kWallet, rub(0));
        addAccount(kDollars, rub(0), usd);
    }

    // Fills a Debt from the arguments and saves it with createDebt, so the checks and postings run
    // as they do for the editor. Returns the new debt's id.
    qint64 debt(DebtKind kind, const QString& account, Money amount, const QDate& lent, std::optional<QDate> back,
                const QString& what = QStringLiteral("Соседу"), bool repaid = false, bool spent = false)
    {
        Debt d;
        d.kind = kind;
        d.account = account;
        d.amount = amount;
        d.lent = lent;
        d.returnDate = back;
        d.description = what;
        d.repaid = repaid;
        d.spent = spent;
        return createDebt(*m_db, d);
    }
    // "Сумма/Возвращено/Долг/Осталось" as stored.
    QString stored(qint64 id)
    {
        // Сумма, Возвращено and Долг are stored as kopecks and shown as money. Осталось and the
        // return date are read as text, so an empty Осталось appears as nothing between two
        // slashes, as in "500.00/0.00/500.00//2024-03-15".
        SQLite::Statement q(m_db->sql(), R"(SELECT "Сумма", "Возвращено", "Долг", "Осталось", "Дата возврата"
                                            FROM loans WHERE ID = ?)");
        q.bind(1, static_cast<int64_t>(id));
        // A missing row gives "gone" instead of throwing, so a deleted debt can be compared like
        // any other value.
        if (!q.executeStep())
            return QStringLiteral("gone");
        return QStringLiteral("%1/%2/%3/%4/%5")
            .arg(Money::fromKopecks(q.getColumn(0).getInt64()).text(),
                 Money::fromKopecks(q.getColumn(1).getInt64()).text(),
                 Money::fromKopecks(q.getColumn(2).getInt64()).text(),
                 QString::fromStdString(q.getColumn(3).getString()),
                 QString::fromStdString(q.getColumn(4).getString()));
    }
    // "account|date|description|in/out" of every money row in ID order.
    QStringList postings()
    {
        // Ordering by ID lists postings in the order they were written, so last() is the newest
        // one.
        SQLite::Statement q(m_db->sql(),
                            R"(SELECT "Счет", "Дата", "Описание", "Приход", "Расход" FROM money ORDER BY ID)");
        QStringList out;
        while (q.executeStep())
            out << QStringLiteral("%1|%2|%3|%4/%5")
                       .arg(QString::fromStdString(q.getColumn(0).getString()),
                            QString::fromStdString(q.getColumn(1).getString()),
                            QString::fromStdString(q.getColumn(2).getString()),
                            Money::fromKopecks(q.getColumn(3).getInt64()).text(),
                            Money::fromKopecks(q.getColumn(4).getInt64()).text());
        return out;
    }

    qint64 usd = 0;
    int m_files = 0;
};

// Debts of "Вам должны" in two currencies, one repaid, one without a term, one overdue, and a
// "Вы должны" debt that no view of the other kind shows.
class LoanViews : public Loans {
protected:
    void SetUp() override
    {
        Loans::SetUp();
        const auto owed = DebtKind::OwedToYou;
        // Measured from kToday, the return dates give: a 10 days left, b due today, c repaid, e no
        // term, f overdue by 3 days, g 1 day left. d is a YouOwe debt that no OwedToYou view
        // should show.
        debt(owed, kWallet, rub(10000), QDate(2024, 3, 1), kToday.addDays(10), QStringLiteral("a"));
        debt(owed, kDollars, rub(10), QDate(2024, 3, 2), kToday, QStringLiteral("b"));
        debt(owed, kWallet, rub(500), QDate(2024, 3, 3), kToday.addDays(-3), QStringLiteral("c"), true);
        debt(owed, kWallet, rub(300), QDate(2024, 3, 4), std::nullopt, QStringLiteral("e"));
        debt(owed, kWallet, rub(200), QDate(2024, 3, 5), kToday.addDays(-3), QStringLiteral("f"));
        debt(owed, kDollars, rub(5), QDate(2024, 3, 6), kToday.addDays(1), QStringLiteral("g"));
        debt(DebtKind::YouOwe, kWallet, rub(700), QDate(2024, 3, 1), std::nullopt, QStringLiteral("d"));
    }
    DebtRegister view(const QString& account, std::optional<qint64> currency, SortOrder order = SortOrder::Ascending)
    {
        // Always the OwedToYou book. An empty account means every account. A currency id converts
        // every sum into that currency, while nullopt keeps each debt's own currency.
        return loadDebtRegister(*m_db, {DebtKind::OwedToYou, account, currency, order}, kToday);
    }
};

TEST_F(LoanViews, EachViewsRowsAndTotal)
{
    const struct {
        const char* name;
        QString account;
        std::optional<qint64> currency;
        QStringList descriptions, sums, owed;
        QString total;
    } cases[] = {
        {"A: every account, own currency",
         QString(),
         std::nullopt,
         {"a", "b", "c", "e", "f", "g"},
         {"10000.00 руб.", "10.00 $", "500.00 руб.", "300.00 руб.", "200.00 руб.", "5.00 $"},
         {"10000.00 руб.", "10.00 $", "0.00 руб.", "300.00 руб.", "200.00 руб.", "5.00 $"},
         // repaid debts left out, currencies never added together
         "Сумма долгов: 15.00 $, 10500.00 руб."},
        {"B: every account in roubles",
         QString(),
         1,
         {"a", "b", "c", "e", "f", "g"},
         {"10000.00 руб.", "286.54 руб.", "500.00 руб.", "300.00 руб.", "200.00 руб.", "143.27 руб."},
         {"10000.00 руб.", "286.54 руб.", "0.00 руб.", "300.00 руб.", "200.00 руб.", "143.27 руб."},
         "Сумма долгов: 10929.81 руб."}, // 10500 + 15 × 28.6543
        {"C: one account, own currency",
         kWallet,
         std::nullopt,
         {"a", "c", "e", "f"},
         {"10000.00 руб.", "500.00 руб.", "300.00 руб.", "200.00 руб."},
         {"10000.00 руб.", "0.00 руб.", "300.00 руб.", "200.00 руб."},
         "Сумма долгов: 10500.00 руб."},
        // Full-precision rate: 10000 / 28.6543 = 348.99 (the two-decimal rate 28.65 would give 349.04).
        {"D: one account in dollars",
         kWallet,
         usd,
         {"a", "c", "e", "f"},
         {"348.99 $", "17.45 $", "10.47 $", "6.98 $"},
         {"348.99 $", "0.00 $", "10.47 $", "6.98 $"},
         "Сумма долгов: 366.44 $"},
    };
    // For each view the rows are checked in ascending order first, then the same view in
    // descending order.
    for (const auto& c : cases) {
        const DebtRegister r = view(c.account, c.currency);
        EXPECT_EQ(column(r, [](const DebtRow& x) { return x.description; }), c.descriptions) << c.name;
        EXPECT_EQ(column(r, [](const DebtRow& x) { return x.sumText(); }), c.sums) << c.name;
        EXPECT_EQ(column(r, [](const DebtRow& x) { return x.owedText(); }), c.owed) << c.name;
        // Only the unrepaid debts count toward the total: in case A that is 10000 + 300 + 200 =
        // 10500 руб. and 10 + 5 = 15 $.
        EXPECT_EQ(r.totalLine, c.total) << c.name;
        // Descending turns the rows round and keeps the total.
        const DebtRegister d = view(c.account, c.currency, SortOrder::Descending);
        QStringList reversed(c.descriptions.rbegin(), c.descriptions.rend());
        EXPECT_EQ(column(d, [](const DebtRow& x) { return x.description; }), reversed) << c.name;
        EXPECT_EQ(d.totalLine, c.total) << c.name;
    }
    // The dollar account holds no YouOwe debt, so the total reads zero followed by an empty
    // currency sign.
    EXPECT_EQ(loadDebtRegister(*m_db, {DebtKind::YouOwe, kDollars, std::nullopt}, kToday).totalLine,
              QStringLiteral("Сумма долгов: 0.00 "));
}

TEST_F(LoanViews, DaysLeftTermsAndDueState)
{
    const DebtRegister r = view(QString(), std::nullopt);
    EXPECT_EQ(column(r, [](const DebtRow& x) { return x.returnText(); }),
              QStringList({"25.03.2024", "15.03.2024", "12.03.2024", "Бессрочный", "12.03.2024", "16.03.2024"}));
    // The status is the days from kToday to the return date, "Погашен" when repaid, or "-" when
    // there is no term. Only b (0 days) and f (−3) are due, so an unrepaid debt is due from its
    // return day onward.
    EXPECT_EQ(column(r, [](const DebtRow& x) { return x.statusText(); }),
              QStringList({"10 д.", "0 д.", "Погашен", "-", "-3 д.", "1 д."}));
    EXPECT_EQ(column(r, [](const DebtRow& x) { return x.due() ? QStringLiteral("red") : QString(); }),
              QStringList({"", "red", "", "", "red", ""}));

    // Index 0 of the overview is the OwedToYou book and index 1 is YouOwe, whose only debt is d's
    // 700 руб.
    const DebtsOverview o = loadDebtsOverview(*m_db, kToday);
    EXPECT_EQ(o.totals[0], QStringLiteral("15.00 $, 10500.00 руб."));
    EXPECT_EQ(o.totals[1], QStringLiteral("700.00 руб."));
    EXPECT_TRUE(o.due[0]);
    EXPECT_FALSE(o.due[1]) << "a debt without a term is never due";
    // Long after: still not due.
    EXPECT_FALSE(loadDebtsOverview(*m_db, kToday.addYears(30)).due[1]);
}

TEST_F(Loans, CreatingWritesThePostingsAndTheDebt)
{
    const auto owed = DebtKind::OwedToYou, owe = DebtKind::YouOwe;
    const QDate lent(2024, 3, 1);
    // "spent" adds a second posting only for a YouOwe debt. "repaid" stores Долг 0 and the text
    // Погашен in Осталось. A debt without a term stores 2001-01-01 as its return date.
    const struct {
        const char* name;
        DebtKind kind;
        bool repaid, spent;
        std::optional<QDate> back;
        QStringList money;
        QString debt;
    } cases[] = {
        {"lent",
         owed,
         false,
         false,
         kToday,
         {"Кошелек|2024-03-01|Отдано в долг, X|0.00/500.00"},
         "500.00/0.00/500.00//2024-03-15"},
        {"borrowed",
         owe,
         false,
         false,
         kToday,
         {"Кошелек|2024-03-01|Взято в долг, X|500.00/0.00"},
         "500.00/0.00/500.00//2024-03-15"},
        {"borrowed, already spent",
         owe,
         false,
         true,
         kToday,
         {"Кошелек|2024-03-01|Взято в долг, X|500.00/0.00", "Кошелек|2024-03-01|Долг потрачен, X|0.00/500.00"},
         "500.00/0.00/500.00//2024-03-15"},
        {"lent: spent means nothing",
         owed,
         false,
         true,
         kToday,
         {"Кошелек|2024-03-01|Отдано в долг, X|0.00/500.00"},
         "500.00/0.00/500.00//2024-03-15"},
        {"repaid",
         owed,
         true,
         false,
         kToday,
         {"Кошелек|2024-03-01|Отдано в долг, X|0.00/500.00"},
         "500.00/0.00/0.00/Погашен/2024-03-15"},
        {"without a term",
         owe,
         false,
         false,
         std::nullopt,
         {"Кошелек|2024-03-01|Взято в долг, X|500.00/0.00"},
         "500.00/0.00/500.00//2001-01-01"},
    };
    for (const auto& c : cases) {
        // Each case starts on a new household, so the debt's posting is money row 1 and postings()
        // shows only this case's rows.
        fresh();
        const qint64 id = debt(c.kind, kWallet, rub(500), lent, c.back, QStringLiteral("X"), c.repaid, c.spent);
        EXPECT_EQ(postings(), c.money) << c.name;
        EXPECT_EQ(stored(id), c.debt) << c.name;
        SQLite::Statement q(m_db->sql(), R"(SELECT "Счет_ID" FROM loans WHERE ID = ?)");
        q.bind(1, static_cast<int64_t>(id));
        ASSERT_TRUE(q.executeStep());
        // The debt's Счет_ID holds the ID of the posting it wrote, which is 1 on a fresh
        // household.
        EXPECT_EQ(q.getColumn(0).getInt64(), 1) << c.name << ": the debt names its posting";
    }
}

TEST_F(Loans, TheEditorsChecksInTheirOrder)
{
    // The base debt has a return date before the loan date, a zero amount and no account. Each
    // case repairs the earlier faults to reach the next check, which shows the order: dates, then
    // the account (creating only), then the amount.
    Debt d;
    d.lent = kToday;
    d.returnDate = kToday.addDays(-1);
    d.amount = rub(0);
    const struct {
        const char* name;
        std::function<void(Debt&)> edit;
        bool changing;
        std::optional<DebtField> field;
        QString message;
    } cases[] = {
        {"dates, creating", [](Debt&) {}, false, DebtField::LentDate, "Ошибка в полях дата займа, дата возврата."},
        {"dates, changing", [](Debt&) {}, true, DebtField::LentDate, "Ошибка в полях 'Дата займа', 'Дата возврата'."},
        {"no term skips the dates", [](Debt& x) { x.returnDate.reset(); }, false, DebtField::Account, "Выберите счет."},
        {"equal dates pass", [](Debt& x) { x.returnDate = x.lent; }, false, DebtField::Account, "Выберите счет."},
        {"no account check on change", [](Debt& x) { x.returnDate = x.lent; }, true, DebtField::Amount,
         "Необходимо указать сумму"},
        {"zero, creating",
         [](Debt& x) {
             x.returnDate = x.lent;
             x.account = kWallet;
         },
         false, DebtField::Amount, "Необходимо указать сумма."},
        {"beyond the largest amount",
         [](Debt& x) {
             x.returnDate = x.lent;
             x.account = kWallet;
             // One kopeck above kMaxAmount fails with the shared limit message, while kMaxAmount
             // itself passes every check.
             x.amount = kMaxAmount + rub(0.01);
         },
         false, DebtField::Amount, maxAmountMessage()},
        {"the largest amount passes",
         [](Debt& x) {
             x.returnDate = x.lent;
             x.account = kWallet;
             x.amount = kMaxAmount;
         },
         false,
         std::nullopt,
         {}},
    };
    for (const auto& c : cases) {
        Debt e = d;
        c.edit(e);
        // The changing flag selects the change editor's messages and skips the account check.
        const auto problem = checkDebt(*m_db, e, c.changing);
        ASSERT_EQ(problem.has_value(), c.field.has_value()) << c.name;
        if (!problem)
            continue;
        EXPECT_EQ(problem->field, *c.field) << c.name;
        EXPECT_EQ(problem->message, c.message) << c.name;
        if (!c.changing) {
            // createDebt runs the same checks and throws. The check after the loop confirms that
            // no posting was written by any case.
            EXPECT_THROW(createDebt(*m_db, e), StoreError) << c.name;
        }
    }
    EXPECT_TRUE(postings().isEmpty());
}

TEST_F(Loans, ChangingFollowsTheRepaymentsAndRenamesTheirPostings)
{
    const qint64 id = debt(DebtKind::OwedToYou, kWallet, rub(500), QDate(2024, 3, 1), kToday);
    createRepayment(*m_db, id, QDate(2024, 3, 10), rub(200));
    Debt d = *loadDebtForEdit(*m_db, id);
    d.amount = rub(600);
    d.description = QStringLiteral("Новое");
    d.lent = QDate(2024, 3, 2);
    // The change recomputes Долг as the new Сумма minus Возвращено (600 − 200 = 400). It also
    // rewrites the repayment's posting with the new loan date and description.
    changeDebt(*m_db, id, d);
    EXPECT_EQ(stored(id), QStringLiteral("600.00/200.00/400.00//2024-03-15"));
    EXPECT_EQ(postings(), QStringList({"Кошелек|2024-03-02|Отдано в долг, Новое|0.00/600.00",
                                       "Кошелек|2024-03-10|Возврат долга от 02.03.2024, Новое|200.00/0.00"}));

    // Marked repaid: Долг 0, and a later repayment does not bring it back.
    d.repaid = true;
    // Clearing the term stores 2001-01-01, which loadDebtForEdit later reads back as no return
    // date.
    d.returnDate.reset();
    changeDebt(*m_db, id, d);
    EXPECT_EQ(stored(id), QStringLiteral("600.00/200.00/0.00/Погашен/2001-01-01"));
    // While the debt is marked repaid, a repayment still raises Возвращено (200 + 50 = 250), but
    // Долг stays 0.
    createRepayment(*m_db, id, QDate(2024, 3, 11), rub(50));
    EXPECT_EQ(stored(id), QStringLiteral("600.00/250.00/0.00/Погашен/2001-01-01"));
    // Unticked: Сумма less Возвращено again.
    d.repaid = false;
    changeDebt(*m_db, id, d);
    // Unticking repaid gives 600 − 250 = 350 and clears Осталось.
    EXPECT_EQ(stored(id), QStringLiteral("600.00/250.00/350.00//2001-01-01"));
    const auto edited = loadDebtForEdit(*m_db, id);
    ASSERT_TRUE(edited);
    EXPECT_FALSE(edited->returnDate);
    EXPECT_EQ(edited->amount, rub(600));
}

TEST_F(Loans, RepaymentsKeepTheDebtsTotals)
{
    for (const DebtKind kind : {DebtKind::OwedToYou, DebtKind::YouOwe}) {
        fresh();
        const bool owed = kind == DebtKind::OwedToYou;
        const qint64 id = debt(kind, kWallet, rub(1000), QDate(2024, 3, 1), kToday);
        // Repayments are entered out of date order, so the sorted list shows that loadRepayments
        // orders them by date.
        const qint64 first = createRepayment(*m_db, id, QDate(2024, 3, 12), rub(300));
        createRepayment(*m_db, id, QDate(2024, 3, 10), rub(200));
        EXPECT_EQ(stored(id), QStringLiteral("1000.00/500.00/500.00//2024-03-15"));
        RepaymentList list = loadRepayments(*m_db, id);
        ASSERT_EQ(list.rows.size(), 2u);
        EXPECT_EQ(list.rows[0].date, QDate(2024, 3, 10)) << "by date";
        EXPECT_EQ(list.amountText(0), QStringLiteral("200.00 руб."));
        // Both figures end with an empty currency sign.
        EXPECT_EQ(list.totalLine(), QStringLiteral("Сумма возвратов: 500.00 ,Долг: 500.00 "));
        // The repayment posting's direction follows the debt: money coming back on an OwedToYou
        // debt is income to the wallet, and paying back a YouOwe debt is an expense.
        EXPECT_EQ(postings().last(),
                  owed ? QStringLiteral("Кошелек|2024-03-10|Возврат долга от 01.03.2024, Соседу|200.00/0.00")
                       : QStringLiteral("Кошелек|2024-03-10|Возврат долга от 01.03.2024, Соседу|0.00/200.00"));

        // Over-repaid: a negative Долг, not marked repaid.
        changeRepayment(*m_db, first, QDate(2024, 3, 12), rub(1100));
        // 1100 + 200 = 1300 repaid against 1000 leaves Долг at −300.
        EXPECT_EQ(stored(id), QStringLiteral("1000.00/1300.00/-300.00//2024-03-15"));
        // A change to 0 is allowed; a new one of 0 is not.
        changeRepayment(*m_db, first, QDate(2024, 3, 12), rub(0));
        // 0 + 200 = 200 repaid leaves 800 owed.
        EXPECT_EQ(stored(id), QStringLiteral("1000.00/200.00/800.00//2024-03-15"));
        EXPECT_THROW(createRepayment(*m_db, id, kToday, rub(0)), StoreError);
        // A new repayment above kMaxAmount is refused like a new one of zero.
        EXPECT_THROW(createRepayment(*m_db, id, kToday, kMaxAmount + rub(1)), StoreError);

        for (const Repayment& r : loadRepayments(*m_db, id).rows)
            deleteRepayment(*m_db, r.id);
        EXPECT_EQ(stored(id), QStringLiteral("1000.00/0.00/1000.00//2024-03-15"));
        EXPECT_EQ(postings().size(), 1) << "only the debt's posting is left";
        EXPECT_TRUE(loadRepayments(*m_db, id).rows.empty());
    }
}

TEST_F(Loans, RepaymentsPastTheDebtAreNamedAndLeaveNoDaysToCount)
{
    // A 10000 debt overdue by 3 days. Repayments of 3000 + 2500 = 5500 leave 4500 owed.
    const qint64 id = debt(DebtKind::OwedToYou, kWallet, rub(10000), QDate(2024, 3, 1), kToday.addDays(-3));
    const qint64 first = createRepayment(*m_db, id, QDate(2024, 3, 5), rub(3000));
    createRepayment(*m_db, id, QDate(2024, 3, 6), rub(2500));
    const RepaymentList list = loadRepayments(*m_db, id);
    const struct {
        const char* name;
        Money amount;
        std::optional<qint64> replacing;
        std::optional<Money> excess;
    } cases[] = {
        {"a new one past the debt", rub(9999), std::nullopt, rub(5499)},
        {"a new one paying exactly the rest", rub(4500), std::nullopt, std::nullopt},
        {"a change raising the sum past the debt", rub(7501), first, rub(1)},
        {"a change within the debt", rub(7500), first, std::nullopt},
    };
    // The excess is the amount past what is still owed. With a replacing id, that repayment's old
    // amount is left out first: 9999 − 4500 = 5499, and replacing the 3000 gives 2500 + 7501 −
    // 10000 = 1.
    for (const auto& c : cases)
        EXPECT_EQ(list.excessAfter(c.amount, c.replacing), c.excess) << c.name;

    // Reads the only row of the wallet's OwedToYou view and adds " red" when it is due.
    const auto status = [&]() -> QString {
        const DebtRow row = loadDebtRegister(*m_db, {DebtKind::OwedToYou, kWallet, std::nullopt}, kToday).rows.at(0);
        return row.statusText() + (row.due() ? QStringLiteral(" red") : QString());
    };
    EXPECT_EQ(status(), QStringLiteral("-3 д. red"));
    // 4500 pays exactly what is left, after which the row shows "-" and is no longer due.
    const qint64 last = createRepayment(*m_db, id, QDate(2024, 3, 7), rub(4500));
    EXPECT_EQ(status(), QStringLiteral("-")) << "repaid in full";
    changeRepayment(*m_db, last, QDate(2024, 3, 7), rub(9999));
    // 3000 + 2500 + 9999 = 15499 repaid, so Долг is −5499.
    EXPECT_EQ(stored(id), QStringLiteral("10000.00/15499.00/-5499.00//2024-03-12"));
    EXPECT_EQ(status(), QStringLiteral("-")) << "repaid past the debt";
    // Lowering an over-repaid sum is no new excess.
    EXPECT_EQ(loadRepayments(*m_db, id).excessAfter(rub(9000), last), std::nullopt);
}

TEST_F(Loans, ReadingRepaymentsWritesNothing)
{
    const qint64 id =
        debt(DebtKind::OwedToYou, kWallet, rub(1000), QDate(2024, 3, 1), kToday, QStringLiteral("X"), true);
    // addRepayment writes the repayment row without updating the debt's totals.
    addRepayment(id, kToday, rub(100)); // a repayment the totals do not know of yet
    const auto before = snapshot();
    const RepaymentList list = loadRepayments(*m_db, id);
    // The list computes its own figures from the repayment rows: 1000 − 100 = 900, while the
    // stored row still says Погашен with nothing returned.
    EXPECT_EQ(list.totalLine(), QStringLiteral("Сумма возвратов: 100.00 ,Долг: 900.00 "));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(stored(id), QStringLiteral("1000.00/0.00/0.00/Погашен/2024-03-15"));
}

TEST_F(Loans, DeletingRemovesTheDebtWithItsRows)
{
    addAccount(QStringLiteral("Сейф"), rub(0));
    // A second debt on another account, with its own repayment, is part of the snapshot and must
    // survive the deletion below.
    const qint64 other = debt(DebtKind::OwedToYou, QStringLiteral("Сейф"), rub(5), kToday, kToday);
    createRepayment(*m_db, other, kToday, rub(1));
    const auto before = snapshot();

    const qint64 id = debt(DebtKind::OwedToYou, kWallet, rub(1000), QDate(2024, 3, 1), kToday);
    createRepayment(*m_db, id, kToday, rub(300));
    createRepayment(*m_db, id, kToday, rub(200));
    // The debt's posting plus one posting per repayment makes three new money rows.
    EXPECT_EQ(tableRows("money").size(), before.at("money").size() + 3);
    EXPECT_TRUE(deleteDebt(*m_db, id));
    EXPECT_EQ(snapshot(), before) << "six rows gone, the other debt untouched";
    // A second delete of the same id reports false.
    EXPECT_FALSE(deleteDebt(*m_db, id));

    const qint64 spent = debt(DebtKind::YouOwe, kWallet, rub(70), kToday, kToday, QStringLiteral("Y"), false, true);
    EXPECT_TRUE(deleteDebt(*m_db, spent));
    // After the spent YouOwe debt is deleted, the newest money row is still its "Долг потрачен"
    // posting.
    EXPECT_EQ(postings().last(), QStringLiteral("Кошелек|2024-03-15|Долг потрачен, Y|0.00/70.00"));
}

TEST_F(Loans, AFailureInsideAnActionLeavesEveryTableAsItWas)
{
    const qint64 id = debt(DebtKind::YouOwe, kWallet, rub(1000), QDate(2024, 3, 1), kToday);
    const qint64 rep = createRepayment(*m_db, id, kToday, rub(300));
    Debt changed = *loadDebtForEdit(*m_db, id);
    changed.amount = rub(2000);
    changed.description = QStringLiteral("Другое");
    // The spent flag makes creation write two postings, which gives the first two triggers a step
    // to fail on.
    const auto create = [&] {
        debt(DebtKind::YouOwe, kWallet, rub(5), kToday, kToday, QStringLiteral("Z"), false, true);
    };
    const struct {
        const char* name;
        const char* trigger;
        std::function<void()> action;
    } cases[] = {
        {"create: the spent posting", "BEFORE INSERT ON money WHEN NEW.\"Описание\" LIKE 'Долг%'", create},
        {"create: the debt row", "BEFORE INSERT ON loans", create},
        {"change: the debt row", "BEFORE UPDATE ON loans", [&] { changeDebt(*m_db, id, changed); }},
        {"change: the repayment postings", "BEFORE UPDATE ON money WHEN NEW.\"Описание\" LIKE 'Возврат%'",
         [&] { changeDebt(*m_db, id, changed); }},
        {"delete: the repayments", "BEFORE DELETE ON loans_T", [&] { deleteDebt(*m_db, id); }},
        {"delete: the debt's posting", "BEFORE DELETE ON money WHEN OLD.\"Описание\" LIKE 'Взято%'",
         [&] { deleteDebt(*m_db, id); }},
        {"delete: the debt row", "BEFORE DELETE ON loans", [&] { deleteDebt(*m_db, id); }},
        {"repay: the totals", "BEFORE UPDATE ON loans", [&] { createRepayment(*m_db, id, kToday, rub(5)); }},
        {"repay: the repayment", "BEFORE INSERT ON loans_T", [&] { createRepayment(*m_db, id, kToday, rub(5)); }},
        {"change repayment: the totals", "BEFORE UPDATE ON loans",
         [&] { changeRepayment(*m_db, rep, kToday, rub(9)); }},
        {"delete repayment: the totals", "BEFORE UPDATE ON loans", [&] { deleteRepayment(*m_db, rep); }},
    };
    // Each case must leave every table identical to this snapshot.
    const auto before = snapshot();
    for (const auto& c : cases) {
        // A temporary trigger aborts at the chosen write step. It is always named "injected" so
        // the same DROP removes it after each case.
        m_db->sql().exec(std::string("CREATE TEMP TRIGGER injected ") + c.trigger +
                         " BEGIN SELECT RAISE(ABORT, 'injected'); END;");
        EXPECT_THROW(c.action(), SQLite::Exception) << c.name;
        // Autocommit being on means the failed action rolled back and left no transaction open.
        EXPECT_TRUE(sqlite3_get_autocommit(m_db->sql().getHandle())) << c.name << ": transaction left open";
        EXPECT_EQ(snapshot(), before) << c.name;
        m_db->sql().exec("DROP TRIGGER injected");
    }
    // Without the trigger the same actions go through.
    changeDebt(*m_db, id, changed);
    // With no trigger, the change from the first cases succeeds: 2000 − 300 = 1700.
    EXPECT_EQ(stored(id), QStringLiteral("2000.00/300.00/1700.00//2024-03-15"));
    EXPECT_TRUE(deleteDebt(*m_db, id));
}
