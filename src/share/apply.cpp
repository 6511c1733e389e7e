/*
 * Applies a Change received from another device to the local database. Applier walks the change's
 * row operations on shared tables and decides each by stamps built from the change's hlc and
 * device, compared with the row's stored stamps. Whenever a version loses, whether local or
 * incoming, it is stored through recordConflict and counted. applyChange then runs the renames,
 * records the change's sequence as seen from its device, and advances the local clock.
 */
#include "share/apply.h"

#include "file/change_listener.h"
#include "file/database.h"
#include "share/clock.h"
#include "share/conflicts.h"
#include "share/follow.h"
#include "share/ops.h"
#include "share/stamps.h"
#include "share/state.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace vx::share {

namespace {

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The columns that name a row in its book besides its ID: two computers may each make "Карта".
QStringList naturalKey(const QString& table)
{
    // Tables not named here have no natural key, so rival never searches them for a clash. Budget
    // rows clash by month, type and kind together.
    if (table == QLatin1String("accounts"))
        return {QStringLiteral("Название")};
    if (table == QLatin1String("spr_prih") || table == QLatin1String("spr_rash"))
        return {QStringLiteral("Вид")};
    if (table == QLatin1String("budget"))
        return {QStringLiteral("Месяц"), QStringLiteral("Тип"), QStringLiteral("Вид")};
    return {};
}

class Applier {
public:
    // Every op of one change carries this one stamp.
    Applier(store::Database& db, const Change& c) : m_sql(db.sql()), m_change(c), m_stamp{c.hlc, c.device} {}

    std::vector<std::pair<QString, qint64>> written; // rows this change wrote

    int run()
    {
        // Ops on tables outside the shared set are skipped without a trace.
        for (const Op& op : readOps(m_change.changeset)) {
            if (!sharedTables().contains(op.table))
                continue;
            // Columns are re-read per op because one change may touch several tables. A mismatch
            // in column count throws SQLITE_MISMATCH, which leaves the whole run.
            m_columns = columnsOf(m_sql, op.table);
            if (op.before.size() != m_columns.size())
                throw SQLite::Exception("a change of another layout", SQLITE_MISMATCH);
            switch (op.kind) {
            case Op::Insert: insert(op); break;
            case Op::Update: update(op); break;
            case Op::Delete: remove(op); break;
            }
        }
        return m_conflicts;
    }

private:
    void lost(const Stamp& stamp, const QString& table, qint64 id, const QVariantList& values)
    {
        recordConflict(m_sql, stamp, table, id, m_columns, values);
        ++m_conflicts;
    }

    // Looks for another row with the incoming row's natural-key values. "IS" lets NULLs match
    // NULLs. Example: an incoming account "Карта" with ID 7 while a local "Карта" has ID 3 gives
    // 3.
    std::optional<qint64> rival(const Op& op)
    {
        const QStringList key = naturalKey(op.table);
        if (key.isEmpty())
            return std::nullopt;
        QStringList where;
        for (const QString& k : key)
            where << quoted(k) + QStringLiteral(" IS ?");
        SQLite::Statement q(m_sql, QStringLiteral("SELECT ID FROM %1 WHERE %2 AND ID <> ? LIMIT 1")
                                       .arg(quoted(op.table), where.join(QStringLiteral(" AND ")))
                                       .toStdString());
        int i = 1;
        for (const QString& k : key)
            bindValue(q, i++, op.after.value(int(m_columns.indexOf(k))));
        q.bind(i, static_cast<int64_t>(op.id));
        if (!q.executeStep())
            return std::nullopt;
        return q.getColumn(0).getInt64();
    }

