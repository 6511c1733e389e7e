#pragma once

#include "share/clock.h"

#include <QMap>
#include <QString>

namespace SQLite { class Database; }

namespace vx::share {

// Which change last wrote a row (share_rows): the stamp of the change that made it, and of the
// later changes that wrote some of its columns. A row never stamped (it was in the household when
// it was first shared) is older than any change.
struct RowStamps {
    Stamp row;
    QMap<QString, Stamp> columns;
    bool gone = false; // deleted; the stamp is the deletion's
    qint64 bornSeq = 0; // the change (of row.device) that made this row; 0: made before sharing
    Stamp of(const QString& column) const { return columns.value(column, row); }
    Stamp latest() const;
};

RowStamps readStamps(SQLite::Database& db, const QString& table, qint64 id);
void writeStamps(SQLite::Database& db, const QString& table, qint64 id, const RowStamps& stamps);

} // namespace vx::share
