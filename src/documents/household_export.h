#pragma once

#include "store/household_books.h"

#include <QString>

// The whole household in formats other programs read: a plain-text double-entry journal, QIF with
// one section per account, and CSV with one row per entry. Each throws StoreError when an entry's
// date cannot be read (the other program would refuse the file or misplace the entry).
namespace vx::documents {

// Accounts are "Активы:NAME" in their currency as commodity; kinds "Доходы:KIND" and
// "Расходы:KIND"; debts "Долги:Вам должны" and "Долги:Вы должны"; the opening balances come from
// "Капитал:Начальные остатки". A transfer is one transaction with both halves, the received
// amount priced at what was paid (@@) when the currencies differ.
QString householdJournal(const store::HouseholdBooks& books);

// "!Account" with the name and type, then "!Type:Bank" with the opening balance as the first record
// (L[NAME]) and every entry signed; a transfer names the other account as [ACCOUNT].
QString householdQif(const store::HouseholdBooks& books);

// Дата;Счет;Описание;Приход;Расход;Валюта;Комментарий, one row per entry in date order, through
// csvRecord (amounts as numbers).
QString householdCsv(const store::HouseholdBooks& books);

} // namespace vx::documents
