/*
 * Keeps, lists and restores the row versions that lost when changes were applied. recordConflict
 * stores a version as text plus its serialised column names and values. takeBack decodes that
 * blob, checks it against the table as it is now, writes the row back with an upsert and marks the
 * conflict taken.
 */
#include "share/conflicts.h"

#include "file/database.h"
#include "file/error.h"
#include "share/ops.h"
#include "share/state.h"

#include <QDataStream>
#include <QIODevice>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace vx::share {

namespace {

QString tableWord(const QString& table)
{
    static const QHash<QString, QString> words = {
        {QStringLiteral("money"), QStringLiteral("Запись")},
        {QStringLiteral("accounts"), QStringLiteral("Счет")},
        {QStringLiteral("valutes"), QStringLiteral("Валюта")},
        {QStringLiteral("loans"), QStringLiteral("Долг")},
        {QStringLiteral("loans_T"), QStringLiteral("Возврат долга")},
        {QStringLiteral("plan"), QStringLiteral("Запланированная запись")},
        {QStringLiteral("spr_prih"), QStringLiteral("Вид прихода")},
        {QStringLiteral("spr_rash"), QStringLiteral("Вид расхода")},
        {QStringLiteral("budget"), QStringLiteral("Лимит бюджета")},
    };
    return words.value(table, table);
}

QString valueText(const QVariant& v)
{
    // An invalid QVariant stands for SQL NULL here and shows as a dash, and a blob shows as a
    // placeholder instead of raw bytes.
    if (!v.isValid())
        return QStringLiteral("—");
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("(двоичные данные)");
    return v.toString();
}

} // namespace

QString describeRow(const QString& table, const QStringList& columns, const QVariantList& values)
{
    QStringList parts;
    // Starts at 1 to leave out column 0, the row's ID, and stops at the shorter of the two lists.
    for (int i = 1; i < columns.size() && i < values.size(); ++i)
        parts << columns[i] + QStringLiteral(": ") + valueText(values[i]);
    return tableWord(table) + QStringLiteral(" (") + parts.join(QStringLiteral("; ")) + QStringLiteral(")");
}

void recordConflict(SQLite::Database& db, const Stamp& loser, const QString& table, qint64 rowId,
                    const QStringList& columns, const QVariantList& values)
{
    QByteArray lost;
    QDataStream s(&lost, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    // Names, then values, in the same stream version that takeBack reads them with.
    s << columns << values;
    SQLite::Statement q(db, "INSERT INTO share_conflicts (hlc, device, tbl, row_id, what, lost) VALUES (?, ?, ?, ?, ?, ?)");
    q.bind(1, static_cast<int64_t>(loser.hlc));
    q.bind(2, static_cast<int64_t>(loser.device));
    q.bind(3, table.toStdString());
    q.bind(4, static_cast<int64_t>(rowId));
    q.bind(5, describeRow(table, columns, values).toStdString());
    q.bind(6, lost.constData(), int(lost.size()));
    q.exec();
}

std::vector<Conflict> listConflicts(SQLite::Database& db)
{
    std::vector<Conflict> out;
    SQLite::Statement q(db, "SELECT ID, hlc, device, tbl, row_id, what, taken FROM share_conflicts ORDER BY ID DESC");
    while (q.executeStep()) {
        Conflict c;
        c.id = q.getColumn(0).getInt64();
        // A stamp of 0 gives an empty QDateTime instead of the epoch.
        c.when = q.getColumn(1).getInt64() ? timeOf(q.getColumn(1).getInt64()) : QDateTime();
        c.device = q.getColumn(2).getInt64();
        c.table = QString::fromStdString(q.getColumn(3).getString());
        c.rowId = q.getColumn(4).getInt64();
        c.what = QString::fromStdString(q.getColumn(5).getString());
        c.taken = q.getColumn(6).getInt() != 0;
        out.push_back(c);
    }
    return out;
}

void takeBack(store::Database& db, qint64 conflictId)
{
    SQLite::Database& sql = db.sql();
    SQLite::Statement q(sql, "SELECT tbl, row_id, lost, taken FROM share_conflicts WHERE ID = ?");
    q.bind(1, static_cast<int64_t>(conflictId));
    // A conflict that is missing or already taken back is refused, so a second call cannot write
    // the old version again.
    if (!q.executeStep() || q.getColumn(3).getInt() != 0)
        throw store::StoreError(QStringLiteral("Эта версия уже возвращена или ее больше нет в списке."),
                                store::kAttentionTitle);
    const QString table = QString::fromStdString(q.getColumn(0).getString());
    const qint64 rowId = q.getColumn(1).getInt64();
    // The blob is copied before reset, because the column's data is released with the step.
    const QByteArray lost(static_cast<const char*>(q.getColumn(2).getBlob()), q.getColumn(2).getBytes());
    q.reset();
    QStringList columns;
    QVariantList values;
    QDataStream s(lost);
    s.setVersion(QDataStream::Qt_6_0);
    s >> columns >> values;
    // The stored names must equal the table's current columns in order, so a version saved under
    // another layout is refused and only known names reach the built SQL.
    if (s.status() != QDataStream::Ok || !sharedTables().contains(table) || columns != columnsOf(sql, table)
        || values.size() != columns.size())
        throw store::StoreError(QStringLiteral("Эту версию вернуть нельзя: ее запись повреждена."), store::kAttentionTitle);

    // Column names come from the file's own layout, checked above; values are bound.
    QStringList quoted, marks, sets;
    for (const QString& c : columns) {
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    // The ID is left out of the update list, so an existing row keeps its key and only its other
    // columns change.
    for (int i = 1; i < columns.size(); ++i)
        sets << quoted[i] + QStringLiteral(" = excluded.") + quoted[i];
    // For columns ID, a, b this reads INSERT INTO "t" ("ID", "a", "b") VALUES (?, ?, ?) ON
    // CONFLICT (ID) DO UPDATE SET "a" = excluded."a", "b" = excluded."b".
    SQLite::Statement write(sql, QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3) ON CONFLICT (ID) DO UPDATE SET %4")
                                     .arg(table, quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
                                          sets.join(QStringLiteral(", ")))
                                     .toStdString());
    for (int i = 0; i < values.size(); ++i)
        bindValue(write, i + 1, i == 0 ? QVariant(rowId) : values[i]);
    write.exec();
    // This runs in the caller's transaction together with the write, so both take effect or
    // neither does.
    SQLite::Statement done(sql, "UPDATE share_conflicts SET taken = 1 WHERE ID = ?");
    done.bind(1, static_cast<int64_t>(conflictId));
    done.exec();
}

} // namespace vx::share
