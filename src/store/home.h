#pragma once

#include "store/accounts.h"

#include <QDate>
#include <QString>
#include <array>
#include <vector>

namespace vx::store {

class Database;

inline const QString kOwedToYou = QStringLiteral("Вам должны");
inline const QString kYouOwe = QStringLiteral("Вы должны");
inline const QString kRepaid = QStringLiteral("Погашен");
inline constexpr int kHomeAccountRows = 21;

// Everything the home page shows about an open file. Index 0 is "Вам должны", 1 "Вы должны".
struct HomeSummary {
    std::vector<AccountBalance> accounts; // the first kHomeAccountRows in name order
    std::array<QString, 2> debtTotals;    // "#0.00 sign" items joined by ", "; "0.00" when none
    std::array<bool, 2> debtDue{};        // some debt with an outstanding amount is due by today
    bool planDue = false;                 // some planned entry is due by today
};

// A fixed number of statements, whatever the number of accounts, debts or entries.
HomeSummary loadHomeSummary(Database& db, const QDate& today);

} // namespace vx::store
