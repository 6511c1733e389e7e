#pragma once

#include "store/entries.h" // SortOrder
#include "store/money.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

// Planned income and expense: the plan register with days left and totals, the plan entries
// themselves, and posting an entry into its account.
namespace vx::store {

class Database;

// The second character of plan.Param.
enum class Periodicity { Once = 1, Daily = 2, Weekly = 3, Monthly = 4 };

// Param: "1" or "0" (Заносить автоматически, kept but acted on nowhere), then the periodicity.
QString planParam(bool automatic, Periodicity periodicity);
// The last character of Param; anything unknown counts as once.
Periodicity periodicityOf(QStringView param);
// As the plan editor words it: "Один раз", "Каждый день", "Каждую неделю", "Каждый месяц".
QString periodicityText(Periodicity periodicity);

// The date after a posting on time: a day, seven days or the same day of the next month, which
// is the month's last day when the next month is shorter (31 January → 28 or 29 February).
// Once-only entries have none: they are deleted.
QDate nextPlanDate(const QDate& date, Periodicity periodicity);

// ---- The register -------------------------------------------------------------------------

struct PlanRow {
    qint64 id = 0;
    QDate date;      // Дата по плану
    QString account; // Счет
    QString kind;    // Описание
    Money income;    // as shown: the account's currency or converted
    Money expense;
    QString param;
    QString sign;     // shown after the amounts
    int daysLeft = 0; // from today; negative when overdue

    // Due today or overdue: drawn red.
    bool due() const { return daysLeft <= 0; }
    QString dateText() const;
    // Empty for a zero amount, else "#0.00", a blank and the sign.
    QString incomeText() const;
    QString expenseText() const;
    // "5 д.", "-3 д."
    QString daysText() const;
};

// Which rows and in which currency: every account or one; own currencies or one currency.
struct PlanView {
    QString account;                   // empty: "Все счета"
    std::optional<qint64> currencyId;  // nothing: "По умолчанию"
    SortOrder order = SortOrder::Ascending; // by planned date, then by ID
};

struct PlanRegister {
    std::vector<PlanRow> rows;
    // "Сумма прихода: …      Сумма расхода: …": per currency sign (non-zero sums only) when
    // every account is shown in its own currency, else one total each in the shown currency.
    QString totalsLine;
    SortOrder order = SortOrder::Ascending;
    // The entry with the latest planned date: the last row ascending, the first descending.
    std::optional<std::size_t> latestIndex() const;
    std::optional<std::size_t> indexOf(qint64 id) const;
};

// Entries of accounts that no longer exist are not listed when every account is shown.
// Conversion uses the rates at full precision, rounded to the kopeck per row; a currency that
// cannot be found shows the own currencies.
PlanRegister loadPlanRegister(const Database& db, const PlanView& view, const QDate& today);

// ---- Writing plan entries -----------------------------------------------------------------

enum class PlanType { Income, Expense };

// What the editor panel holds.
struct PlanEntry {
    PlanType type = PlanType::Income;
    QDate date;
    QString account;
    QString kind; // may be empty
    Money amount; // in the account's currency
    Periodicity periodicity = Periodicity::Once;
    bool automatic = false; // Param's first character; a change keeps it
};

enum class PlanField { Account, Amount, Kind };
struct PlanProblem {
    PlanField field;
    QString message; // shown with the title "Внимание!"
};

// The editor's checks in order: an account chosen ("Выберите счет."), and existing; an amount
// not zero and not beyond the largest; a kind that does not look like the program's own rows.
[[nodiscard]] std::optional<PlanProblem> checkPlan(const Database& db, const PlanEntry& entry);

// Throw StoreError with checkPlan's message when refused. createPlan returns the new ID.
qint64 createPlan(Database& db, const PlanEntry& entry);
void changePlan(Database& db, qint64 id, const PlanEntry& entry);
// Nothing when the row is gone.
std::optional<PlanEntry> loadPlanForEdit(const Database& db, qint64 id);
// Touches no other table; nothing happens when the row is gone.
void deletePlan(Database& db, qint64 id);

// "Остаток на счете: 120.50 руб."; empty for an unknown account.
QString balanceLine(const Database& db, const QString& account);
// The currency sign of an account; empty for an unknown one.
QString accountSign(const Database& db, const QString& account);

// ---- Posting ------------------------------------------------------------------------------

// What the page asks before posting.
struct PostingInfo {
    int daysLeft = 0;     // > 0: early, ask first
    bool onceOnly = false; // an early once-only posting offers to delete the entry
    QDate nextDate;        // a periodic entry's date after this one, offered when posted early
    bool early() const { return daysLeft > 0; }
};
// Nothing when the entry is gone.
std::optional<PostingInfo> postingInfo(const Database& db, qint64 id, const QDate& today);

enum class PostingOutcome { Moved, Deleted, Kept };
struct PostingResult {
    qint64 moneyId = 0;
    PostingOutcome outcome = PostingOutcome::Kept;
    QDate nextDate; // Moved: the new planned date
    // The money row written.
    QString account, kind;
    QDate date;
    Money income, expense;
    QString sign; // the account's currency sign
};

// Writes the money row (the plan's account, planned date, kind and amount, even when posted
// early) and then, on time, deletes a once-only entry or moves a periodic one to its next date;
// early, the entry keeps its date unless settleEarly is set, which deletes a once-only entry and
// moves a periodic one on as on time (so a second posting cannot write it twice). One
// transaction. An entry whose account no longer exists is refused: "Счет \"X\" не найден.";
// a row that is gone with missingRecordError().
PostingResult postPlan(Database& db, qint64 id, const QDate& today, bool settleEarly = false);

// "Занесено на счет "X": 15.12.2026, Связь, расход 650.00 руб.; " and what became of the plan.
QString postingSummary(const PostingResult& result);

} // namespace vx::store
