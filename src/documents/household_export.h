#pragma once

#include "documents/text_out.h"

#include <QString>

namespace vx::store {
class Database;
}

// The whole household in formats other programs read: a plain-text double-entry journal, QIF with
// one section per account, and CSV with one row per entry. Each writes as it reads: the entries
// are stepped one at a time and the text goes to out in blocks of a few hundred kilobytes, so a
// household of any size costs the same memory. Each throws StoreError when an entry's date cannot
// be read (the other program would refuse the file or misplace the entry); what out was given
// before is then to be thrown away, as the document writer does with its temporary file.
namespace vx::documents {

// Accounts are "Активы:NAME" in their currency as commodity; kinds "Доходы:KIND" and
// "Расходы:KIND" ("(без вида)" for none); debts "Долги:Вам должны" and "Долги:Вы должны"; the
// opening balances come from "Капитал:Начальные остатки". Names and commodities are escaped
// reversibly (ledger_names.h), so each account of the household is one account of the journal and
// no text of it becomes a line of its own. A transfer is one transaction with both halves, the
// received amount priced at what was paid (@@) when the currencies differ.
void writeHouseholdJournal(const store::Database& db, const TextOut& out);

// "!Account" with the name and type, then "!Type:Bank" with the opening balance as the first record
// (L[NAME]) and every entry signed; a transfer names the other account as [ACCOUNT].
void writeHouseholdQif(const store::Database& db, const TextOut& out);

// Дата;Счет;Описание;Приход;Расход;Валюта;Комментарий, one row per entry in date order, as
// csvRecord writes a record (amounts as numbers).
void writeHouseholdCsv(const store::Database& db, const TextOut& out);

// The same into one string: for tests and small households.
QString householdJournal(const store::Database& db);
QString householdQif(const store::Database& db);
QString householdCsv(const store::Database& db);

} // namespace vx::documents
