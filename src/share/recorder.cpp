/*
 * Records each committed action on the shared tables as this computer's next change. Defining the
 * two macros before including sqlite3.h exposes its session and preupdate-hook declarations. The
 * Recorder registers as the connection's change listener. begun opens a session limited by
 * sharedTable, pause turns recording off and on with a nesting count, and renamed collects
 * renames. Inside the still-open transaction, beforeCommit passes the changeset and renames to
 * keepOwnChange, which stamps every touched row and stores the change in share_out with written =
 * 0. committed and rolledBack then drop the session, and readOwnChange later reads a stored change
 * back.
 */
#ifndef SQLITE_ENABLE_SESSION
#define SQLITE_ENABLE_SESSION
#endif
#ifndef SQLITE_ENABLE_PREUPDATE_HOOK
#define SQLITE_ENABLE_PREUPDATE_HOOK
#endif
#include <sqlite3.h>

#include "share/recorder.h"

#include "file/database.h"
#include "share/clock.h"
#include "share/follow.h"
#include "share/ops.h"
#include "share/stamps.h"
#include "share/state.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <QDataStream>
#include <QIODevice>
#include <cstring>

namespace vx::share {

namespace {

// Session table filter: a nonzero result records the table, so only tables in sharedTables are
// tracked. The context pointer is not used.
int sharedTable(void*, const char* table)
{
    return sharedTables().contains(QString::fromUtf8(table));
}

} // namespace

Recorder::Recorder(store::Database& db, std::function<void()> committed)
    : m_db(db), m_committed(std::move(committed))
{
    // Registering on the raw handle is what routes this connection's begin, commit and rollback
    // events here. The destructor unregisters before dropping the session.
    store::setChangeListener(m_db.sql().getHandle(), this);
}

Recorder::~Recorder()
{
    store::setChangeListener(m_db.sql().getHandle(), nullptr);
    drop();
}

// Ends one transaction's recording: it deletes the session, forgets the renames and resets the
// pause count, so every transaction starts unpaused.
void Recorder::drop()
{
    if (m_session)
        sqlite3session_delete(m_session);
    m_session = nullptr;
    m_renames.clear();
    m_paused = 0;
}

void Recorder::begun()
{
    drop();
    sqlite3* handle = m_db.sql().getHandle();
    // With a nullptr table name, attach takes every table of main. The filter installed just
    // before narrows that to the shared ones.
    int rc = sqlite3session_create(handle, "main", &m_session);
    if (rc == SQLITE_OK) {
        sqlite3session_table_filter(m_session, sharedTable, nullptr);
        rc = sqlite3session_attach(m_session, nullptr);
    }
    // On failure, drop leaves m_session null again, so later hooks skip recording for this
    // transaction.
    if (rc != SQLITE_OK) {
        drop();
        throw SQLite::Exception(handle, rc);
    }
}

void Recorder::pause(bool paused)
{
    // This is a count, not a flag. Two pause(true) calls and one pause(false) leave m_paused at 1,
    // so recording stays off.
    m_paused += paused ? 1 : -1;
    // Without a session only the count changes, and begun's drop resets it to 0.
    if (m_session)
        sqlite3session_enable(m_session, m_paused > 0 ? 0 : 1);
}

void Recorder::renamed(const QString& what, const QString& from, const QString& to)
{
    m_renames << Rename{what, from, to};
}

void Recorder::beforeCommit()
{
    // The flag is reset first, so committed reports only a change kept by this transaction.
    m_kept = false;
    if (!m_session)
        return;
    QByteArray changeset;
    // An empty session may still come with renames, so the changeset stays empty and keepOwnChange
    // decides whether anything is kept.
    if (!sqlite3session_isempty(m_session)) {
        int size = 0;
        void* data = nullptr;
        const int rc = sqlite3session_changeset(m_session, &size, &data);
        if (rc != SQLITE_OK) {
            // The buffer is freed on the error path too, before throwing.
            sqlite3_free(data);
            throw SQLite::Exception(m_db.sql().getHandle(), rc);
        }
        changeset = QByteArray(static_cast<const char*>(data), size);
        sqlite3_free(data);
    }
    // This runs before the commit, so the share_out row and the row stamps land in the action's
    // own transaction.
    m_kept = keepOwnChange(m_db, changeset, m_renames).has_value();
}

void Recorder::committed()
{
    // The callback fires after the session is gone, and only when beforeCommit kept a change.
    drop();
    if (m_kept && m_committed)
        m_committed();
    m_kept = false;
}

void Recorder::rolledBack()
{
    drop();
    m_kept = false;
}

QByteArray encodeOwn(const Change& c)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    s << c.seen << encodeBody(c);
    return out;
}

