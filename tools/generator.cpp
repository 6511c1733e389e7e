/*
 * Fills a new household file with generated currencies, accounts, money entries, debts with
 * repayments and plans, plus budget limits for the demo, all inside one write transaction. A
 * seeded mt19937_64 drives every random choice. There are two shapes. The demo shape has five
 * named accounts and a monthly routine of salaries, transfers and spending. The generic shape
 * spreads o.entries entries evenly over the date range. Indexes and totals are dropped at the
 * start and rebuilt by upgradeSchema at the end, and progress reports written entries against the
 * requested total.
 */
#include "generator.h"

#include "file/database.h"
#include "file/household.h"
#include "file/schema.h"
#include "file/transaction.h"
#include "store/amounts.h"
#include "store/money.h"

#include <algorithm>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <random>
#include <string>
#include <vector>

namespace vx::tools {

namespace {
// The account row stores currency + 1 as its Валюта_ID.
struct Account {
    std::string name;
    int currency; // index into kCurrencies
};

struct Currency {
    const char* name;
    const char* sign;
    double rate;
};
// Entry 0 is never inserted, because the insert loop starts at 1. The rates feed local and
// transfer.
const Currency kCurrencies[] = {{"Рубль", "руб.", 1.0}, {"Доллар США", "$", 28.6543}, {"Евро", "EUR", 35.12}};

const char* const kAccountNames[] = {"Кошелек", "Банковская карта", "Сейф", "Счет в банке", "Валютный счет",
                                     "Депозит", "Кредитная карта", "Копилка"};
const char* const kIncome[] = {"Зарплата", "Премия", "Проценты по вкладу", "Подарок", "Прочие доходы"};
const char* const kExpense[] = {"Продукты", "Квартплата", "Транспорт", "Связь", "Одежда", "Здоровье", "Развлечения",
                                "Прочие расходы"};
// Half of the entries are empty. The demo only draws indices 0 to 3, so its wallet expenses carry
// no comment.
const char* const kComments[] = {"", "", "", "", "по карте", "наличными", "к празднику", "в рассрочку"};

std::string accountName(int i)
{
    const int n = int(std::size(kAccountNames));
    // Names past the eight fixed ones repeat them with a number. For example, i = 9 gives
    // "Банковская карта 2" and i = 17 gives "Банковская карта 3".
    return i < n ? kAccountNames[i] : std::string(kAccountNames[i % n]) + " " + std::to_string(i / n + 1);
}
} // namespace

void generateHousehold(const QString& path, const GeneratorOptions& o,
                       const std::function<void(std::int64_t, std::int64_t)>& progress)
{
    store::createHousehold(path);
    auto db = store::Database::open(path);
    SQLite::Database& sql = db->sql();
    sql.exec("PRAGMA synchronous = OFF"); // a generated file is written once; rerun on failure
    // A negative cache_size is counted in KiB, so this asks for about 256 MiB of page cache for
    // the bulk inserts.
    sql.exec("PRAGMA cache_size = -262144");
    std::mt19937_64 rng(o.seed);
    auto uniform = [&](std::int64_t lo, std::int64_t hi) { return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng); };
    const QDate last = o.lastDate.isValid() ? o.lastDate : QDate::currentDate();
    // The range covers max(1, o.years) whole years ending at last; span is the number of days from
    // first to last.
    const QDate first = last.addYears(-std::max(1, o.years)).addDays(1);
    const std::int64_t span = first.daysTo(last);

    // The demo routine needs its five named accounts, so a demo request with fewer accounts falls
    // back to the generic shape.
    const bool demoShape = o.demo && o.accounts >= 5;

