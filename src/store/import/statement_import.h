#pragma once

#include "store/import/statement.h"

#include <QString>
#include <vector>

// A statement's rows matched against one account: kinds by the user's rules, rows the account
// already holds marked as duplicates, and the chosen rows written as entries in one transaction.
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

// The rules and the CSV layout as the settings keep them (JSON text). Unreadable text gives no
// rules and the default layout.
QString rulesToText(const std::vector<KindRule>& rules);
std::vector<KindRule> rulesFromText(const QString& text);
QString csvOptionsToText(const CsvOptions& options);
CsvOptions csvOptionsFromText(const QString& text);

// Texts alike enough to be the same operation: one holds the other, or at least half of their
// words are shared. Letter case, ё/е and punctuation do not count.
bool similarTexts(const QString& a, const QString& b);

struct ImportRow {
    StatementRow row;
    QString kind;
    bool duplicate = false; // the account already holds it
    bool ticked = true;     // to be written
};

// The preview: each row with its kind, duplicates marked and unticked, zero amounts unticked. A
// row is a duplicate of an entry of the account with the same date and amount (income for money
// in, expense for money out) whose description or comment is similar to the row's text or kind;
// each entry stands for one row at most. Reads one statement.
std::vector<ImportRow> previewImport(const Database& db, const QString& account, const std::vector<StatementRow>& rows,
                                     const std::vector<KindRule>& rules);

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

// Writes the ticked rows as income and expense entries of the account (description = kind,
// comment = the bank's text) in one transaction, and, with addKinds, adds the kinds the books
// lack to them. A row that cannot be written (amount zero or above the largest, a reserved kind,
// no such account) throws StatementError with its line and nothing is written. Returns the number
// of entries.
int importRows(Database& db, const QString& account, const std::vector<ImportRow>& rows, bool addKinds = true);

} // namespace vx::store