// household and device are not stored per change. They come from the current share state, while
// hlc comes from its own column.
std::optional<Change> readOwnChange(SQLite::Database& sql, qint64 seq)
{
    const auto state = readState(sql);
    if (!state)
        return std::nullopt;
    SQLite::Statement q(sql, "SELECT hlc, body FROM share_out WHERE seq = ?");
    q.bind(1, static_cast<int64_t>(seq));
    if (!q.executeStep())
        return std::nullopt;
    Change c;
    c.household = state->household;
    c.device = state->device;
    c.seq = seq;
    c.hlc = q.getColumn(0).getInt64();
    const QByteArray own(static_cast<const char*>(q.getColumn(1).getBlob()), q.getColumn(1).getBytes());
    QDataStream s(own);
    s.setVersion(QDataStream::Qt_6_0);
    QByteArray body;
    s >> c.seen >> body;
    // A stream error or a body that will not decode gives nothing, as a missing seq does.
    if (s.status() != QDataStream::Ok || !decodeBody(body, c))
        return std::nullopt;
    return c;
}

std::optional<Change> keepOwnChange(store::Database& db, const QByteArray& changeset, const QList<Rename>& renames)
{
    // Neither rows nor renames changed, so no seq is used up.
    if (changeset.isEmpty() && renames.isEmpty())
        return std::nullopt;
    SQLite::Database& sql = db.sql();
    const auto state = readState(sql);
    if (!state)
        return std::nullopt;
    Change c;
    c.household = state->household;
    c.device = state->device;
    // The next seq follows the largest in share_out: with seqs 1..7 kept it is 8, and with an
    // empty table it is 1.
    c.seq = lastOwnSeq(sql) + 1;
    // tick advances the stored clock against the wall clock. setClock at the end stores the new
    // value.
    c.hlc = tick(state->clock, nowMs());
    // seen lists how far each series had been taken in when this change was made. The others'
    // ready check waits on it.
    c.seen = seenSeries(sql);
    c.changeset = changeset;
    c.renames = renames;
    const Stamp stamp{c.hlc, c.device};
    for (const Op& op : readOps(changeset)) {
        RowStamps stamps = readStamps(sql, op.table, op.id);
        if (op.kind == Op::Update) {
            const QStringList& columns = columnsOf(sql, op.table);
            // Only changed columns from index 1 up receive this change's stamp. Index 0 is never
            // stamped.
            for (int i = 1; i < op.changed.size(); ++i)
                if (op.changed[i])
                    stamps.columns.insert(columns.value(i), stamp);
            // The row as it stands after the update travels with the change. readRow returns an
            // empty list for a missing row, so a size mismatch leaves it out.
            RowImage image{op.table, op.id, columns, readRow(sql, op.table, op.id)};
            if (image.values.size() == image.columns.size())
                c.updated << image;
        } else {
            // An insert or delete restamps the whole row. Column stamps are dropped, gone is set
            // only for a delete, and bornSeq becomes this change's seq.
            stamps.row = stamp;
            stamps.columns.clear();
            stamps.gone = op.kind == Op::Delete;
            stamps.bornSeq = c.seq;
        }
        writeStamps(sql, op.table, op.id, stamps);
    }
    for (const Rename& r : renames) {
        keepRename(sql, c, r);
    }
    // written = 0 marks the change as not yet in the folder, and writeOwn sets it once the file is
    // whole.
    SQLite::Statement q(sql, "INSERT INTO share_out (seq, hlc, body, written) VALUES (?, ?, ?, 0)");
    const QByteArray body = encodeOwn(c);
    q.bind(1, static_cast<int64_t>(c.seq));
    q.bind(2, static_cast<int64_t>(c.hlc));
    q.bind(3, body.constData(), int(body.size()));
    q.exec();
    setClock(sql, c.hlc);
    return c;
}

} // namespace vx::share
