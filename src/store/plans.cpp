/*
 * Keeps planned entries in the plan table: a date, an account name, a kind, income and expense in
 * kopecks, and a Param whose first character is the automatic flag and whose last is the
 * periodicity digit. loadPlanRegister lists rows for a view, converting them to a chosen currency
 * and building the totals line. createPlan and changePlan run checkPlan before writing. postPlan
 * copies a plan into money in one write transaction and then keeps, deletes or moves it; readPlan
 * is the shared reader.
 */
#include "store/plans.h"
#include "file/row_ids.h"

#include "file/database.h"
#include "file/error.h"
#include "file/sqlite_text.h"
#include "file/transaction.h"
#include "store/accounts.h"
#include "store/amounts.h"
#include "store/currencies.h"
#include "store/limits.h"

#include <QHash>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <map>

namespace vx::store {

namespace {

// The row as stored: both amounts are kept, though plans written here have at most one of them
// nonzero.
struct StoredPlan {
    QDate date;
    QString account;
    QString kind;
    Money income;
    Money expense;
    QString param;
};

// Columns are read by their place in the SELECT; an unknown ID gives nullopt, which callers turn
// into nullopt or missingRecordError.
std::optional<StoredPlan> readPlan(const SQLite::Database& sql, qint64 id)
{
    SQLite::Statement q(sql, R"(SELECT "Дата по плану", "Счет", "Описание", "Приход", "Расход", "Param"
                                FROM plan WHERE ID = ?)");
    q.bind(1, static_cast<std::int64_t>(id));
    if (!q.executeStep())
        return std::nullopt;
    StoredPlan p;
    p.date = fromIsoDate(sql::text(q.getColumn(0)));
    p.account = sql::text(q.getColumn(1));
    p.kind = sql::text(q.getColumn(2));
    p.income = Money::fromKopecks(q.getColumn(3).getInt64());
    p.expense = Money::fromKopecks(q.getColumn(4).getInt64());
    p.param = sql::text(q.getColumn(5));
    return p;
}

void deletePlanRow(SQLite::Database& sql, qint64 id)
{
    SQLite::Statement q(sql, "DELETE FROM plan WHERE ID = ?");
    q.bind(1, static_cast<std::int64_t>(id));
    q.exec();
}

// Positions 1 to 6 match the column order of both the INSERT and the UPDATE. The amount goes to
// the side of e.type and the other side gets 0: an expense of 1250 kopecks stores Приход 0 and
// Расход 1250.
void bindPlan(SQLite::Statement& q, const PlanEntry& e)
{
    q.bind(1, sql::utf8(isoDate(e.date)));
    q.bind(2, sql::utf8(e.account));
    q.bind(3, sql::utf8(e.kind));
    q.bind(4, static_cast<std::int64_t>(e.type == PlanType::Income ? e.amount.kopecks() : 0));
    q.bind(5, static_cast<std::int64_t>(e.type == PlanType::Expense ? e.amount.kopecks() : 0));
    q.bind(6, sql::utf8(planParam(e.automatic, e.periodicity)));
}

// Only the first problem checkPlan finds is raised, before any statement is prepared.
void throwIfRefused(Database& db, const PlanEntry& e)
{
    if (const auto problem = checkPlan(db, e))
        throw StoreError(problem->message, kAttentionTitle);
}

QString sumsText(const std::vector<std::pair<QString, Money>>& sums)
{
    QStringList items;
    for (const auto& [sign, sum] : sums)
        items << sum.withSign(sign);
    return items.join(QStringLiteral(", "));
}

QString totalsText(const QString& income, const QString& expense)
{
    return QStringLiteral("Сумма прихода: ") + income + QStringLiteral("      Сумма расхода: ") + expense;
}

} // namespace

// Two characters for single-digit values: the flag as '1' or '0', then the periodicity's number.
// The round trip needs the enum values to match the digits periodicityOf reads: '2' daily, '3'
// weekly, '4' monthly.
QString planParam(bool automatic, Periodicity periodicity)
{
    return QString(QLatin1Char(automatic ? '1' : '0')) + QString::number(int(periodicity));
}

Periodicity periodicityOf(QStringView param)
{
    if (param.isEmpty())
        return Periodicity::Once;
    // Only the last character counts; an empty Param or any other digit means Once.
    switch (param.back().unicode()) {
    case u'2':
        return Periodicity::Daily;
    case u'3':
        return Periodicity::Weekly;
    case u'4':
        return Periodicity::Monthly;
    default:
        return Periodicity::Once;
    }
}

QString periodicityText(Periodicity periodicity)
{
    switch (periodicity) {
    case Periodicity::Daily: return QStringLiteral("Каждый день");
    case Periodicity::Weekly: return QStringLiteral("Каждую неделю");
    case Periodicity::Monthly: return QStringLiteral("Каждый месяц");
    case Periodicity::Once: break;
    }
    return QStringLiteral("Один раз");
}

// Once, and any other value, gives a null QDate; postingInfo and postPlan call it only for
// repeating plans.
QDate nextPlanDate(const QDate& date, Periodicity periodicity)
{
    switch (periodicity) {
    case Periodicity::Daily:
        return date.addDays(1);
    case Periodicity::Weekly:
        return date.addDays(7);
    case Periodicity::Monthly: {
        // Monthly keeps the day where the next month has it and otherwise takes that month's last
        // day: 31 January gives the last day of February, 28 or 29.
        const QDate first = QDate(date.year(), date.month(), 1).addMonths(1);
        return QDate(first.year(), first.month(), std::min(date.day(), DaysInMonth(first.month(), first.year())));
    }
    case Periodicity::Once:
        break;
    }
    return {};
}

// ---- The register -------------------------------------------------------------------------

QString PlanRow::dateText() const
{
    return shortDate(date);
}

QString PlanRow::incomeText() const
{
    return income.isZero() ? QString() : income.withSign(sign);
}

QString PlanRow::expenseText() const
{
    return expense.isZero() ? QString() : expense.withSign(sign);
}

QString PlanRow::daysText() const
{
    return store::daysText(daysLeft);
}

std::optional<std::size_t> PlanRegister::latestIndex() const
{
    if (rows.empty())
        return std::nullopt;
    // The newest row is last when ascending and first when descending, as the query sorts by date
    // and then by ID.
    return order == SortOrder::Ascending ? rows.size() - 1 : 0;
}

std::optional<std::size_t> PlanRegister::indexOf(qint64 id) const
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id)
            return i;
    return std::nullopt;
}

