/*
 * Checks plans, the income and expense rows in table plan that are due on a date. The tests read
 * plans into a register with day counts and per-currency totals, step dates by periodicity, post
 * plans into the money table, and create, check, change and delete them. The fixture builds a
 * rouble wallet and a dollar account whose rate has four decimals. It writes plan rows directly
 * with SQL, so a test sets the raw Param, the dates and even an account that does not exist. A
 * posting is judged by its reported outcome, the money row it writes, the date the plan is left
 * with, its undo as one step, and its rollback when a write fails.
 */
#include "file/error.h"
#include "file/undo.h"
#include "generator.h"
#include "store/amounts.h"
#include "store/limits.h"
#include "store/plans.h"
#include "store/undo_check.h"
#include "support/store_fixture.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <functional>
#include <set>
#include <sqlite3.h>

using namespace vx::store;
using vx::test::rub;
using vx::test::StoreFixture;

namespace {
// A fixed today makes day counts and posting dates independent of the clock.
const QDate kToday(2026, 12, 13);
const QString kRub = QStringLiteral("Кошелек"); // руб.
const QString kUsd = QStringLiteral("Доллары"); // $
} // namespace

// Two accounts in two currencies; the dollar's rate has more than two decimals.
class Plans : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold();
        usd = addCurrency(QStringLiteral("Доллар"), QStringLiteral("$"), 28.6543);
        addAccount(kRub, rub(1000));
        addAccount(kUsd, rub(50), usd);
    }

    // Inserts a plan row straight into the table with no store checks. The date is kToday shifted
    // by days, amounts are bound as kopecks, and the new row's ID is returned. The last character
    // of Param carries the periodicity, as the posting cases below show: 1 is once only, 2 daily,
    // 3 weekly, 4 monthly.
    qint64 plan(const QString& account, int days, const QString& what, Money in, Money out, const char* param)
    {
        SQLite::Statement q(m_db->sql(), R"(INSERT INTO plan ("Дата по плану", "Счет", "Описание", "Приход", "Расход", "Param")
                                            VALUES (?, ?, ?, ?, ?, ?))");
        q.bind(1, isoDate(kToday.addDays(days)).toStdString());
        q.bind(2, account.toStdString());
        q.bind(3, what.toStdString());
        q.bind(4, static_cast<int64_t>(in.kopecks()));
        q.bind(5, static_cast<int64_t>(out.kopecks()));
        q.bind(6, param);
        q.exec();
        return m_db->sql().getLastInsertRowid();
    }
    // Returns "gone" when the row no longer exists, so a deletion and a move are both checked
    // through one string.
    QString planDate(qint64 id)
    {
        SQLite::Statement q(m_db->sql(), R"(SELECT "Дата по плану" FROM plan WHERE ID = ?)");
        q.bind(1, static_cast<int64_t>(id));
        return q.executeStep() ? QString::fromStdString(q.getColumn(0).getString()) : QStringLiteral("gone");
    }

    qint64 usd = 0;
};

