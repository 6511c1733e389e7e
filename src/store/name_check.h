#pragma once

#include <QStringList>

// Names no program of ours writes: a line break or another control character in an account's
// name, a currency's name or sign, a kind (in the books, the entries, the plans, the budget).
// Every input refuses them (controlCharacterProblem), so only a file written by something else
// holds one; `vexalor check` says where, and the exports never take such a text as a line of
// their own.
namespace vx::store {

class Database;

// One line per table and column holding such names, with how many rows and the first IDs:
// "Названия счетов: 2 (ID 3, 7)". Empty when there are none. Reads only.
QStringList namesWithControlCharacters(const Database& db);

} // namespace vx::store
