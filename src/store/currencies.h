#pragma once

#include <QString>
#include <optional>
#include <vector>

// The reference book of currencies (valutes). The base currency is the one added first (lowest
// ID); its rate is 1 and stays 1, and it cannot be deleted.
namespace vx::store {

class Database;

struct Currency {
    qint64 id = 0;
    QString name;      // Наименование, unique
    QString sign;      // Обозначение, unique, shown after amounts
    double rate = 1.0; // worth of one unit in base-currency units, full precision
    bool base = false; // the first currency of the book
};

// What the currency editor hands in. Name and sign are trimmed of blanks around them; the rate
// is text as typed ("." or "," as point, up to 6 decimals kept).
struct CurrencyInput {
    QString name;
    QString sign;
    QString rateText;
};

enum class CurrencyField { Name, Sign, Rate };

// A refused input: the message box to show and the field to put the focus on.
struct CurrencyProblem {
    CurrencyField field = CurrencyField::Name;
    QString message;
    QString title;
};

// In stored order (ascending ID): the base currency first.
std::vector<Currency> listCurrencies(const Database& db);
std::optional<Currency> findCurrency(const Database& db, qint64 id);
// 0 when the book is empty.
qint64 baseCurrencyId(const Database& db);

// The rate cell of the currency grid: "По умолчанию" for the base currency, else rateText().
QString rateCellText(const Currency& currency);
// The rate field's text: a number with "." or ",", more than 6 decimals rounded to 6. Nothing
// else is a rate.
std::optional<double> parseRate(const QString& text);

// The editor's checks, in this order: every other currency top to bottom, its name then its sign
// against the input (exact, case-sensitive; both focus the name field); empty name; empty sign;
// a rate that is 0 or no positive number. editingId: the currency being changed, 0 for a new
// one. The rate is not checked where it is not used: for the base currency and for the first
// currency of an empty book, which becomes the base with rate 1.
[[nodiscard]] std::optional<CurrencyProblem> checkCurrency(const Database& db, const CurrencyInput& input, qint64 editingId = 0);

// Both run checkCurrency and throw StoreError with its message and title when it refuses.
// Returns the new currency's ID.
qint64 createCurrency(Database& db, const CurrencyInput& input);
// The base currency keeps rate 1. A rate text that shows the stored rate (rateText of it, or
// the stored rate to 6 decimals) keeps the stored rate exactly.
void changeCurrency(Database& db, qint64 id, const CurrencyInput& input);

// Throws StoreError when the currency may not be deleted: base currency first, then a currency
// that some account is kept in. The dialog asks its question only after this passes.
void ensureCurrencyDeletable(const Database& db, qint64 id);
// Checks as above, then deletes.
void deleteCurrency(Database& db, qint64 id);

} // namespace vx::store