    store::WriteTransaction tx(sql);
    // Indexes and the kept totals are built once at the end: far cheaper than keeping them up to
    // date row by row.
    sql.exec("DROP INDEX IF EXISTS money_account; DROP INDEX IF EXISTS money_date; DROP INDEX IF EXISTS money_transfer");
    store::dropTotals(sql);
    {
        SQLite::Statement cur(sql, R"(INSERT INTO valutes ("Наименование", "Обозначение", "Курс") VALUES (?, ?, ?))");
        for (size_t i = 1; i < std::size(kCurrencies); ++i) {
            cur.bind(1, kCurrencies[i].name);
            cur.bind(2, kCurrencies[i].sign);
            cur.bind(3, kCurrencies[i].rate);
            cur.exec();
            cur.reset();
        }
    }
    std::vector<Account> accounts;
    {
        SQLite::Statement acc(sql, R"(INSERT INTO accounts ("Название", "Начальный баланс", "Валюта_ID") VALUES (?, ?, ?))");
        // The demo's opening balances: a little cash, a card, savings, a dollar account.
        const std::int64_t demoStart[] = {3000, 25000, 40000, 120000, 500};
        for (int i = 0; i < std::max(1, o.accounts); ++i) {
            // In the demo, account 4 is in dollars and the rest in roubles. Otherwise account 1 is
            // in dollars, account 4 in euros and the others in roubles.
            const int currency = demoShape ? (i == 4 ? 1 : 0) : (i == 1 ? 1 : (i == 4 ? 2 : 0));
            accounts.push_back({accountName(i), currency});
            acc.bind(1, accounts.back().name);
            // Demo openings are written as they stand in the account's own currency, without
            // local. Other accounts get a random 0 to 5000 whole units.
            acc.bind(2, demoShape && i < 5 ? demoStart[i] * 100 : static_cast<std::int64_t>(uniform(0, 5000) * 100));
            acc.bind(3, currency + 1);
            acc.exec();
            acc.reset();
        }
    }

    SQLite::Statement money(sql, R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход", "Комментарий")
                                    VALUES (?, ?, ?, ?, ?, ?))");
    // Many entries share a day: the date's text is made once per day, and texts are bound in place.
    QDate boundDay;
    std::string boundIso;
    auto addMoney = [&](const std::string& account, const QDate& date, const std::string& what, std::int64_t in,
                        std::int64_t out, const char* comment) {
        if (date != boundDay) {
            boundDay = date;
            boundIso = store::isoDate(date).toStdString();
        }
        // bindNoCopy keeps pointers to account, boundIso, what and comment, so each must stay
        // alive until exec. boundIso lives outside the lambda and changes only when the day does.
        money.bindNoCopy(1, account);
        money.bindNoCopy(2, boundIso);
        money.bindNoCopy(3, what);
        money.bind(4, in);
        money.bind(5, out);
        money.bindNoCopy(6, comment);
        money.exec();
        money.reset();
        // Returns the new money row's ID, which debts link to and repayments record.
        return sql.getLastInsertRowid();
    };

    // Amounts are thought of in roubles and written in the account's own currency.
    auto local = [&](const Account& acc, std::int64_t roubleKopecks) {
        return store::convert(store::Money::fromKopecks(roubleKopecks), 1.0, kCurrencies[acc.currency].rate).kopecks();
    };

