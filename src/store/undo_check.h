#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

// What taking a step back or again may not leave behind, for undo.cpp. A changeset conflicts only
// on the rows it holds; rows another copy of the program wrote since that name the same accounts
// (a transfer to a renamed account, a new account under a name a rename gives back, an entry on
// an account since deleted) are seen only by looking at the names afterwards.
namespace vx::store {

class Database;
class UndoRules;

// The household's rules for undo and redo: the functions below, and a rename's entries moved by
// renameEntries. Passed to UndoHistory::undo and redo.
const UndoRules& undoRules();

namespace undo_check {

// The account names a changeset's rows carry, old and new values: the accounts' own names, the
// account of entries, debts and plans, and the account a transfer half's description names.
QSet<QString> namesIn(Database& db, const QByteArray& changeset);

// What is wrong around those names: two accounts whose names the program takes for one, rows
// naming an account that does not exist, an account's totals past the counter. Taken before and
// after a step is applied; a fault the step adds refuses it.
QSet<QString> faults(Database& db, const QSet<QString>& names);

// Whether exactly `entries` entries name the account, none of them written after the entry
// lastId. IDs only grow, so an entry written since is always seen.
bool sameEntries(Database& db, const QString& account, qint64 entries, qint64 lastId);

} // namespace undo_check
} // namespace vx::store
