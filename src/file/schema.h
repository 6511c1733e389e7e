#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace SQLite { class Database; }

namespace vx::store {

// Marks a .vxl file as ours ("VXL5").
inline constexpr std::int32_t kApplicationId = 0x56584C35;
// 1: files without money.Комментарий; 2: without the kept totals; 3: without the budget;
// 4: without the search index; 5: without the sharing's tables; 6: the current layout.
inline constexpr int kSchemaVersion = 6;
// user_version holds the schema version in its low byte and the file's stamp (journal.h) in the
// 23 bits above it. Bit 31 stays clear: a program that reads the whole value as the version
// refuses a stamped file as newer instead of writing to it.
inline constexpr int kVersionBits = 8;

struct ColumnDef {
    const char* name;
    const char* type; // SQL type and constraints
};

struct TableDef {
    const char* name;
    std::vector<ColumnDef> columns;
    bool inNewFiles = true; // temp is made by the reports when they need it
};

// The eleven tables in the file's own order, columns in their stored order.
const std::vector<TableDef>& tableDefs();
const TableDef& tableDef(const char* name);
QString createTableSql(const TableDef& table);

// Writes every table but temp, the indexes, pass with "-", the application id and version.
void createSchema(SQLite::Database& db);
// Brings a file of an earlier version to the current layout. Idempotent. `progress` hears the
// search index's build in percent. Without `searchIndex` the file is brought up to date but for
// the index (a private copy read once: the search then scans).
void upgradeSchema(SQLite::Database& db, const std::function<void(int percent)>& progress = {},
                   bool searchIndex = true);

// Every object in sqlite_master is one of ours, its SQL word for word as SQLite stores ours
// (or as an older version of the file had it, which the upgrade brings up to date): no other
// table, column, constraint, index, trigger or view. Reads sqlite_master and writes nothing.
bool schemaIsOurs(SQLite::Database& db);
// True when every index of ours is in the file in its current form.
bool indexesAreCurrent(SQLite::Database& db);

// True when the totals table and every trigger that keeps it are in the file.
bool totalsAreKept(const SQLite::Database& db);
// Makes the totals table and its triggers anew and fills the table from money.
void rebuildTotals(SQLite::Database& db);
// Removes them (a bulk writer that rebuilds them once at the end).
void dropTotals(SQLite::Database& db);
// The search index: a trigram index of every entry's description and comment (money_search,
// contentless: it holds no text, only which entries hold which three letters), kept by triggers in
// the same statement as every write to money. Letter case is folded by the index, ё to е by the
// triggers, so whatever the search's folded text finds, the index names among its candidates.
inline constexpr const char* kSearchIndex = "money_search";
// True when the index and every trigger that keeps it are in the file.
bool searchIndexKept(const SQLite::Database& db);
// The step from version 4 to 5: makes the index and its triggers anew, filled from money.
void rebuildSearchIndex(SQLite::Database& db, const std::function<void(int percent)>& progress = {});
// Removes them (a bulk writer that rebuilds them once at the end).
void dropSearchIndex(SQLite::Database& db);

// True when every table a shared household keeps its sharing in (share_*) is in the file.
bool shareTablesKept(const SQLite::Database& db);

// Runs `run` with a SELECT of every account name in money with its income, expense and entry
// count, keyed as the kept totals are. When a sum passes the 64-bit counter it runs again with
// inexact (REAL) sums.
void withEntrySums(const std::function<void(const std::string& select)>& run);

// The schema version the file declares, its stamp aside.
int schemaVersion(SQLite::Database& db);
// Each keeps the other part of user_version.
void setSchemaVersion(SQLite::Database& db, int version);
void setStamp(SQLite::Database& db, std::uint32_t stamp);

QStringList columnNames(SQLite::Database& db, const QString& table);
bool tableExists(const SQLite::Database& db, const QString& table);

} // namespace vx::store
