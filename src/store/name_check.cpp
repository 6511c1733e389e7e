/*
 * Reports names that hold control characters or line breaks by checking each column in
 * kNamedColumns with one SELECT, whose GLOB pattern controlPattern builds once. Tables absent from
 * sqlite_master are skipped, and a column with no matching rows adds no line.
 */
#include "store/name_check.h"

#include "file/database.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

namespace vx::store {

namespace {

struct NamedColumn {
    const char* table;
    const char* column;
    const char* what;
};

// Table and column names are pasted into the SQL text, not bound, so they come only from this
// fixed list; what heads each report line.
const NamedColumn kNamedColumns[] = {
    {"accounts", "Название", "Названия счетов"},
    {"valutes", "Наименование", "Наименования валют"},
    {"valutes", "Обозначение", "Обозначения валют"},
    {"spr_prih", "Вид", "Виды приходов"},
    {"spr_rash", "Вид", "Виды расходов"},
    {"money", "Счет", "Счета записей"},
    {"money", "Описание", "Виды записей"},
    {"plan", "Счет", "Счета планирования"},
    {"plan", "Описание", "Виды планирования"},
    {"loans", "Счет", "Счета долгов"},
    {"budget", "Вид", "Виды лимитов бюджета"},
};

// What hasControlCharacter finds, as a GLOB class: C0, DEL, C1 and the two Unicode line breaks
// (a NUL is looked for apart: GLOB stops at it).
QByteArray controlPattern()
{
    QString cls;
    cls += QChar(0x01) + QStringLiteral("-") + QChar(0x1F);
    cls += QChar(0x7F) + QStringLiteral("-") + QChar(0x9F);
    cls += QChar(0x2028);
    cls += QChar(0x2029);
    return (QStringLiteral("*[") + cls + QStringLiteral("]*")).toUtf8();
}

bool tableExists(const Database& db, const char* table)
{
    // Any row from sqlite_master means the table exists; no row means it does not.
    SQLite::Statement q(db.sql(), "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    q.bind(1, table);
    return q.executeStep();
}

} // namespace

QStringList namesWithControlCharacters(const Database& db)
{
    const QByteArray pattern = controlPattern();
    QStringList out;
    for (const NamedColumn& c : kNamedColumns) {
        if (!tableExists(db, c.table))
            continue; // an older file without the budget
        // Double quotes make the Cyrillic column name an SQL identifier.
        const std::string column = std::string("\"") + c.column + "\"";
        // A row matches on either test; ORDER BY ID makes the listed IDs the lowest ones.
        SQLite::Statement q(db.sql(), "SELECT ID FROM " + std::string(c.table) + " WHERE " + column + " GLOB ?1 OR instr("
                                          + column + ", char(0)) > 0 ORDER BY ID");
        q.bind(1, pattern.toStdString());
        qint64 count = 0;
        QStringList ids;
        while (q.executeStep()) {
            // Every match is counted, but only the first five IDs are kept: seven matches read as
            // 7, with five IDs and "...".
            if (++count <= 5)
                ids << QString::number(q.getColumn(0).getInt64());
        }
        if (count == 0)
            continue;
        if (count > 5)
            ids << QStringLiteral("...");
        out << QStringLiteral("%1: %2 с переводом строки или управляющими символами (ID %3)")
                   .arg(QString::fromUtf8(c.what))
                   .arg(count)
                   .arg(ids.join(QStringLiteral(", ")));
    }
    return out;
}

} // namespace vx::store