    // A plain INSERT or UPDATE, never REPLACE: the kept totals' triggers see every change.
    void writeRow(const QString& table, const QVariantList& values, bool exists)
    {
        QStringList names, marks;
        // An UPDATE skips column 0, the ID, which is bound last in WHERE. An INSERT lists every
        // column, so the row keeps the ID it had on the other device.
        for (int i = exists ? 1 : 0; i < m_columns.size(); ++i) {
            names << quoted(m_columns[i]) + (exists ? QStringLiteral(" = ?") : QString());
            marks << QStringLiteral("?");
        }
        const QString text = exists
            ? QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(quoted(table), names.join(QStringLiteral(", ")))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoted(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        SQLite::Statement q(m_sql, text.toStdString());
        int index = 1;
        for (int i = exists ? 1 : 0; i < values.size(); ++i)
            bindValue(q, index++, values[i]);
        if (exists)
            q.bind(index, static_cast<int64_t>(values.value(0).toLongLong()));
        q.exec();
    }

    void deleteRow(const QString& table, qint64 id)
    {
        SQLite::Statement q(m_sql, QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(quoted(table)).toStdString());
        q.bind(1, static_cast<int64_t>(id));
        q.exec();
    }

    // Whether the change was made after seeing the row as it now stands (its making): a change to
    // a row deleted and made again since (an undone deletion) was meant for the row that is gone.
    bool sawMaking(const RowStamps& stamps) const
    {
        // No recorded making: any change counts as having seen it.
        if (stamps.bornSeq == 0)
            return true;
        // For the maker's own device its sequence order decides. For another device, what the
        // change had seen of the maker decides. Example: a row made by A at seq 10 and a change
        // from B whose seen[A] is 8 gives false.
        if (stamps.row.device == m_change.device)
            return m_change.seq >= stamps.bornSeq;
        return m_change.seen.value(stamps.row.device) >= stamps.bornSeq;
    }

    // A freshly made row: the row stamp is this change's, there are no column stamps, it is not
    // deleted, and it is born at this change's sequence.
    RowStamps made() const { return RowStamps{m_stamp, {}, false, m_change.seq}; }

    void insert(const Op& op)
    {
        const QVariantList here = readRow(m_sql, op.table, op.id);
        RowStamps stamps = readStamps(m_sql, op.table, op.id);
        if (here.isEmpty()) {
            // Made whatever deletion of this ID came before: no deletion saw this making.
            if (const auto other = rival(op)) {
                // The row made later keeps the name, whatever was written to either since.
                const RowStamps theirs = readStamps(m_sql, op.table, *other);
                // The rival made later keeps the name. The incoming row is recorded as lost and
                // nothing is written.
                if (m_stamp < theirs.row) {
                    lost(m_stamp, op.table, op.id, op.after);
                    return;
                }
                // The incoming row wins. The rival's current version is recorded, then the rival
                // is deleted and marked deleted with this change's stamp.
                lost(theirs.latest(), op.table, *other, readRow(m_sql, op.table, *other));
                deleteRow(op.table, *other);
                writeStamps(m_sql, op.table, *other, RowStamps{m_stamp, {}, true, 0});
            }
        } else {
            bool same = true;
            // Values already identical: nothing is written and the stamps stay as they are.
            for (int i = 0; i < here.size(); ++i)
                same = same && sameValue(here[i], op.after[i]);
            if (same)
                return;
            // Differing values on an existing row are decided whole-row, by the row's latest stamp
            // against this change's stamp.
            if (m_stamp < stamps.latest()) {
                lost(m_stamp, op.table, op.id, op.after);
                return;
            }
            lost(stamps.latest(), op.table, op.id, here);
        }
        writeRow(op.table, op.after, !here.isEmpty());
        // Replacing the stamps drops any column stamps the row had.
        writeStamps(m_sql, op.table, op.id, made());
        written.emplace_back(op.table, op.id);
    }

    void update(const Op& op)
    {
        const QVariantList here = readRow(m_sql, op.table, op.id);
        if (here.isEmpty()) { // deleted here: the change is kept, not lost
            // The kept image prefers a full row image the change carries for this row in the same
            // layout. Columns still invalid and not changed by the op take their values from
            // before.
            QVariantList whole = op.after;
            for (const RowImage& image : m_change.updated)
                if (image.table == op.table && image.id == op.id && image.columns == m_columns)
                    whole = image.values;
            for (int i = 0; i < whole.size(); ++i)
                if (!whole[i].isValid() && !op.changed[i])
                    whole[i] = op.before[i];
            lost(m_stamp, op.table, op.id, whole);
            return;
        }
        RowStamps stamps = readStamps(m_sql, op.table, op.id);
        if (!sawMaking(stamps)) { // meant for the row deleted since
            QVariantList theirs = here;
            for (int i = 1; i < m_columns.size(); ++i)
                if (op.changed[i])
                    theirs[i] = op.after[i];
            lost(m_stamp, op.table, op.id, theirs);
            return;
        }
        // Column merge: a changed column takes the incoming value only when its local stamp is
        // older than this change's.
        const Stamp before = stamps.latest();
        QVariantList after = here;
        QVariantList theirs = here; // the change's version of the row
        bool localLost = false, incomingLost = false, writes = false;
        for (int i = 1; i < m_columns.size(); ++i) {
            if (!op.changed[i])
                continue;
            theirs[i] = op.after[i];
            if (stamps.of(m_columns[i]) < m_stamp) {
                // A local value is overwritten as a conflict only if it differs both from what the
                // change saw and from what it writes.
                if (!sameValue(here[i], op.before[i]) && !sameValue(here[i], op.after[i]))
                    localLost = true;
                after[i] = op.after[i];
                stamps.columns.insert(m_columns[i], m_stamp);
                writes = true;
            } else if (!sameValue(here[i], op.after[i])) {
                incomingLost = true;
            }
        }
        // One op may record both versions, each as a whole row.
        if (localLost)
            lost(before, op.table, op.id, here);
        if (incomingLost)
            lost(m_stamp, op.table, op.id, theirs);
        // No column won: no write, and the stamps are left untouched.
        if (!writes)
            return;
        // Every non-ID column is set. Columns that lost or were not changed keep their local
        // values from after.
        QStringList sets;
        for (int i = 1; i < m_columns.size(); ++i)
            sets << quoted(m_columns[i]) + QStringLiteral(" = ?");
        SQLite::Statement q(m_sql, QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?")
                                       .arg(quoted(op.table), sets.join(QStringLiteral(", ")))
                                       .toStdString());
        for (int i = 1; i < m_columns.size(); ++i)
            bindValue(q, i, after[i]);
        q.bind(int(m_columns.size()), static_cast<int64_t>(op.id));
        try {
            q.exec();
        } catch (const SQLite::Exception& e) {
            // The low byte holds the primary code, so extended codes such as a unique violation
            // count as a constraint failure.
            if ((e.getErrorCode() & 0xff) != SQLITE_CONSTRAINT)
                throw;
            // The row and its stamps stay as they were here.
            lost(m_stamp, op.table, op.id, theirs); // a name or month taken here meanwhile
            return;
        }
        writeStamps(m_sql, op.table, op.id, stamps);
        written.emplace_back(op.table, op.id);
    }

    void remove(const Op& op)
    {
        const QVariantList here = readRow(m_sql, op.table, op.id);
        const RowStamps stamps = readStamps(m_sql, op.table, op.id);
        if (here.isEmpty())
            return; // deleted here too
        // The deletion did not see the row's making, so the row stands.
        if (!sawMaking(stamps))
            return; // the row was made again (an undone deletion) without seeing this deletion
        {
            bool changedHere = false;
            // Every column is compared with what the deleting device saw. Any difference is a
            // local edit the deletion discards, so it is recorded first.
            for (int i = 0; i < here.size(); ++i)
                changedHere = changedHere || !sameValue(here[i], op.before[i]);
            if (changedHere)
                lost(stamps.latest(), op.table, op.id, here);
            deleteRow(op.table, op.id);
        }
        // The row is marked deleted with this change's stamp and no birth sequence.
        writeStamps(m_sql, op.table, op.id, RowStamps{m_stamp, {}, true, 0});
    }

    SQLite::Database& m_sql;
    const Change& m_change;
    const Stamp m_stamp;
    QStringList m_columns;
    int m_conflicts = 0;
};

} // namespace

int applyChange(store::Database& db, const Change& change)
{
    // Held until return, so the renames and the seen and clock updates below run under it too.
    const store::PausedListener notOurs(db.sql());
    Applier applier(db, change);
    const int conflicts = applier.run();
    // The rows this change wrote are passed on to renameUnseen.
    renameUnseen(db, change, applier.written);
    for (const Rename& r : change.renames) {
        followRename(db, r);
        keepRename(db.sql(), change, r);
    }
    // Reached only when no step above threw, so a failed change does not record its sequence as
    // seen.
    setSeen(db.sql(), change.device, change.seq);
    // The local clock moves forward from its stored value and the change's hlc.
    setClock(db.sql(), received(readState(db.sql())->clock, change.hlc));
    return conflicts;
}

} // namespace vx::share
