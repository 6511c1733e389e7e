#pragma once

#include <QDate>
#include <QString>

namespace vx::tools {

// The account of the demo household the demo statements belong to (roubles).
inline const QString kStatementAccount = QStringLiteral("Счет в банке");

// Writes demo-statement.ofx (the 30 days up to lastDate) and demo-statement.csv (the 30 days
// before those) into folder, for the account kStatementAccount of the household at path: bank
// texts that rules can sort into kinds, and a few operations the household already holds, so the
// preview shows duplicates. Deterministic for the same household and date.
void writeDemoStatements(const QString& householdPath, const QString& folder, const QDate& lastDate);

} // namespace vx::tools