TEST_F(Plans, ViewsTotalsAndDaysLeft)
{
    // The dates are -3, 0, +1 and +2 days. The last row belongs to an account that does not exist.
    const qint64 salary = plan(kRub, 0, QStringLiteral("Зарплата"), rub(100), Money(), "04");
    const qint64 bonus = plan(kUsd, 1, QStringLiteral("Премия"), rub(10), Money(), "01");
    const qint64 rent = plan(kRub, -3, QStringLiteral("Квартплата"), Money(), rub(50), "04");
    plan(QStringLiteral("Закрытый счет"), 2, QStringLiteral("Связь"), Money(), rub(5), "01");

    // A: every account in its own currency; the entry of the missing account is left out.
    PlanRegister a = loadPlanRegister(*m_db, {}, kToday);
    // Three rows come back in date order, rent (-3), salary (0), bonus (+1); the closed account's
    // row is left out.
    ASSERT_EQ(a.rows.size(), 3u);
    EXPECT_EQ(a.rows[0].id, rent);
    EXPECT_EQ(a.rows[1].id, salary);
    EXPECT_EQ(a.rows[2].id, bonus);
    EXPECT_EQ(a.totalsLine, QStringLiteral("Сумма прихода: 10.00 $, 100.00 руб.      Сумма расхода: 50.00 руб."));
    // A row is due when days left ≤ 0, so -3 and 0 are due and 1 is not.
    struct Days { int days; bool due; const char* text; } const days[] = {{-3, true, "-3 д."}, {0, true, "0 д."}, {1, false, "1 д."}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.rows[size_t(i)].daysLeft, days[i].days);
        EXPECT_EQ(a.rows[size_t(i)].due(), days[i].due);
        EXPECT_EQ(a.rows[size_t(i)].daysText(), QString::fromUtf8(days[i].text));
    }
    // The side of a row with no amount shows empty text, not 0.00.
    EXPECT_EQ(a.rows[0].incomeText(), QString());
    EXPECT_EQ(a.rows[0].expenseText(), QStringLiteral("50.00 руб."));
    EXPECT_EQ(a.rows[2].incomeText(), QStringLiteral("10.00 $"));
    EXPECT_EQ(a.rows[2].expenseText(), QString());
    // latestIndex points at the row with the latest date: the last row ascending, the first
    // descending.
    EXPECT_EQ(*a.latestIndex(), 2u);

    // B: every account in roubles, the dollar's rate at full precision.
    PlanRegister b = loadPlanRegister(*m_db, {QString(), 1}, kToday);
    ASSERT_EQ(b.rows.size(), 3u);
    EXPECT_EQ(b.rows[2].incomeText(), QStringLiteral("286.54 руб."));
    EXPECT_EQ(b.totalsLine, QStringLiteral("Сумма прихода: 386.54 руб.      Сумма расхода: 50.00 руб."));

    // C: one account in its own currency.
    PlanRegister c = loadPlanRegister(*m_db, {kUsd, std::nullopt}, kToday);
    ASSERT_EQ(c.rows.size(), 1u);
    // A single account's totals show both sides, even when expense is 0.00.
    EXPECT_EQ(c.totalsLine, QStringLiteral("Сумма прихода: 10.00 $      Сумма расхода: 0.00 $"));

    // D: one account in another currency, at full precision too (not 28.65 × 10).
    PlanRegister d = loadPlanRegister(*m_db, {kUsd, 1}, kToday);
    // With the rate cut to two decimals, 10 × 28.65 would give 286.50; 286.54 shows that the full
    // rate is used.
    ASSERT_EQ(d.rows.size(), 1u);
    EXPECT_EQ(d.rows[0].incomeText(), QStringLiteral("286.54 руб."));
    EXPECT_EQ(d.totalsLine, QStringLiteral("Сумма прихода: 286.54 руб.      Сумма расхода: 0.00 руб."));

    // Descending: the latest entry comes first.
    PlanRegister desc = loadPlanRegister(*m_db, {QString(), std::nullopt, SortOrder::Descending}, kToday);
    // In descending order bonus (+1) comes first and rent (-3) lands at index 2.
    EXPECT_EQ(desc.rows.front().id, bonus);
    EXPECT_EQ(*desc.latestIndex(), 0u);
    EXPECT_EQ(*desc.indexOf(rent), 2u);
}