PlanRegister loadPlanRegister(const Database& db, const PlanView& view, const QDate& today)
{
    const SQLite::Database& sql = db.sql();
    const QHash<QString, AccountCurrency> accounts = accountCurrencies(db);

    std::optional<Currency> target;
    // A currency found with rate 0 is not used as a target, so the rows stay in their own
    // currencies.
    if (view.currencyId)
        if (std::optional<Currency> c = findCurrency(db, *view.currencyId); c && c->rate != 0.0)
            target = std::move(c);
    const bool allAccounts = view.account.isEmpty();

    const char* const desc = view.order == SortOrder::Descending ? " DESC" : "";
    // DESC goes on both keys, so rows on the same date reverse their ID order as well: ORDER BY
    // "Дата по плану" DESC, ID DESC.
    const std::string order = std::string(R"( ORDER BY "Дата по плану")") + desc + ", ID" + desc;
    const std::string columns = R"(SELECT ID, "Дата по плану", "Счет", "Описание", "Приход", "Расход", "Param" FROM plan)";
    SQLite::Statement q(sql, allAccounts ? columns + order : columns + R"( WHERE "Счет" = ?)" + order);
    if (!allAccounts)
        q.bind(1, sql::utf8(view.account));

    PlanRegister r;
    r.order = view.order;
    Money incomeTotal;
    Money expenseTotal;
    std::map<QString, std::pair<Money, Money>> perSign; // own currencies, every account
    while (q.executeStep()) {
        PlanRow row;
        row.account = sql::text(q.getColumn(2));
        const auto account = accounts.constFind(row.account);
        // This applies only in the all-accounts view; with one account chosen the WHERE already
        // filters, and its rows are kept even if the account is unknown.
        if (allAccounts && account == accounts.constEnd())
            continue; // the account is gone: its entries are not listed
        row.id = q.getColumn(0).getInt64();
        row.date = fromIsoDate(sql::text(q.getColumn(1)));
        row.kind = sql::text(q.getColumn(3));
        row.income = Money::fromKopecks(q.getColumn(4).getInt64());
        row.expense = Money::fromKopecks(q.getColumn(5).getInt64());
        row.param = sql::text(q.getColumn(6));
        // Negative for past dates: a plan dated two days before today gives -2; an invalid date
        // gives 0.
        row.daysLeft = row.date.isValid() ? int(today.daysTo(row.date)) : 0;
        const AccountCurrency own = account != accounts.constEnd() ? *account : AccountCurrency{};
        const double ownRate = own.known ? own.rate : 0.0; // 0: nothing to convert with
        row.sign = own.sign;
        // Amounts are converted from the account's rate to the target's, so each row then carries
        // the target's sign.
        if (target && ownRate != 0.0) {
            row.income = convert(row.income, ownRate, target->rate);
            row.expense = convert(row.expense, ownRate, target->rate);
            row.sign = target->sign;
        } else if (target) {
            row.sign = target->sign; // a missing rate leaves the amount as it is
        }
        incomeTotal += row.income;
        expenseTotal += row.expense;
        // Per-sign sums are kept only when no single sign applies, that is, all accounts in their
        // own currencies. std::map orders the signs by text, so the totals line keeps a stable
        // order.
        if (allAccounts && !target) {
            auto& sums = perSign[row.sign];
            sums.first += row.income;
            sums.second += row.expense;
        }
        r.rows.push_back(std::move(row));
    }

    if (allAccounts && !target) {
        std::vector<std::pair<QString, Money>> income, expense;
        for (const auto& [sign, sums] : perSign) {
            // Zero sums are dropped, so a sign with only expenses appears only in the expense
            // list.
            if (!sums.first.isZero())
                income.emplace_back(sign, sums.first);
            if (!sums.second.isZero())
                expense.emplace_back(sign, sums.second);
        }
        r.totalsLine = totalsText(sumsText(income), sumsText(expense));
    } else {
        // One sign serves both totals: the target's, or else the chosen account's; an unknown
        // account leaves it empty.
        QString sign;
        if (target)
            sign = target->sign;
        else if (const auto it = accounts.constFind(view.account); it != accounts.constEnd())
            sign = it->sign;
        r.totalsLine = totalsText(incomeTotal.withSign(sign), expenseTotal.withSign(sign));
    }
    return r;
}

