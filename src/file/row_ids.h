#pragma once

#include <optional>

struct sqlite3;
namespace SQLite { class Database; class Statement; }

namespace vx::store {

// IDs of new rows. A household shared with other computers gives each computer a range of its
// own (its number in the high bits), so rows made on two computers never take the same ID and a
// changeset carries its rows' IDs unchanged; a household not shared lets SQLite choose, as always.
inline constexpr int kDeviceIdShift = 40;
inline constexpr long long kMaxDevice = (1LL << 20) - 1;

// The ID for a new row of table, or nothing to let SQLite choose. Inside a write transaction,
// so the range's counter rolls back with the row.
std::optional<long long> newRowId(SQLite::Database& db, const char* table);
// Binds newRowId's answer to parameter index of q (NULL lets SQLite choose).
void bindNewRowId(SQLite::Statement& q, int index, SQLite::Database& db, const char* table);
// Drops what is remembered of the connection's ranges (each outermost transaction begins afresh).
void forgetRowIds(sqlite3* connection);

} // namespace vx::store