TEST_F(Plans, NextDateOfEachPeriodicity)
{
    // Monthly steps clamp to the end of a shorter month: 31 January goes to 29 February in a leap
    // year and to 28 February otherwise. 30 April goes to 30 May, because each step starts from
    // the date given.
    const struct {
        QDate from;
        Periodicity p;
        QDate next;
    } cases[] = {
        {QDate(2026, 12, 13), Periodicity::Daily, QDate(2026, 12, 14)},
        {QDate(2026, 12, 31), Periodicity::Daily, QDate(2027, 1, 1)},
        {QDate(2026, 12, 10), Periodicity::Weekly, QDate(2026, 12, 17)},
        {QDate(2026, 12, 15), Periodicity::Monthly, QDate(2027, 1, 15)},
        {QDate(2026, 3, 10), Periodicity::Monthly, QDate(2026, 4, 10)},
        {QDate(2024, 1, 31), Periodicity::Monthly, QDate(2024, 2, 29)}, // leap year
        {QDate(2025, 1, 31), Periodicity::Monthly, QDate(2025, 2, 28)},
        {QDate(2026, 3, 31), Periodicity::Monthly, QDate(2026, 4, 30)},
        {QDate(2026, 4, 30), Periodicity::Monthly, QDate(2026, 5, 30)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextPlanDate(c.from, c.p), c.next) << c.from.toString(Qt::ISODate).toStdString();
    // A once-only plan has no next date and gives an invalid QDate.
    EXPECT_FALSE(nextPlanDate(kToday, Periodicity::Once).isValid());
}

TEST_F(Plans, PostingOnTimeWritesTheEntryAndMovesThePlan)
{
    // Each case is due today or earlier. The move counts from the planned date, not from today:
    // the weekly plan at -3 moves to -3 + 7 = +4 days.
    const struct {
        int days;
        const char* param;
        PostingOutcome outcome;
        int movedBy; // days after the planned date
    } cases[] = {
        {0, "01", PostingOutcome::Deleted, 0},
        {0, "02", PostingOutcome::Moved, 1},
        {-3, "03", PostingOutcome::Moved, 7},
        {-2, "14", PostingOutcome::Moved, 31}, // 11 December → 11 January
    };
    for (const auto& c : cases) {
        const qint64 id = plan(kRub, c.days, QStringLiteral("Квартплата"), Money(), rub(300), c.param);
        const auto info = postingInfo(*m_db, id, kToday);
        ASSERT_TRUE(info);
        // Days left are ≤ 0 in every case, so the posting is not early.
        EXPECT_FALSE(info->early());
        const PostingResult r = postPlan(*m_db, id, kToday);
        EXPECT_EQ(r.outcome, c.outcome) << c.param;
        const QDate planned = kToday.addDays(c.days);
        // The money row is ID|account|date|kind|income|expense|comment. It carries the planned
        // date, not today, and 300 roubles is stored as 30000 kopecks.
        EXPECT_EQ(tableRows("money").constLast(),
                  QStringLiteral("%1|Кошелек|%2|Квартплата|0|30000|").arg(r.moneyId).arg(isoDate(planned)));
        EXPECT_EQ(planDate(id), c.outcome == PostingOutcome::Deleted ? QStringLiteral("gone")
                                                                      : isoDate(planned.addDays(c.movedBy)));
    }
}

TEST_F(Plans, PostingEarly)
{
    // All three plans fall 5 days ahead in the dollar account, so each posting is early.
    const qint64 weekly = plan(kUsd, 5, QStringLiteral("Зарплата"), rub(70), Money(), "03");
    const qint64 kept = plan(kUsd, 5, QStringLiteral("Подарок"), rub(20), Money(), "01");
    const qint64 dropped = plan(kUsd, 5, QStringLiteral("Подарок"), rub(30), Money(), "01");
    const auto info = postingInfo(*m_db, kept, kToday);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->early());
    // Param "01" marks the plan once only, so posting it early raises the question of deleting it.
    EXPECT_TRUE(info->onceOnly);
    EXPECT_EQ(info->daysLeft, 5);

    // A periodic entry keeps its date; the money row carries the planned date.
    EXPECT_EQ(postPlan(*m_db, weekly, kToday).outcome, PostingOutcome::Kept);
    EXPECT_EQ(planDate(weekly), isoDate(kToday.addDays(5)));
    // section(…, 1) drops the new ID. The 70 $ is stored in the account's own currency as 7000,
    // with no conversion.
    EXPECT_EQ(tableRows("money").constLast().section(QLatin1Char('|'), 1),
              QStringLiteral("Доллары|%1|Зарплата|7000|0|").arg(isoDate(kToday.addDays(5))));
    // A once-only entry is kept unless the user agreed to delete it.
    EXPECT_EQ(postPlan(*m_db, kept, kToday, false).outcome, PostingOutcome::Kept);
    EXPECT_EQ(planDate(kept), isoDate(kToday.addDays(5)));
    EXPECT_EQ(postPlan(*m_db, dropped, kToday, true).outcome, PostingOutcome::Deleted);
    EXPECT_EQ(planDate(dropped), QStringLiteral("gone"));
    // Each of the three postings wrote a money row, including the two whose plan was kept.
    EXPECT_EQ(tableRows("money").size(), 3);
}