// ---- Writing plan entries -----------------------------------------------------------------

std::optional<PlanProblem> checkPlan(const Database& db, const PlanEntry& e)
{
    // The checks run in this order and the first failure is returned, together with the field it
    // concerns.
    if (e.account.isEmpty())
        return PlanProblem{PlanField::Account, QStringLiteral("Выберите счет.")};
    if (!accountExists(db, e.account))
        return PlanProblem{PlanField::Account, accountMissingMessage(e.account)};
    if (e.amount.isZero())
        return PlanProblem{PlanField::Amount, QStringLiteral("Сумма не может быть нулевой.")};
    if (exceedsMaxAmount(e.amount))
        return PlanProblem{PlanField::Amount, maxAmountMessage()};
    if (const auto prefix = reservedPrefixOf(e.kind))
        return PlanProblem{PlanField::Kind, reservedKindMessage(*prefix)};
    if (const auto p = controlCharacterProblem(e.kind, QStringLiteral("Вид")))
        return PlanProblem{PlanField::Kind, *p};
    return std::nullopt;
}

qint64 createPlan(Database& db, const PlanEntry& e)
{
    throwIfRefused(db, e);
    SQLite::Statement q(db.sql(), R"(INSERT INTO plan ("Дата по плану", "Счет", "Описание", "Приход", "Расход", "Param", ID)
                                     VALUES (?, ?, ?, ?, ?, ?, ?))");
    bindPlan(q, e);
    // The ID is bound as the seventh parameter by bindNewRowId; the value returned is the rowid
    // SQLite reports for this insert.
    bindNewRowId(q, 7, db.sql(), "plan");
    q.exec();
    return db.sql().getLastInsertRowid();
}

void changePlan(Database& db, qint64 id, const PlanEntry& e)
{
    throwIfRefused(db, e);
    SQLite::Statement q(db.sql(), R"(UPDATE plan SET "Дата по плану" = ?, "Счет" = ?, "Описание" = ?, "Приход" = ?,
                                     "Расход" = ?, "Param" = ? WHERE ID = ?)");
    bindPlan(q, e);
    q.bind(7, static_cast<std::int64_t>(id));
    // exec returns the changed row count; 0 means no plan has this ID, which is reported rather
    // than ignored.
    if (q.exec() == 0)
        throw missingRecordError();
}

std::optional<PlanEntry> loadPlanForEdit(const Database& db, qint64 id)
{
    const auto p = readPlan(db.sql(), id);
    if (!p)
        return std::nullopt;
    PlanEntry e;
    // An entry is an expense when it carries no income, as the register shows it.
    e.type = p->income.isZero() && !p->expense.isZero() ? PlanType::Expense : PlanType::Income;
    e.amount = e.type == PlanType::Income ? p->income : p->expense;
    e.date = p->date;
    e.account = p->account;
    e.kind = p->kind;
    e.periodicity = periodicityOf(p->param);
    // The flag is read from the first character and the periodicity from the last, as planParam
    // writes them.
    e.automatic = p->param.startsWith(QLatin1Char('1'));
    return e;
}

void deletePlan(Database& db, qint64 id)
{
    deletePlanRow(db.sql(), id);
}

QString balanceLine(const Database& db, const QString& account)
{
    const std::optional<AccountBalance> a = accountBalance(db, account);
    if (!a)
        return {};
    return QStringLiteral("Остаток на счете: ") + a->balance.withSign(a->sign);
}

