/*
 * Converts between SQLite values and QVariant for sharing. The session and preupdate flags are
 * defined before sqlite3.h, so its changeset API is declared. readOps walks a changeset into Op
 * records, readRow and columnValue read a stored row, bindValue writes values, and sameValue
 * compares them. Each uses an invalid QVariant for NULL and qint64 for integers.
 */
#ifndef SQLITE_ENABLE_SESSION
#define SQLITE_ENABLE_SESSION
#endif
#ifndef SQLITE_ENABLE_PREUPDATE_HOOK
#define SQLITE_ENABLE_PREUPDATE_HOOK
#endif
#include <sqlite3.h>

#include "share/ops.h"
#include "share/state.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <memory>

namespace vx::share {

namespace {

QVariant fromValue(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                          sqlite3_value_bytes(v)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default:
        return QVariant();
    }
}

} // namespace

std::vector<Op> readOps(const QByteArray& changeset)
{
    std::vector<Op> out;
    // An empty changeset gives no operations, and no iterator is started.
    if (changeset.isEmpty())
        return out;
    sqlite3_changeset_iter* raw = nullptr;
    int rc = sqlite3changeset_start(&raw, int(changeset.size()), const_cast<char*>(changeset.constData()));
    if (rc != SQLITE_OK)
        throw SQLite::Exception(sqlite3_errstr(rc), rc);
    // The iterator is finalised on every way out, a thrown error included.
    std::unique_ptr<sqlite3_changeset_iter, int (*)(sqlite3_changeset_iter*)> iter(raw, sqlite3changeset_finalize);
    while ((rc = sqlite3changeset_next(raw)) == SQLITE_ROW) {
        const char* table = nullptr;
        int columns = 0, kind = 0, indirect = 0;
        sqlite3changeset_op(raw, &table, &columns, &kind, &indirect);
        Op op;
        op.table = QString::fromUtf8(table);
        op.kind = kind == SQLITE_INSERT ? Op::Insert : kind == SQLITE_DELETE ? Op::Delete : Op::Update;
        for (int c = 0; c < columns; ++c) {
            sqlite3_value* before = nullptr;
            sqlite3_value* after = nullptr;
            // Old values exist only for updates and deletes, and new values only for inserts and
            // updates; the absent side is filled with invalid QVariants.
            if (kind != SQLITE_INSERT)
                sqlite3changeset_old(raw, c, &before);
            if (kind != SQLITE_DELETE)
                sqlite3changeset_new(raw, c, &after);
            op.before << (before ? fromValue(before) : QVariant());
            op.after << (after ? fromValue(after) : QVariant());
            // In an update, SQLite gives no new value for an unchanged column, so a missing one
            // marks the column as untouched; inserts and deletes mark every column.
            op.changed << (kind == SQLITE_UPDATE ? after != nullptr : true);
        }
        // Column 0 is taken as the ID, from the new values of an insert and from the old values
        // otherwise.
        const QVariant id = op.kind == Op::Insert ? op.after.value(0) : op.before.value(0);
        op.id = id.toLongLong();
        out.push_back(std::move(op));
    }
    // Iteration that stops on anything but SQLITE_DONE throws with SQLite's message.
    if (rc != SQLITE_DONE)
        throw SQLite::Exception(sqlite3_errstr(rc), rc);
    return out;
}

QVariantList readRow(SQLite::Database& db, const QString& table, qint64 id)
{
    SQLite::Statement q(db, "SELECT * FROM \"" + table.toStdString() + "\" WHERE ID = ?");
    q.bind(1, static_cast<int64_t>(id));
    QVariantList out;
    // A missing row gives an empty list, and a found one lists every column in the table's order.
    if (!q.executeStep())
        return out;
    for (int c = 0; c < q.getColumnCount(); ++c)
        out << columnValue(q.getColumn(c));
    return out;
}

QVariant columnValue(const SQLite::Column& column)
{
    if (column.isInteger())
        return QVariant(qint64(column.getInt64()));
    if (column.isFloat())
        return QVariant(column.getDouble());
    if (column.isText())
        return QVariant(QString::fromUtf8(column.getText(), column.getBytes()));
    if (column.isBlob())
        return QVariant(QByteArray(static_cast<const char*>(column.getBlob()), column.getBytes()));
    return QVariant();
}

void bindValue(SQLite::Statement& q, int index, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
        q.bind(index, static_cast<int64_t>(v.toLongLong()));
        break;
    case QMetaType::Double:
        q.bind(index, v.toDouble());
        break;
    case QMetaType::QString:
        q.bind(index, v.toString().toStdString());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        q.bind(index, b.constData(), int(b.size()));
        break;
    }
    default:
        // Any other type binds NULL, including a plain int QVariant and an invalid one.
        q.bind(index);
    }
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    if (a.typeId() == b.typeId())
        return a == b;
    // An integer and a double compare as doubles, so 5 equals 5.0, while text never equals a
    // number.
    const bool numbers = (a.typeId() == QMetaType::LongLong || a.typeId() == QMetaType::Double)
        && (b.typeId() == QMetaType::LongLong || b.typeId() == QMetaType::Double);
    return numbers && a.toDouble() == b.toDouble();
}

} // namespace vx::share