TEST_F(Plans, PeriodicEntryPostedEarlyMovesOnWhenAsked)
{
    const QDate planned = kToday.addDays(5);
    // A monthly plan ("04") falls 5 days ahead.
    const qint64 monthly = plan(kRub, 5, QStringLiteral("Связь"), Money(), rub(650), "04");
    const auto info = postingInfo(*m_db, monthly, kToday);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->onceOnly);
    EXPECT_EQ(info->nextDate, planned.addMonths(1)); // the date the question offers
    PostingResult r;
    {
        // The recording gathers postPlan's writes into one undo step under the given label.
        // ASSERT_TRUE stops the test if the step is not kept.
        UndoHistory::Recording recording(*m_db);
        r = postPlan(*m_db, monthly, kToday, true);
        ASSERT_TRUE(recording.keep(QStringLiteral("занесение плановой записи")));
    }
    EXPECT_EQ(r.outcome, PostingOutcome::Moved);
    EXPECT_EQ(planDate(monthly), isoDate(planned.addMonths(1)));
    EXPECT_EQ(tableRows("money").constLast(),
              QStringLiteral("%1|Кошелек|%2|Связь|0|65000|").arg(r.moneyId).arg(isoDate(planned)));
    // The move and the row go back together.
    m_db->undoHistory().undo(*m_db, undoRules());
    EXPECT_EQ(planDate(monthly), isoDate(planned));
    EXPECT_TRUE(tableRows("money").isEmpty());
}

// The summary is built from the PostingResult fields alone, with no database read.
TEST_F(Plans, PostingSummarySaysWhatWasWrittenAndWhatBecameOfThePlan)
{
    PostingResult r;
    r.account = QStringLiteral("Кошелек");
    r.kind = QStringLiteral("Связь");
    r.date = QDate(2026, 12, 15);
    r.expense = rub(650);
    r.sign = QStringLiteral("руб.");
    // The date prints as dd.MM.yyyy and the amount with the sign after it.
    const QString written = QStringLiteral("Занесено на счет \"Кошелек\": 15.12.2026, Связь, расход 650.00 руб.; ");
    const struct {
        PostingOutcome outcome;
        QString tail;
    } cases[] = {
        {PostingOutcome::Moved, QStringLiteral("следующая дата по плану: 15.01.2027.")},
        {PostingOutcome::Deleted, QStringLiteral("запись удалена из плана.")},
        {PostingOutcome::Kept, QStringLiteral("запись осталась в плане на 15.12.2026.")},
    };
    // Moved reports nextDate, while Kept reports the posted date, the same 15.12.2026 as the
    // written part.
    r.nextDate = QDate(2027, 1, 15);
    for (const auto& c : cases) {
        r.outcome = c.outcome;
        EXPECT_EQ(postingSummary(r), written + c.tail);
    }
    // Income with a zero expense switches the text to the income wording.
    r.income = rub(20);
    r.expense = Money();
    EXPECT_TRUE(postingSummary(r).contains(QStringLiteral(", приход 20.00 руб.")));
}

