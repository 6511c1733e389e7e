#pragma once

#include "generator.h"

#include <QDate>
#include <QString>
#include <vector>

namespace vx::tools {

// The account of the demo household the demo statements belong to (roubles).
inline const QString kStatementAccount = QStringLiteral("Счет в банке");

// Writes demo-statement.ofx (the 30 days up to lastDate) and demo-statement.csv (the 30 days
// before those) into folder, for the account kStatementAccount of the household at path: bank
// texts that rules can sort into kinds, and a few operations the household already holds, so the
// preview shows duplicates. Deterministic for the same household and date.
void writeDemoStatements(const QString& householdPath, const QString& folder, const QDate& lastDate);

// The held-back month as the bank's OFX statement at path (account number 40817810000000000042),
// and beside it path + ".kinds.csv": "строка;вид" for each operation, the kind the generator gave
// it, to measure an import against.
void writeHeldBackStatement(const std::vector<HeldBackRow>& rows, const QString& path);

} // namespace vx::tools
