#pragma once

#include "share/change.h"

#include <QString>
#include <utility>
#include <vector>

namespace SQLite { class Database; }
namespace vx::store { class Database; }

namespace vx::share {

// Renames of accounts and kinds, so every computer ends with the same names whatever order the
// changes came in. A rename taken in from another computer moves every row of the old name here
// (each was written before or beside the rename, never after seeing it); a row another computer
// wrote without having seen a rename (its change's series say so) takes the new name as it
// arrives. A row written after seeing a rename keeps the name it was given.

// Keeps a rename for the rows still to come (share_renames).
void keepRename(SQLite::Database& db, const Change& change, const Rename& rename);
// Every row of the old name takes the new one.
void followRename(store::Database& db, const Rename& rename);
// The rows change wrote (table, ID) take the names of the renames it had not seen.
void renameUnseen(store::Database& db, const Change& change, const std::vector<std::pair<QString, qint64>>& written);

} // namespace vx::share