TEST_F(Plans, FailedPostingLeavesBothTablesAsTheyWere)
{
    // Both plans are due today. Posting the monthly one updates its plan row, and posting the
    // once-only one deletes it.
    const qint64 monthly = plan(kRub, 0, QStringLiteral("Квартплата"), Money(), rub(300), "04");
    const qint64 once = plan(kRub, 0, QStringLiteral("Подарок"), Money(), rub(30), "01");
    const struct {
        qint64 id;
        const char* trigger;
    } cases[] = {{monthly, "BEFORE UPDATE ON plan"}, {once, "BEFORE DELETE ON plan"}};
    // A temporary trigger aborts the plan write. Whatever order postPlan writes in, the money row
    // must be rolled back with it.
    const auto before = snapshot();
    for (const auto& c : cases) {
        m_db->sql().exec(std::string("CREATE TEMP TRIGGER injected ") + c.trigger +
                         " BEGIN SELECT RAISE(ABORT, 'injected'); END;");
        EXPECT_THROW(postPlan(*m_db, c.id, kToday), SQLite::Exception) << c.trigger;
        // A nonzero autocommit means the failed posting left no transaction open.
        EXPECT_TRUE(sqlite3_get_autocommit(m_db->sql().getHandle())) << c.trigger;
        EXPECT_EQ(snapshot(), before) << c.trigger;
        // The trigger is dropped so the next case can create one under the same name.
        m_db->sql().exec("DROP TRIGGER injected");
    }
}

TEST_F(Plans, PostingForAMissingAccountIsRefused)
{
    // The plan row names an account that does not exist, so posting must refuse before writing
    // anything.
    const qint64 id = plan(QStringLiteral("Закрытый счет"), 0, QStringLiteral("Связь"), Money(), rub(5), "04");
    const auto before = snapshot();
    try {
        postPlan(*m_db, id, kToday);
        FAIL() << "posted";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Счет \"Закрытый счет\" не найден."));
    }
    EXPECT_EQ(snapshot(), before);
    // A plan ID that does not exist is refused as well.
    EXPECT_THROW(postPlan(*m_db, id + 100, kToday), StoreError);
}

TEST_F(Plans, CreateChangeAndDelete)
{
    PlanEntry e;
    e.type = PlanType::Expense;
    e.date = QDate(2027, 1, 5);
    e.account = kRub;
    e.kind = QStringLiteral("Квартплата");
    e.amount = rub(300);
    e.periodicity = Periodicity::Monthly;
    const qint64 id = createPlan(*m_db, e);
    // The stored row is ID|date|account|kind|income|expense|Param: the expense is in the expense
    // column and monthly is stored as "04".
    EXPECT_EQ(tableRows("plan"), QStringList{QStringLiteral("%1|2027-01-05|Кошелек|Квартплата|0|30000|04").arg(id)});

    // The first character of Param survives a change; an expense turned income moves its amount.
    m_db->sql().exec("UPDATE plan SET Param = '14'");
    auto loaded = loadPlanForEdit(*m_db, id);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->automatic);
    EXPECT_EQ(loaded->type, PlanType::Expense);
    EXPECT_EQ(loaded->amount, rub(300));
    loaded->type = PlanType::Income;
    loaded->periodicity = Periodicity::Weekly;
    // Param becomes "13": the kept first character 1 and weekly 3. The 30000 moves to the income
    // column.
    changePlan(*m_db, id, *loaded);
    EXPECT_EQ(tableRows("plan"), QStringList{QStringLiteral("%1|2027-01-05|Кошелек|Квартплата|30000|0|13").arg(id)});

    deletePlan(*m_db, id);
    EXPECT_TRUE(tableRows("plan").isEmpty());
    // A deleted plan can no longer be loaded or changed.
    EXPECT_FALSE(loadPlanForEdit(*m_db, id));
    EXPECT_THROW(changePlan(*m_db, id, e), StoreError);
}

