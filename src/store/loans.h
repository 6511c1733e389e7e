#pragma once

#include "store/entries.h" // SortOrder
#include "store/money.h"

#include <QDate>
#include <QString>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

// Debts each way with their money postings and their repayments: the overview totals, the debt
// register in its four views, and every write, each one transaction.
namespace vx::store {

class Database;

enum class DebtKind { OwedToYou, YouOwe }; // "Вам должны", "Вы должны"
QString debtKindText(DebtKind kind);
// Nothing for any other text.
std::optional<DebtKind> debtKindOf(const QString& text);

// Posting descriptions: "Отдано в долг, " / "Взято в долг, " + description, and the posting of a
// borrowed amount already spent.
QString debtPostingText(DebtKind kind, const QString& description);
QString spentPostingText(const QString& description);
// "Возврат долга от dd.MM.yyyy, " + description
QString repaymentPostingText(const QDate& lent, const QString& description);

// ---- The overview -------------------------------------------------------------------------

// A debt is due when it is not marked repaid, something is outstanding, it has a return date and
// that date is today or earlier. A debt without a term (2001-01-01) is never due.
struct DebtsOverview {
    std::array<QString, 2> totals; // per kind: "#0.00 sign" items joined by ", "; "0.00" when none
    std::array<bool, 2> due{};     // per kind: some debt of it is due
};
// Repaid debts and debts whose account is gone are left out of the totals. Two statements.
DebtsOverview loadDebtsOverview(const Database& db, const QDate& today);
// Its two halves, each one statement (the home page and the debt report read them on their own).
std::array<QString, 2> openDebtTotals(const Database& db);
std::array<bool, 2> debtsDue(const Database& db, const QDate& today);

// ---- The register -------------------------------------------------------------------------

struct DebtView {
    DebtKind kind = DebtKind::OwedToYou;
    QString account;                        // empty: every account ("Все счета")
    std::optional<qint64> currencyId;       // shown in that currency (rates at full precision)
    SortOrder order = SortOrder::Ascending; // by loan date, then by ID
};

struct DebtRow {
    qint64 id = 0;
    qint64 postingId = 0; // Счет_ID
    QDate lent;
    QDate returnDate; // noReturnDate() for a debt without a term
    QString account;
    QString description;
    Money sum; // as shown: in the account's currency or converted, rounded to the kopeck
    Money returned;
    Money owed;
    QString sign; // shown after the amounts
    bool repaid = false;
    int daysLeft = 0; // from today to the return date; negative when overdue

    bool noTerm() const;
    // Nothing left to pay: repaid in full or more, though not marked "Погашен".
    bool paidOff() const { return owed.kopecks() <= 0; }
    // Not repaid, not paid off, with a term, and fewer than 1 day left: drawn red.
    bool due() const;
    // "dd.MM.yyyy" or "Бессрочный"
    QString returnText() const;
    // "Погашен", "-" (no term, or paid off) or the days left and " д."
    QString statusText() const;
    QString sumText() const { return sum.withSign(sign); }
    QString returnedText() const { return returned.withSign(sign); }
    QString owedText() const { return owed.withSign(sign); }
};

struct DebtRegister {
    std::vector<DebtRow> rows;
    // "Сумма долгов: " and the open total per currency (every account, own currency), or the
    // shown Долг of every row in the one sign.
    QString totalLine;
    bool converted = false;

    std::optional<std::size_t> indexOf(qint64 id) const;
    // The last row ascending, the first descending. Only when not empty.
    std::size_t newestIndex(SortOrder order) const { return order == SortOrder::Ascending ? rows.size() - 1 : 0; }
};

// One statement for the rows (two for the total of the every-account own-currency view).
DebtRegister loadDebtRegister(const Database& db, const DebtView& view, const QDate& today);

// ---- Writing debts ------------------------------------------------------------------------

// What the editor panel holds.
struct Debt {
    DebtKind kind = DebtKind::OwedToYou;
    QDate lent;
    std::optional<QDate> returnDate; // nothing: "Бессрочный"
    QString account;
    QString description;
    Money amount;
    bool repaid = false; // "Погашен"
    bool spent = false;  // "Уже потрачен": only when a borrowed debt is created
};

enum class DebtField { LentDate, Account, Amount };
struct DebtProblem {
    DebtField field;
    QString message; // shown with the title "Внимание!"
};

// The editor's checks in their order (the texts differ between creating and changing).
[[nodiscard]] std::optional<DebtProblem> checkDebt(const Database& db, const Debt& debt, bool changing);

// Writes the posting, the spent posting when asked, and the debt, in one transaction. Returns
// the debt's ID. Throws StoreError with the message of checkDebt when refused.
qint64 createDebt(Database& db, const Debt& debt);

// Rewrites the debt, its posting and the descriptions of its repayment postings in one
// transaction. The kind and Возвращено stay; Долг is Сумма − Возвращено, or 0 when repaid.
void changeDebt(Database& db, qint64 id, const Debt& debt);

// The debt as the editor opens it (amount in its own currency). Nothing when it is gone.
std::optional<Debt> loadDebtForEdit(const Database& db, qint64 id);

// Removes the repayment postings, the repayments, the debt's posting and the debt, in one
// transaction. The "Долг потрачен, " posting stays. False when the debt was already gone.
bool deleteDebt(Database& db, qint64 id);

// ---- Repayments ---------------------------------------------------------------------------

struct Repayment {
    qint64 id = 0;
    qint64 postingId = 0;
    QDate date;
    Money amount;
};

struct RepaymentList {
    std::vector<Repayment> rows; // by date, then ID
    QString sign;                // the debt's account currency; empty when it cannot be found
    Money sum;                   // of the repayments
    Money owed;                  // the debt's Сумма less sum
    QString amountText(std::size_t i) const { return rows[i].amount.withSign(sign); }
    // "Сумма возвратов: 500.00 ,Долг: 500.00 "
    QString totalLine() const;
    std::optional<std::size_t> indexOf(qint64 id) const;
    // How far the repayments would pass the debt's Сумма once amount is written (as a new
    // repayment, or in place of the one with ID replacing); nothing unless the write raises the
    // repaid sum past the debt.
    std::optional<Money> excessAfter(Money amount, std::optional<qint64> replacing = std::nullopt) const;
};

// Reads only: the stored Возвращено and Долг are written by the repayment writes.
RepaymentList loadRepayments(const Database& db, qint64 debtId);

// "Сумма не может быть нулевой." when creating with 0; the largest amount either way.
std::optional<QString> checkRepayment(Money amount, bool changing);

// Each writes the posting ("Возврат долга от ...", income for "Вам должны", expense for "Вы
// должны", on the debt's account), the repayment and the debt's Возвращено and Долг (Долг stays 0
// on a debt marked repaid) in one transaction. Throw StoreError when refused or gone.
qint64 createRepayment(Database& db, qint64 debtId, const QDate& date, Money amount);
void changeRepayment(Database& db, qint64 repaymentId, const QDate& date, Money amount);
void deleteRepayment(Database& db, qint64 repaymentId);

} // namespace vx::store
