#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace SQLite { class Database; }

namespace vx::share {

// A shared household's place in its folder (share_state): which household, this computer's
// number, the folder, the key its change files are sealed with and the
// clock of its last change made or seen.
struct ShareState {
    QString household;
    qint64 device = 0;
    QString folder;
    QByteArray secret;
    qint64 clock = 0;
};

// Nothing for a household not shared (or of a version without the tables).
std::optional<ShareState> readState(SQLite::Database& db);
void writeState(SQLite::Database& db, const ShareState& state);
void setClock(SQLite::Database& db, qint64 clock);

// The others' changes taken in: computer -> last seq.
QMap<qint64, qint64> seenSeries(SQLite::Database& db);
void setSeen(SQLite::Database& db, qint64 device, qint64 seq);
// This computer's last seq (0 before its first change).
qint64 lastOwnSeq(SQLite::Database& db);

// The household's tables a change carries, in the order a changeset is applied in.
const QStringList& sharedTables();
// Their columns in stored order (ID first).
const QStringList& columnsOf(SQLite::Database& db, const QString& table);

} // namespace vx::share