TEST_F(Plans, ChecksInOrder)
{
    // A good entry passes checkPlan with no problem. Each case spoils one copy of it.
    PlanEntry good;
    good.date = kToday;
    good.account = kRub;
    good.amount = rub(1);
    const struct {
        const char* name;
        std::function<void(PlanEntry&)> spoil;
        PlanField field;
        QString message;
    } cases[] = {
        {"no account", [](PlanEntry& e) { e.account.clear(); e.amount = Money(); }, PlanField::Account,
         QStringLiteral("Выберите счет.")},
        {"unknown account", [](PlanEntry& e) { e.account = QStringLiteral("Нет такого"); }, PlanField::Account,
         QStringLiteral("Счет \"Нет такого\" не найден.")},
        {"zero", [](PlanEntry& e) { e.amount = Money(); }, PlanField::Amount,
         QStringLiteral("Сумма не может быть нулевой.")},
        {"too large", [](PlanEntry& e) { e.amount = kMaxAmount + rub(0.01); }, PlanField::Amount, maxAmountMessage()},
        {"reserved kind", [](PlanEntry& e) { e.kind = QStringLiteral("Возврат долга от Пети"); }, PlanField::Kind,
         reservedKindMessage(QStringLiteral("Возврат долга"))},
    };
    EXPECT_FALSE(checkPlan(*m_db, good));
    for (const auto& c : cases) {
        PlanEntry e = good;
        c.spoil(e);
        const auto problem = checkPlan(*m_db, e);
        ASSERT_TRUE(problem) << c.name;
        EXPECT_EQ(problem->field, c.field) << c.name;
        EXPECT_EQ(problem->message, c.message) << c.name;
        // createPlan runs the same checks and throws, so no spoiled entry is stored.
        EXPECT_THROW(createPlan(*m_db, e), StoreError) << c.name;
    }
    EXPECT_TRUE(tableRows("plan").isEmpty());
}

TEST_F(Plans, BalanceLineAndSign)
{
    // 50.00 − 20.50 = 29.50 $. An unknown account gives an empty line.
    addMoney(kUsd, kToday, QStringLiteral("Продукты"), Money(), rub(20.5));
    EXPECT_EQ(balanceLine(*m_db, kUsd), QStringLiteral("Остаток на счете: 29.50 $"));
    EXPECT_EQ(balanceLine(*m_db, kRub), QStringLiteral("Остаток на счете: 1000.00 руб."));
    EXPECT_EQ(balanceLine(*m_db, QStringLiteral("Нет такого")), QString());
    EXPECT_EQ(accountSign(*m_db, kUsd), QStringLiteral("$"));
}

// The demonstration and generated households hold plans of every kind to post.
TEST_F(Plans, GeneratedHouseholdsHoldEveryKindOfPlan)
{
    vx::tools::GeneratorOptions o;
    o.accounts = 5;
    o.lastDate = kToday;
    vx::tools::generateHousehold(pathOf(QStringLiteral("demo.vxl")), o);
    auto demo = Database::open(pathOf(QStringLiteral("demo.vxl")));
    const PlanRegister r = loadPlanRegister(*demo, {}, kToday);
    std::set<QChar> periodicities;
    std::set<QString> signs;
    bool overdue = false, dueToday = false, ahead = false, income = false, expense = false;
    for (const PlanRow& row : r.rows) {
        // The last character of Param is the periodicity, so four distinct characters mean every
        // kind of plan is present.
        periodicities.insert(row.param.back());
        signs.insert(row.sign);
        overdue |= row.daysLeft < 0;
        dueToday |= row.daysLeft == 0;
        ahead |= row.daysLeft > 0;
        income |= !row.income.isZero();
        expense |= !row.expense.isZero();
    }
    EXPECT_EQ(periodicities.size(), 4u);
    EXPECT_GE(signs.size(), 2u);
    EXPECT_TRUE(overdue && dueToday && ahead && income && expense);
}
