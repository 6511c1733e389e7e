/*
 * Keeps the share bookkeeping tables. share_state has a single row with id 1, share_in holds the
 * last seq taken in per device, and share_out holds this computer's own changes. Also holds the
 * fixed list of shared tables and a per-process cache of their column names.
 */
#include "share/state.h"

#include "file/schema.h"

#include <QHash>
#include <QMutex>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace vx::share {

std::optional<ShareState> readState(SQLite::Database& db)
{
    // An unshared household has no share_state table, so it gives nothing rather than a query
    // error.
    if (!store::tableExists(db, QStringLiteral("share_state")))
        return std::nullopt;
    SQLite::Statement q(db, "SELECT household, device, folder, secret, clock FROM share_state WHERE id = 1");
    if (!q.executeStep())
        return std::nullopt;
    ShareState s;
    s.household = QString::fromStdString(q.getColumn(0).getString());
    s.device = q.getColumn(1).getInt64();
    s.folder = QString::fromStdString(q.getColumn(2).getString());
    // A NULL secret reads as an empty array, and writeState stores an empty one back as NULL.
    if (!q.getColumn(3).isNull())
        s.secret = QByteArray(static_cast<const char*>(q.getColumn(3).getBlob()), q.getColumn(3).getBytes());
    s.clock = q.getColumn(4).getInt64();
    return s;
}

void writeState(SQLite::Database& db, const ShareState& s)
{
    SQLite::Statement q(db, "INSERT OR REPLACE INTO share_state (id, household, device, folder, secret, clock) "
                            "VALUES (1, ?, ?, ?, ?, ?)");
    q.bind(1, s.household.toStdString());
    q.bind(2, static_cast<int64_t>(s.device));
    q.bind(3, s.folder.toStdString());
    if (s.secret.isEmpty())
        q.bind(4);
    else
        q.bind(4, s.secret.constData(), int(s.secret.size()));
    q.bind(5, static_cast<int64_t>(s.clock));
    q.exec();
}

void setClock(SQLite::Database& db, qint64 clock)
{
    // max keeps the clock from moving back: with 500 stored, setting 400 leaves 500.
    SQLite::Statement q(db, "UPDATE share_state SET clock = max(clock, ?) WHERE id = 1");
    q.bind(1, static_cast<int64_t>(clock));
    q.exec();
}

QMap<qint64, qint64> seenSeries(SQLite::Database& db)
{
    QMap<qint64, qint64> out;
    SQLite::Statement q(db, "SELECT device, seq FROM share_in");
    while (q.executeStep())
        out.insert(q.getColumn(0).getInt64(), q.getColumn(1).getInt64());
    return out;
}

void setSeen(SQLite::Database& db, qint64 device, qint64 seq)
{
    // The upsert keeps the larger seq, so a device's entry never moves back.
    SQLite::Statement q(db, "INSERT INTO share_in (device, seq) VALUES (?, ?) "
                            "ON CONFLICT (device) DO UPDATE SET seq = max(seq, excluded.seq)");
    q.bind(1, static_cast<int64_t>(device));
    q.bind(2, static_cast<int64_t>(seq));
    q.exec();
}

qint64 lastOwnSeq(SQLite::Database& db)
{
    // An empty share_out gives 0, so the first own change is seq 1.
    return db.execAndGet("SELECT IFNULL(max(seq), 0) FROM share_out").getInt64();
}

const QStringList& sharedTables()
{
    // Referenced rows before the rows that name them.
    static const QStringList tables = {
        QStringLiteral("valutes"), QStringLiteral("accounts"), QStringLiteral("spr_prih"), QStringLiteral("spr_rash"),
        QStringLiteral("money"),   QStringLiteral("loans"),    QStringLiteral("loans_T"),  QStringLiteral("plan"),
        QStringLiteral("budget"),
    };
    return tables;
}

const QStringList& columnsOf(SQLite::Database& db, const QString& table)
{
    // The layout is fixed for a version of the file; every connection sees the same columns.
    static QMutex lock;
    static QHash<QString, QStringList> known;
    // The mutex guards lookup and insertion, and each table's column names are read from the
    // database once per process.
    const QMutexLocker locked(&lock);
    auto found = known.find(table);
    if (found == known.end())
        found = known.insert(table, store::columnNames(db, table));
    return *found;
}

} // namespace vx::share