    // Entries in date order, so ids follow dates as they do for a household typing them in.
    const std::int64_t total = std::max<std::int64_t>(o.entries, 0);
    std::int64_t written = 0;
    auto transfer = [&](const Account& from, const Account& to, const QDate& date, std::int64_t roubleKopecks) {
        // The paid side is at least 1 kopeck, even when conversion rounds a small amount to 0. The
        // received side converts that amount from the source's rate to the target's, so the two
        // entries differ across currencies.
        const store::Money paid = store::Money::fromKopecks(std::max<std::int64_t>(1, local(from, roubleKopecks)));
        const store::Money received =
            store::convert(paid, kCurrencies[from.currency].rate, kCurrencies[to.currency].rate);
        addMoney(from.name, date, "Перевод на счет: " + to.name, 0, paid.kopecks(), "");
        addMoney(to.name, date, "Перевод со счета: " + from.name, received.kopecks(), 0, "");
        // A transfer counts as two entries toward total, which is why callers check that two still
        // fit.
        written += 2;
    };
    if (demoShape) {
        // Кошелек, Банковская карта, Сейф, Счет в банке, Валютный счет ($).
        const Account &wallet = accounts[0], &card = accounts[1], &safe = accounts[2], &bank = accounts[3],
                      &dollars = accounts[4];
        auto income = [&](const Account& a, const QDate& d, const char* what, std::int64_t rub, const char* c) {
            addMoney(a.name, d, what, local(a, rub), 0, c);
            ++written;
        };
        auto expense = [&](const Account& a, const QDate& d, const char* what, std::int64_t rub, const char* c) {
            addMoney(a.name, d, what, 0, std::max<std::int64_t>(1, local(a, rub)), c);
            ++written;
        };
        // No day writes more than seven entries (day 6: two transfers and three random expenses).
        // Requiring eight left keeps written at or below total, so with a small total the demo can
        // stop before last.
        for (QDate d = first; d <= last && written + 8 <= total; d = d.addDays(1)) {
            const int day = d.day();
            // Fixed days of the month form the routine: salary on the 5th and 20th, card transfers
            // on the 6th and 21st, and the bank's interest on the 28th.
            if (day == 5)
                income(card, d, "Зарплата", uniform(58000, 62000) * 100, "за прошлый месяц");
            if (day == 20)
                income(card, d, "Зарплата", 35000 * 100, "аванс");
            if (day == 6) {
                transfer(card, wallet, d, 15000 * 100);
                transfer(card, bank, d, 10000 * 100); // savings
            }
            if (day == 21)
                transfer(card, wallet, d, 15000 * 100);
            if (day == 10)
                expense(card, d, "Квартплата", uniform(25000, 27000) * 100, "аренда и коммунальные");
            if (day == 12)
                expense(card, d, "Связь", 900 * 100, "");
            if (day == 28)
                income(bank, d, "Проценты по вкладу", uniform(600, 900) * 100, "");
            // Months divisible by 3 (3, 6, 9, 12) get 286,500 rouble kopecks plus 0 to 99 more.
            if (day == 15 && d.month() % 3 == 0)
                transfer(card, dollars, d, 100 * 2865 + uniform(0, 99)); // about a hundred dollars
            // Months with a remainder of 1 when divided by 4 (1, 5, 9) move 3000 roubles from the
            // wallet to the safe.
            if (day == 25 && d.month() % 4 == 1)
                transfer(wallet, safe, d, 3000 * 100);
            // Everyday spending, mostly cash; now and then a larger purchase by card.
            if (uniform(0, 99) < 85)
                expense(wallet, d, kExpense[uniform(0, 2) == 0 ? 2 : 0], uniform(300, 1800) * 100 + uniform(0, 99),
                        kComments[uniform(0, 3)]);
            if (uniform(0, 99) < 8)
                expense(card, d, kExpense[uniform(4, 6)], uniform(1000, 9000) * 100, "по карте");
            if (uniform(0, 99) < 2)
                expense(dollars, d, "Прочие расходы", uniform(300, 1500) * 100, "");
            // Progress is reported only when written lands exactly on a multiple of 100; a
            // transfer adding two can step over one.
            if (progress && written % 100 == 0)
                progress(written, total);
        }
        if (progress)
            progress(written, total);
    }
    for (std::int64_t n = 0; !demoShape && written < total; ++n) {
        // Dates rise linearly with written, so IDs follow dates. For example, with total 1001 and
        // span 730, entry 500 falls on first + 365.
        const QDate date = first.addDays(total > 1 ? span * written / (total - 1) : 0);
        const size_t a = size_t(uniform(0, std::int64_t(accounts.size()) - 1));
        const int kind = int(uniform(0, 99));
        const char* comment = kComments[uniform(0, std::int64_t(std::size(kComments)) - 1)];
        // About 8% of draws are transfers, 14% incomes and the rest expenses. A transfer draw that
        // cannot fit (one account, or one entry left) falls through to income.
        if (kind < 8 && accounts.size() > 1 && written + 2 <= total) {
            // b is drawn from one fewer index and shifted past a, so it never equals a and stays
            // uniform over the other accounts. For example, with a = 2, a draw of 2 gives b = 3.
            size_t b = size_t(uniform(0, std::int64_t(accounts.size()) - 2));
            if (b >= a)
                ++b;
            transfer(accounts[a], accounts[b], date, uniform(10, 2000) * 100);
        } else if (kind < 22) {
            addMoney(accounts[a].name, date, kIncome[uniform(0, std::int64_t(std::size(kIncome)) - 1)],
                     local(accounts[a], uniform(500, 30000) * 100 + uniform(0, 99)), 0, comment);
            ++written;
        } else {
            addMoney(accounts[a].name, date, kExpense[uniform(0, std::int64_t(std::size(kExpense)) - 1)], 0,
                     std::max<std::int64_t>(1, local(accounts[a], uniform(10, 3000) * 100 + uniform(0, 99))), comment);
            ++written;
        }
        // Progress is reported every 100,000 entries and at the end.
        if (progress && (written % 100000 == 0 || written == total))
            progress(written, total);
    }

