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
// 1: files without money.Комментарий; 2: without the kept totals; 3: the current layout.
inline constexpr int kSchemaVersion = 3;

struct ColumnDef {
    const char* name;
    const char* type; // SQL type and constraints
};

struct TableDef {
    const char* name;
    std::vector<ColumnDef> columns;
    bool inNewFiles = true; // temp is made by the reports when they need it
};

// The ten tables in the file's own order, columns in their stored order.
const std::vector<TableDef>& tableDefs();
const TableDef& tableDef(const char* name);
QString createTableSql(const TableDef& table);

// Writes every table but temp, the indexes, pass with "-", the application id and version.
void createSchema(SQLite::Database& db);
// Brings a file of an earlier version to the current layout. Idempotent.
void upgradeSchema(SQLite::Database& db);

// Only our tables (with no column but ours), our indexes, our totals table and its triggers word
// for word, sqlite_sequence and sqlite_stat1: no other trigger, no views, no virtual tables.
// Reads sqlite_master and writes nothing.
bool schemaIsOurs(SQLite::Database& db);

// True when the totals table and every trigger that keeps it are in the file.
bool totalsAreKept(SQLite::Database& db);
// Makes the totals table and its triggers anew and fills the table from money.
void rebuildTotals(SQLite::Database& db);
// Removes them (a bulk writer that rebuilds them once at the end).
void dropTotals(SQLite::Database& db);
// Runs `run` with a SELECT of every account name in money with its income, expense and entry
// count, keyed as the kept totals are. When a sum passes the 64-bit counter it runs again with
// inexact (REAL) sums.
void withEntrySums(const std::function<void(const std::string& select)>& run);

QStringList columnNames(SQLite::Database& db, const QString& table);
bool tableExists(SQLite::Database& db, const QString& table);

} // namespace vx::store