QString accountSign(const Database& db, const QString& account)
{
    const auto accounts = accountCurrencies(db);
    const auto it = accounts.constFind(account);
    return it == accounts.constEnd() ? QString() : it->sign;
}

// ---- Posting ------------------------------------------------------------------------------

std::optional<PostingInfo> postingInfo(const Database& db, qint64 id, const QDate& today)
{
    const auto p = readPlan(db.sql(), id);
    if (!p)
        return std::nullopt;
    PostingInfo info;
    info.daysLeft = p->date.isValid() ? int(today.daysTo(p->date)) : 0;
    info.onceOnly = periodicityOf(p->param) == Periodicity::Once;
    // nextDate stays unset for once-only plans and for plans without a valid date.
    if (!info.onceOnly && p->date.isValid())
        info.nextDate = nextPlanDate(p->date, periodicityOf(p->param));
    return info;
}

PostingResult postPlan(Database& db, qint64 id, const QDate& today, bool settleEarly)
{
    SQLite::Database& sql = db.sql();
    // The plan is read, copied into money, changed and checked inside one write transaction, which
    // is committed only after requireTotalsWithin returns.
    WriteTransaction tx(sql);
    const auto p = readPlan(sql, id);
    if (!p)
        throw missingRecordError();
    requireAccount(db, p->account);
    if (!p->date.isValid())
        throw StoreError(QStringLiteral("У запланированной записи нет даты."), kAttentionTitle);

    // Комментарий is written as empty text; the new ID is bound at position 6.
    SQLite::Statement money(sql, R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход", "Комментарий", ID)
                                    VALUES (?, ?, ?, ?, ?, '', ?))");
    money.bind(1, sql::utf8(p->account));
    money.bind(2, sql::utf8(isoDate(p->date)));
    money.bind(3, sql::utf8(p->kind));
    money.bind(4, static_cast<std::int64_t>(p->income.kopecks()));
    money.bind(5, static_cast<std::int64_t>(p->expense.kopecks()));
    bindNewRowId(money, 6, sql, "money");
    money.exec();

    PostingResult result;
    result.moneyId = sql.getLastInsertRowid();
    result.account = p->account;
    result.kind = p->kind;
    result.date = p->date;
    result.income = p->income;
    result.expense = p->expense;
    result.sign = accountSign(db, p->account);
    const Periodicity periodicity = periodicityOf(p->param);
    // A plan is settled when its date is today or earlier, or when settleEarly is set. With today
    // the 10th, a plan for the 12th gives 2 and is Kept, so it stays in the plan after its entry
    // is posted; a plan for the 10th gives 0 and is settled.
    const bool settle = today.daysTo(p->date) <= 0 || settleEarly;
    if (!settle) {
        result.outcome = PostingOutcome::Kept;
    } else if (periodicity == Periodicity::Once) {
        deletePlanRow(sql, id);
        result.outcome = PostingOutcome::Deleted;
    } else {
        // A repeating plan moves one period from its own date, not from today: a daily plan dated
        // the 1st and posted on the 10th moves to the 2nd.
        result.nextDate = nextPlanDate(p->date, periodicity);
        SQLite::Statement move(sql, R"(UPDATE plan SET "Дата по плану" = ? WHERE ID = ?)");
        move.bind(1, sql::utf8(isoDate(result.nextDate)));
        move.bind(2, static_cast<std::int64_t>(id));
        move.exec();
        result.outcome = PostingOutcome::Moved;
    }
    // The totals check runs after both writes and before commit, for the plan's account only.
    requireTotalsWithin(db, {p->account});
    tx.commit();
    return result;
}

QString postingSummary(const PostingResult& r)
{
    const bool income = !r.income.isZero();
    const Money amount = income ? r.income : r.expense;
    QString text = QStringLiteral("Занесено на счет \"") + r.account + QStringLiteral("\": ") + shortDate(r.date) +
                   QStringLiteral(", ") + r.kind + QStringLiteral(", ") +
                   (income ? QStringLiteral("приход ") : QStringLiteral("расход ")) +
                   (r.sign.isEmpty() ? amount.text() : amount.withSign(r.sign)) + QStringLiteral("; ");
    switch (r.outcome) {
    case PostingOutcome::Moved:
        return text + QStringLiteral("следующая дата по плану: ") + shortDate(r.nextDate) + QStringLiteral(".");
    case PostingOutcome::Deleted:
        return text + QStringLiteral("запись удалена из плана.");
    case PostingOutcome::Kept:
        break;
    }
    // Kept falls through to here: the plan stays at its old date.
    return text + QStringLiteral("запись осталась в плане на ") + shortDate(r.date) + QStringLiteral(".");
}

} // namespace vx::store
