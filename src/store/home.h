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

// The home page reads each section on its own, so a failing one leaves the others standing.
// Each is one statement, whatever the number of accounts, debts or entries.
std::vector<AccountBalance> homeAccounts(const Database& db);
std::array<QString, 2> homeDebtTotals(const Database& db);
std::array<bool, 2> homeDebtsDue(const Database& db, const QDate& today);
bool homePlanDue(const Database& db, const QDate& today);

// All four at once.
HomeSummary loadHomeSummary(const Database& db, const QDate& today);

} // namespace vx::store
