#pragma once

#include "store/import/statement.h"

#include <QByteArray>
#include <QString>

// Which of the bank's accounts a statement is about, so that the import can offer the household
// account the user chose for it before.
namespace vx::store {

// The bank's own account number or name from the head of a statement file: OFX/QFX <ACCTID>, QIF
// the N line of an !Account record. Empty when the file names none (CSV never does). The head is
// enough: both formats name the account before the operations.
QString statementAccountId(const QByteArray& head, StatementFormat format);

// A household account for a statement account never imported before: the one of the same name
// (letter case aside), else the one whose name holds the last four digits of the statement's
// number, else the one whose name the statement's account holds. Empty when none or several fit.
QString matchingAccount(const QStringList& accounts, const QString& statementId);

// The bytes statementAccountId looks at.
inline constexpr qint64 kStatementHeadBytes = 64 * 1024;

} // namespace vx::store
