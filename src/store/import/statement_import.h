#pragma once

#include "store/import/kind_history.h"
#include "store/import/statement.h"

#include <QString>
#include <vector>

// A statement's rows matched against the household: kinds by the user's rules, else by the
// household's history, rows it already holds marked as duplicates, and the chosen rows written as
// entries in one transaction.
namespace vx::store {

class Database;

// "Описание содержит X → вид Y", for income (amount above zero) or for expense.
enum class RuleSide { Income, Expense };
struct KindRule {
    RuleSide side = RuleSide::Expense;
    QString contains;
    QString kind;
    bool operator==(const KindRule&) const = default;
};

// The kind of the first rule of the row's side whose text the row's text contains (letter case
// ignored, ё read as е); else the row's own category (QIF); else empty. A kind longer than a kind
// typed into the book may be (kKindMaxLength) is cut to it, as the book's field cuts it.
QString kindFor(const std::vector<KindRule>& rules, const StatementRow& row);

// The rules a user starts with: common counterparts and card words (supermarkets, transport,
// mobile operators, utilities, pharmacies, cafes) to the kinds of a new household's books.
std::vector<KindRule> starterRules();

// The rules and the CSV layout as the settings keep them (JSON text). Unreadable text gives no
// rules and the default layout.
QString rulesToText(const std::vector<KindRule>& rules);
std::vector<KindRule> rulesFromText(const QString& text);
QString csvOptionsToText(const CsvOptions& options);
CsvOptions csvOptionsFromText(const QString& text);

// Texts alike enough to be the same operation: one holds the other, or at least half of their
// words are shared. Letter case, ё/е and punctuation do not count.
bool similarTexts(const QString& a, const QString& b);

// Where a row's kind came from, as the preview says it.
enum class KindSource {
    None,    // "Без вида"
    Rule,    // "по правилу"
    File,    // the statement's own category (QIF): "из выписки"
    History, // the kind used most for the same counterpart: "как раньше"
    Similar, // the kind of an alike earlier text: "похоже на ..."
    Typed,   // given in the preview by the user
};
struct KindProposal {
    QString kind;
    KindSource source = KindSource::None;
    QString like; // Similar: the earlier counterpart
};
// Rules first, then the statement's own category, then the same counterpart in the history, then
// an alike text. history may be null.
KindProposal proposeKind(const std::vector<KindRule>& rules, const KindHistory* history, const StatementRow& row);
// "по правилу", "как раньше", "похоже на \"...\"", "из выписки"; empty for None and Typed.
QString kindSourceText(const KindProposal& proposal);

struct ImportRow {
    StatementRow row;
    QString kind;
    bool duplicate = false; // the household already holds it
    bool ticked = true;     // to be written
    KindSource source = KindSource::None;
    QString like;           // KindSource::Similar: the earlier counterpart
    QString account;        // the household account it is written to; empty: none chosen yet
    QString heldOn;         // a duplicate: the account holding it
    QString transferWith;   // a duplicate that is a half of a transfer: the transfer's other account
};

// How far apart a bank's date and the date the user entered may be for one operation.
inline constexpr int kDuplicateDays = 3;

// The preview: each row with its kind (proposeKind), duplicates marked and unticked, zero amounts
// unticked. A row goes to the household account its statement section names (a QIF file of
// several accounts) when there is one of that name, else to account (which may be empty). A row is
// a duplicate of an entry of any account of the same currency, dated at most kDuplicateDays apart,
// of the same amount (income for money in, expense for money out), whose description or comment is
// similar to the row's text or kind; or of a transfer half of the row's own account of that amount
// and date, whatever its text (the bank's words for a transfer are not ours). Each entry stands for
// one row at most, the nearest in date on the row's own account first. Reads a few statements.
std::vector<ImportRow> previewImport(const Database& db, const QString& account, const std::vector<StatementRow>& rows,
                                     const std::vector<KindRule>& rules, const KindHistory* history = nullptr,
                                     ReadControl* control = nullptr);
// The rows' accounts anew for another chosen account (rows of a named section keep theirs).
void chooseAccount(const Database& db, std::vector<ImportRow>& rows, const QString& account);
// The statement accounts a file names, each once, in order; none or one for most files.
QStringList statementAccounts(const std::vector<StatementRow>& rows);

// The comment an imported entry keeps: the bank's text, at most 250 characters.
QString importComment(const QString& text);

// The kinds of the ticked rows that their book (income or expense by the row's sign) lacks, each
// once, in the order first met: the window asks once before they are added.
struct NewKind {
    bool income = false;
    QString name;
    bool operator==(const NewKind&) const = default;
};
std::vector<NewKind> newKinds(const Database& db, const std::vector<ImportRow>& rows);

// Ticked rows without a kind: the window and the command line ask before writing them.
int unfiledCount(const std::vector<ImportRow>& rows);

// Writes the ticked rows as income and expense entries of their accounts (ImportRow::account, or
// account where that is empty; description = kind, comment = the bank's text, which later imports
// learn from) in one transaction, and, with addKinds, adds the kinds the books lack to them. A row
// that cannot be written (amount zero or above the largest, a reserved kind, no such account)
// throws StatementError with its line and nothing is written; so does "Отмена" through control
// (StatementCancelled). Returns the number of entries.
int importRows(Database& db, const QString& account, const std::vector<ImportRow>& rows, bool addKinds = true,
               ReadControl* control = nullptr);

} // namespace vx::store
