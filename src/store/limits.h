#pragma once

#include "store/money.h"

#include <QString>
#include <exception>
#include <optional>

// What the program's own rows and a household's amounts may never be.
namespace vx::store {

// The largest amount an entry, a debt, a repayment or a plan may hold. More than any household
// needs, and far enough from the 64-bit counter that sums over millions of rows cannot wrap.
inline constexpr Money kMaxAmount = Money::fromKopecks(99'999'999'999'999);

// The largest income or expense total an account may reach, either way. With an opening amount
// within kMaxAmount its balance stays inside the 64-bit counter, and the kept totals (which SQLite
// would silently turn into inexact REALs past the counter) stay whole numbers. About 90,000
// entries of the largest amount; a write that would pass it is refused.
inline constexpr Money kMaxAccountTotal = Money::fromKopecks(9'000'000'000'000'000'000);

// "Сумма не может быть больше 999999999999.99." for an amount beyond kMaxAmount either way.
bool exceedsMaxAmount(Money amount);
QString maxAmountMessage();

// Descriptions the program writes for its own rows: transfer halves, debt postings and
// repayments, transfers of deleted accounts. A kind the user types may not begin with one,
// or the row it makes would be taken for one of ours.
bool isReservedDescription(const QString& text);
// The prefix the text begins with, for the message.
std::optional<QString> reservedPrefixOf(const QString& text);
// "Вид не может начинаться со слов \"X\": так программа называет свои записи."
QString reservedKindMessage(const QString& prefix);

// "Итог записей счета \"X\" не может быть больше 90000000000000000.00." for a write that would
// take an account's totals past kMaxAccountTotal.
QString accountTotalMessage(const QString& account);

// "Суммы в файле слишком велики..." for a sum of stored amounts beyond the 64-bit counter,
// which only a damaged or foreign file can hold.
QString sumOverflowMessage();
// Turns that error into StoreError(sumOverflowMessage()); any other error is left to the caller.
void throwIfOverflow(const std::exception& sqliteError);

} // namespace vx::store
