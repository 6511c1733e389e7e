/*
 * Reads and writes share_rows, which records the change that last wrote each row and each of its
 * columns. The row's stamp sits in plain columns. gone, bornSeq and the column stamps go in a
 * Qt-streamed blob, which is NULL when all three are at their defaults.
 */
#include "share/stamps.h"

#include <QDataStream>
#include <QIODevice>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>

namespace vx::share {

Stamp RowStamps::latest() const
{
    // The result is the highest of the row stamp and every column stamp, under Stamp's ordering.
    Stamp out = row;
    for (const Stamp& s : columns)
        out = std::max(out, s);
    return out;
}

RowStamps readStamps(SQLite::Database& db, const QString& table, qint64 id)
{
    RowStamps out;
    SQLite::Statement q(db, "SELECT hlc, device, cols FROM share_rows WHERE tbl = ? AND id = ?");
    q.bind(1, table.toStdString());
    q.bind(2, static_cast<int64_t>(id));
    // No entry gives default stamps, so the row counts as never stamped.
    if (!q.executeStep())
        return out;
    out.row = {q.getColumn(0).getInt64(), q.getColumn(1).getInt64()};
    if (q.getColumn(2).isNull())
        return out;
    const QByteArray blob(static_cast<const char*>(q.getColumn(2).getBlob()), q.getColumn(2).getBytes());
    QDataStream s(blob);
    s.setVersion(QDataStream::Qt_6_0);
    qint32 count = 0;
    s >> out.gone >> out.bornSeq >> count;
    // The loop stops at a stream error, so a short blob yields the columns read up to that point.
    for (qint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        QString column;
        Stamp stamp;
        s >> column >> stamp.hlc >> stamp.device;
        out.columns.insert(column, stamp);
    }
    return out;
}

void writeStamps(SQLite::Database& db, const QString& table, qint64 id, const RowStamps& stamps)
{
    SQLite::Statement q(db, "INSERT OR REPLACE INTO share_rows (tbl, id, hlc, device, cols) VALUES (?, ?, ?, ?, ?)");
    q.bind(1, table.toStdString());
    q.bind(2, static_cast<int64_t>(id));
    q.bind(3, static_cast<int64_t>(stamps.row.hlc));
    q.bind(4, static_cast<int64_t>(stamps.row.device));
    // Nothing beyond the row stamp is stored as NULL, and readStamps turns NULL back into
    // defaults.
    if (stamps.columns.isEmpty() && !stamps.gone && stamps.bornSeq == 0) {
        q.bind(5);
    } else {
        QByteArray blob;
        QDataStream s(&blob, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_0);
        s << stamps.gone << stamps.bornSeq << qint32(stamps.columns.size());
        for (auto it = stamps.columns.begin(); it != stamps.columns.end(); ++it)
            s << it.key() << it.value().hlc << it.value().device;
        q.bind(5, blob.constData(), int(blob.size()));
    }
    q.exec();
}

} // namespace vx::share
