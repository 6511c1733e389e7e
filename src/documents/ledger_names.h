#pragma once

#include <QString>

// The household's texts as names in a plain-text double-entry journal (ledger, hledger). Both
// escapings are reversible: a name that needs nothing stays as it is, and every other character
// that would change what the readers take is written "%XX" (its code in hex; "%uXXXX" past
// U+00FF), "%" itself included. So two different texts never meet in one name, and no text ends
// its line or starts another.
namespace vx::documents {

// One level of an account name. Escaped: ":" (a level), "%", a control character, a tab, a
// space that leads, ends or follows another (two blanks end the name), "(" or "[" first (kept
// for the program's own names such as "(без вида)"). An empty text gives emptyName.
QString ledgerAccountPart(const QString& text, const QString& emptyName);

// A commodity, always quoted. Escaped: the quote, ";" (a note to hledger), "\" (an escape to
// ledger), "%", a control character, "(" first. An empty text gives "(без обозначения)".
QString ledgerCommodity(const QString& text);

} // namespace vx::documents
