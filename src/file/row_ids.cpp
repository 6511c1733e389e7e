/*
 * Gives new rows IDs from this computer's own range when the household's share_state names a
 * device, or nothing so SQLite chooses. newRowId reads the device, takes the next ID for the table
 * from the range's highest used ID and share_ids, and writes the following ID back to share_ids
 * through the same connection. Inside a transaction, what it learned is cached per connection
 * handle in a map guarded by g_lock until forgetRowIds drops it.
 */
#include "file/row_ids.h"

#include <QHash>
#include <QMutex>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <map>
#include <sqlite3.h>
#include <string>

namespace vx::store {

namespace {

// What one transaction learned: the computer's number and the next ID of each table. Only
// inside a transaction, which WriteTransaction begins by forgetting it, so a rolled-back
// transaction's counters never outlive it.
struct Known {
    std::optional<long long> device;
    std::map<std::string, long long> next;
};
QMutex g_lock;
QHash<sqlite3*, Known>& knownIds()
{
    static QHash<sqlite3*, Known> map;
    return map;
}

std::optional<long long> readDevice(SQLite::Database& db)
{
    // Files without the sharing's tables have no share_state; checking first keeps the SELECT
    // below from failing.
    SQLite::Statement exists(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'share_state'");
    if (!exists.executeStep())
        return std::nullopt;
    SQLite::Statement q(db, "SELECT device FROM share_state WHERE id = 1");
    if (!q.executeStep() || q.getColumn(0).isNull())
        return std::nullopt;
    return q.getColumn(0).getInt64();
}

long long firstFree(SQLite::Database& db, const char* table, long long device)
{
    // With device 3, base is 3 << 40 = 3298534883328 and limit is 4 << 40, so the first ID offered
    // is 3298534883329.
    const long long base = device << kDeviceIdShift;
    const long long limit = base + (1LL << kDeviceIdShift);
    long long next = base + 1;
    {
        SQLite::Statement q(db, std::string("SELECT max(ID) FROM \"") + table + "\" WHERE ID >= ? AND ID < ?");
        q.bind(1, static_cast<int64_t>(base));
        q.bind(2, static_cast<int64_t>(limit));
        if (q.executeStep() && !q.getColumn(0).isNull())
            next = std::max<long long>(next, q.getColumn(0).getInt64() + 1);
    }
    // Never an ID this computer gave before and took back: another computer may still hold it.
    SQLite::Statement q(db, "SELECT next FROM share_ids WHERE tbl = ?");
    q.bind(1, table);
    if (q.executeStep())
        next = std::max<long long>(next, q.getColumn(0).getInt64());
    return next;
}

} // namespace

std::optional<long long> newRowId(SQLite::Database& db, const char* table)
{
    sqlite3* handle = db.getHandle();
    const bool inTransaction = sqlite3_get_autocommit(handle) == 0;
    Known fresh;
    {
        const QMutexLocker lock(&g_lock);
        // The cache is trusted only inside a transaction; outside one, the device is read afresh
        // on every call.
        if (inTransaction && knownIds().contains(handle))
            fresh = knownIds().value(handle);
        else
            fresh.device = readDevice(db);
    }
    if (!fresh.device) {
        // A missing device is cached too, so later calls in the same transaction skip readDevice.
        if (inTransaction) {
            const QMutexLocker lock(&g_lock);
            knownIds().insert(handle, fresh);
        }
        return std::nullopt;
    }
    auto found = fresh.next.find(table);
    // A cached counter spares the max(ID) and share_ids queries for each further row of the table.
    const long long id = found != fresh.next.end() ? found->second : firstFree(db, table, *fresh.device);
    SQLite::Statement keep(db, "INSERT INTO share_ids (tbl, next) VALUES (?, ?) "
                               "ON CONFLICT (tbl) DO UPDATE SET next = excluded.next");
    keep.bind(1, table);
    // Storing id + 1 keeps the ID from being given again even if its row is later deleted.
    keep.bind(2, static_cast<int64_t>(id + 1));
    keep.exec();
    fresh.next[table] = id + 1;
    if (inTransaction) {
        const QMutexLocker lock(&g_lock);
        knownIds().insert(handle, fresh);
    }
    return id;
}

void bindNewRowId(SQLite::Statement& q, int index, SQLite::Database& db, const char* table)
{
    if (const auto id = newRowId(db, table))
        q.bind(index, static_cast<int64_t>(*id));
    else
        q.bind(index);
}

void forgetRowIds(sqlite3* connection)
{
    const QMutexLocker lock(&g_lock);
    knownIds().remove(connection);
}

} // namespace vx::store