    // Debts each way in every state the pages show: with and without a term, open, due, repaid in
    // part, repaid and marked so, repaid beyond the amount, and a borrowed amount already spent.
    SQLite::Statement loan(sql, R"(INSERT INTO loans ("Тип", "Дата займа", "Дата возврата", "Счет", "Счет_ID",
                                   "Описание", "Сумма", "Возвращено", "Долг", "Осталось") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?))");
    SQLite::Statement repay(sql, R"(INSERT INTO loans_T ("Счет_ID", "ID_loan", "Дата", "Сумма") VALUES (?, ?, ?, ?))");
    enum class Term { Future, Overdue, None };
    enum class Paid { Nothing, Part, Full, Over };
    const struct {
        bool owedToYou;
        Term term;
        Paid paid;
        bool spent;
    } kDebtStates[] = {
        {true, Term::Future, Paid::Nothing, false}, {false, Term::Overdue, Paid::Nothing, false},
        {true, Term::None, Paid::Part, false},      {false, Term::None, Paid::Nothing, true},
        {true, Term::Overdue, Paid::Full, false},   {false, Term::Future, Paid::Over, false},
        {true, Term::Overdue, Paid::Part, false},   {false, Term::Future, Paid::Part, false},
    };
    // There is at least one debt per state (eight), otherwise one per hundred entries up to 2000.
    // For example, total 50,000 gives 500.
    const int debts = int(std::max<std::int64_t>(std::size(kDebtStates), std::min<std::int64_t>(total / 100, 2000)));
    for (int i = 0; i < debts; ++i) {
        // States and accounts cycle with i independently of each other.
        const auto& state = kDebtStates[size_t(i) % std::size(kDebtStates)];
        const bool owedToYou = state.owedToYou;
        const Account& acc = accounts[size_t(i) % accounts.size()];
        // Dated debts lie around the last day so that the first start shows them due or coming up.
        QDate due = store::noReturnDate();
        if (state.term == Term::Future)
            due = last.addDays(uniform(3, 90));
        else if (state.term == Term::Overdue)
            due = last.addDays(-uniform(1, 40));
        // The lending date is random in the range. For dated debts it is pulled back to at least
        // 30 days before due, and it is never earlier than first.
        QDate lent = first.addDays(uniform(0, std::max<std::int64_t>(span - 60, 0)));
        if (state.term != Term::None)
            lent = std::min(lent, due.addDays(-30));
        lent = std::max(lent, first);
        // The sum runs from 100 to 5000 roubles in steps of 10 before conversion, and is never
        // under 100 kopecks.
        const std::int64_t sum = std::max<std::int64_t>(100, local(acc, uniform(10, 500) * 1000));
        const std::string what = (owedToYou ? "Соседу " : "У брата ") + std::to_string(i + 1);
        // Lending out is written as an expense and borrowing as an income. The entry's ID becomes
        // the loan's Счет_ID.
        const auto postingId = addMoney(acc.name, lent, (owedToYou ? "Отдано в долг, " : "Взято в долг, ") + what,
                                        owedToYou ? 0 : sum, owedToYou ? sum : 0, "");
        if (state.spent)
            addMoney(acc.name, lent, "Долг потрачен, " + what, 0, sum, "");
        std::vector<std::int64_t> parts;
        switch (state.paid) {
        case Paid::Nothing:
            break;
        case Paid::Part:
            // Part repays two quarters, Full two halves, and Over a half plus the rest and a tenth
            // more (at least 1 kopeck). For example, sum 1000 gives 250+250, 500+500 or 500+600.
            parts = {sum / 4, sum / 4};
            break;
        case Paid::Full:
            parts = {sum / 2, sum - sum / 2};
            break;
        case Paid::Over:
            parts = {sum / 2, sum - sum / 2 + std::max<std::int64_t>(1, sum / 10)};
            break;
        }
        std::erase(parts, 0);
        std::int64_t back = 0;
        for (const std::int64_t p : parts)
            back += p;
        // Only Full is stored with Долг 0 and "Погашен". For the other states Долг is sum - back,
        // which for Over is minus the extra tenth.
        const bool repaid = state.paid == Paid::Full;
        loan.bind(1, owedToYou ? "Вам должны" : "Вы должны");
        loan.bind(2, store::isoDate(lent).toStdString());
        loan.bind(3, store::isoDate(due).toStdString());
        loan.bind(4, acc.name);
        loan.bind(5, postingId);
        loan.bind(6, what);
        loan.bind(7, sum);
        loan.bind(8, back);
        loan.bind(9, repaid ? 0 : sum - back);
        loan.bind(10, repaid ? "Погашен" : "");
        loan.exec();
        loan.reset();
        const auto loanId = sql.getLastInsertRowid();
        // Every repayment of one debt shares a description that names its lending date.
        const std::string desc = "Возврат долга от " + store::shortDate(lent).toStdString() + ", " + what;
        for (size_t n = 0; n < parts.size(); ++n) {
            // Repayments fall 10 and 20 days after lending, capped at last.
            const QDate paidOn = std::min(lent.addDays(10 * std::int64_t(n + 1)), last);
            const auto id = addMoney(acc.name, paidOn, desc, owedToYou ? parts[n] : 0, owedToYou ? 0 : parts[n], "");
            repay.bind(1, id);
            repay.bind(2, loanId);
            repay.bind(3, store::isoDate(paidOn).toStdString());
            repay.bind(4, parts[n]);
            repay.exec();
            repay.reset();
        }
    }

    // Plans of every periodicity, due, overdue and ahead, income and expense, on the first
    // account (roubles) and the second (dollars); larger households get more of them.
    SQLite::Statement plan(sql, R"(INSERT INTO plan ("Дата по плану", "Счет", "Описание", "Приход", "Расход", "Param")
                                   VALUES (?, ?, ?, ?, ?, ?))");
    auto addPlan = [&](const Account& acc, const QDate& date, const char* what, std::int64_t in, std::int64_t out,
                       const char* param) {
        plan.bind(1, store::isoDate(date).toStdString());
        plan.bind(2, acc.name);
        plan.bind(3, what);
        plan.bind(4, in ? local(acc, in) : 0);
        plan.bind(5, out ? local(acc, out) : 0);
        plan.bind(6, param);
        plan.exec();
        plan.reset();
    };
    const Account& roubles = accounts[0];
    // With a single account, both plan targets are accounts[0].
    const Account& dollars = accounts[1 % accounts.size()];
    // days is an offset from last, and amounts are in rouble kopecks, converted by addPlan.
    const struct { int days; bool second; const char* what; std::int64_t in, out; const char* param; } plans[] = {
        {-2, false, "Квартплата", 0, 450000, "04"},  {0, false, "Продукты", 0, 80000, "02"},
        {-1, true, "Связь", 0, 60000, "03"},         {0, true, "Премия", 1500000, 0, "01"},
        {3, false, "Транспорт", 0, 15000, "03"},     {5, false, "Зарплата", 4500000, 0, "04"},
        {12, true, "Проценты по вкладу", 300000, 0, "04"}, {1, true, "Развлечения", 0, 120000, "02"},
        {40, false, "Подарок", 0, 300000, "01"},
    };
    for (const auto& p : plans)
        addPlan(p.second ? dollars : roubles, last.addDays(p.days), p.what, p.in, p.out, p.param);
    // One extra random plan is added per thousand entries, up to 1000.
    const std::int64_t morePlans = std::min<std::int64_t>(total / 1000, 1000);
    const char* const params[] = {"01", "02", "03", "04"};
    for (std::int64_t i = 0; i < morePlans; ++i) {
        const Account& acc = accounts[size_t(uniform(0, std::int64_t(accounts.size()) - 1))];
        const QDate date = last.addDays(uniform(-30, 120));
        const char* param = params[uniform(0, 3)];
        if (uniform(0, 3) == 0)
            addPlan(acc, date, kIncome[uniform(0, std::int64_t(std::size(kIncome)) - 1)], uniform(500, 30000) * 100, 0,
                    param);
        else
            addPlan(acc, date, kExpense[uniform(0, std::int64_t(std::size(kExpense)) - 1)], 0,
                    uniform(10, 3000) * 100, param);
    }
    if (demoShape) {
        // Limits for the last three months, drawn from what was spent in roubles, so that on the
        // budget page some kinds are over, one is near and others are under.
        const double factors[] = {0.85, 1.25, 0.95, 1.1, 1.4};
        for (int back = 0; back < 3; ++back) {
            // The three months are last's month and the two before it. Each key is the yyyy-MM
            // prefix, compared with substr of the ISO date.
            const QDate month = QDate(last.year(), last.month(), 1).addMonths(-back);
            const std::string key = month.toString(QStringLiteral("yyyy-MM")).toStdString();
            // Sums each expense description for the month on accounts in the lowest-ID currency,
            // leaving out entries whose description starts with "Перевод".
            SQLite::Statement spent(sql, R"(
                SELECT m."Описание", SUM(m."Расход") FROM money m JOIN accounts a ON a."Название" = m."Счет"
                WHERE substr(m."Дата", 1, 7) = ? AND a."Валюта_ID" = (SELECT min(ID) FROM valutes)
                  AND m."Расход" > 0 AND substr(m."Описание", 1, 7) <> 'Перевод'
                GROUP BY 1 ORDER BY 1)");
            spent.bind(1, key);
            std::vector<std::pair<std::string, std::int64_t>> kinds;
            while (spent.executeStep())
                kinds.push_back({spent.getColumn(0).getString(), spent.getColumn(1).getInt64()});
            if (std::none_of(kinds.begin(), kinds.end(), [](const auto& k) { return k.first == "Транспорт"; }))
                kinds.push_back({"Транспорт", 0}); // a kind planned but not spent on
            SQLite::Statement limit(sql, R"(INSERT INTO budget ("Месяц", "Тип", "Вид", "Сумма", "Валюта_ID")
                                            VALUES (?, ?, ?, ?, (SELECT min(ID) FROM valutes)))");
            for (size_t i = 0; i < kinds.size(); ++i) {
                const std::int64_t planned = kinds[i].second == 0 ? 3000 * 100 : kinds[i].second;
                // A kind with no spending is planned at 3000 roubles. Each limit is the spent sum
                // times a factor that shifts with the month, rounded to whole 10,000 kopecks. For
                // example, 812,345 at 1.25 gives 1,015,431, rounded to 1,020,000.
                const auto rounded = std::int64_t(double(planned) * factors[(i + size_t(back)) % std::size(factors)] / 10000.0 + 0.5) * 10000;
                limit.bind(1, key);
                limit.bind(2, "Расход");
                limit.bind(3, kinds[i].first);
                // No limit is below 10,000 kopecks.
                limit.bind(4, std::max<std::int64_t>(rounded, 10000));
                limit.exec();
                limit.reset();
            }
            // Each month also gets a single income limit of 95,000 roubles under "Зарплата".
            limit.bind(1, key);
            limit.bind(2, "Приход");
            limit.bind(3, "Зарплата");
            limit.bind(4, std::int64_t(95000) * 100);
            limit.exec();
        }
    }
    store::upgradeSchema(sql); // recreates the indexes and the totals
    tx.commit();
    // Full syncing is restored on this connection once the bulk write is committed.
    sql.exec("PRAGMA synchronous = FULL");
}

} // namespace vx::tools
