#pragma once

#include <QStringList>

// Amounts no version of the program writes: what `vexalor check` says of the money, debts,
// repayments, plans and opening amounts of a household. Reads only.
namespace vx::store {

class Database;

// A line per row whose amount is not a whole number of kopecks, is negative where the program
// writes none, or lies beyond the largest amount (kMaxAmount; the kept sums of a debt beyond an
// account's largest total). The row is named by its ID and what shows it on the pages. Past
// kRowsSaidPerColumn rows of one column the rest are counted in one line.
QStringList impossibleAmounts(const Database& db);

inline constexpr int kRowsSaidPerColumn = 20;

} // namespace vx::store
