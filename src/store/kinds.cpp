/*
 * Keeps the two books of kinds, income and expense, each in its own table chosen by the book.
 * Names are checked before they are stored, and a kind's uses are found in the money and plan
 * tables by description and by the book's amount column. The five-argument changeKind runs its
 * steps in one transaction: it reads the old name, renames the kind, moves the uses that carried
 * the old name, and records the rename. spradd adds a name only when it is not blank and not
 * already present.
 */
#include "store/kinds.h"
#include "file/change_listener.h"
#include "file/row_ids.h"

#include "file/database.h"
#include "file/error.h"
#include "file/sqlite_text.h"
#include "file/transaction.h"
#include "store/limits.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace vx::store {

namespace {
// Table names are fixed by the book, never taken from user text.
std::string table(KindBook book)
{
    // Table name for the book's kinds.
    return book == KindBook::Income ? "spr_prih" : "spr_rash";
}

void refuseEmpty(KindBook book, const QString& name)
{
    // Throws the first problem kindProblem finds: a blank name, a reserved beginning or a control
    // character.
    if (const auto problem = kindProblem(book, name))
        throw StoreError(*problem, kAttentionTitle);
}

// The amount column of the book's side in money and plan: an income kind names rows that bring
// money in, an expense kind rows that take it out.
std::string sideColumn(KindBook book)
{
    // Quoted because the column name is Cyrillic text used as an identifier.
    return book == KindBook::Income ? "\"Приход\"" : "\"Расход\"";
}

void requireChanged(Database& db)
{
    // getChanges counts the rows the last statement touched, so zero means no row had that ID.
    if (db.sql().getChanges() == 0)
        throw missingRecordError();
}
} // namespace

std::vector<Kind> listKinds(const Database& db, KindBook book)
{
    // Ordered with the RU collation, and by ID among equal names.
    SQLite::Statement q(db.sql(), "SELECT ID, \"Вид\" FROM " + table(book) + " ORDER BY \"Вид\" COLLATE RU, ID");
    std::vector<Kind> rows;
    while (q.executeStep())
        rows.push_back({q.getColumn(0).getInt64(), sql::text(q.getColumn(1))});
    return rows;
}

QString emptyKindMessage(KindBook book)
{
    return book == KindBook::Income ? QStringLiteral("Необходимо ввести вид прихода.")
                                    : QStringLiteral("Необходимо ввести вид расхода.");
}

bool isEmptyKind(const QString& name)
{
    // A name of spaces only counts as empty.
    return name.trimmed().isEmpty();
}

std::optional<QString> kindProblem(KindBook book, const QString& name)
{
    // Checks run in this order, and only the first problem found is reported.
    if (isEmptyKind(name))
        return emptyKindMessage(book);
    if (const auto prefix = reservedPrefixOf(name))
        return reservedKindMessage(*prefix);
    if (const auto p = controlCharacterProblem(name, QStringLiteral("Вид")))
        return p;
    return std::nullopt;
}

qint64 createKind(Database& db, KindBook book, const QString& name)
{
    refuseEmpty(book, name);
    SQLite::Statement q(db.sql(), "INSERT INTO " + table(book) + " (\"Вид\", ID) VALUES (?, ?)");
    q.bind(1, sql::utf8(name));
    // The ID is bound explicitly through bindNewRowId, and the result is the rowid of this insert.
    bindNewRowId(q, 2, db.sql(), table(book).c_str());
    q.exec();
    return db.sql().getLastInsertRowid();
}

void changeKind(Database& db, KindBook book, qint64 id, const QString& name)
{
    refuseEmpty(book, name);
    SQLite::Statement q(db.sql(), "UPDATE " + table(book) + " SET \"Вид\" = ? WHERE ID = ?");
    q.bind(1, sql::utf8(name));
    q.bind(2, static_cast<int64_t>(id));
    q.exec();
    // Only an ID that does not exist throws; SQLite still counts a row whose name is set to the
    // same text.
    requireChanged(db);
}

std::optional<QString> kindName(Database& db, KindBook book, qint64 id)
{
    SQLite::Statement q(db.sql(), "SELECT \"Вид\" FROM " + table(book) + " WHERE ID = ?");
    q.bind(1, static_cast<int64_t>(id));
    if (!q.executeStep())
        return std::nullopt;
    return sql::text(q.getColumn(0));
}

KindUses kindUses(Database& db, KindBook book, const QString& name)
{
    KindUses uses;
    // Only rows with a nonzero amount on the book's side count, so an expense row whose
    // description matches an income kind is not counted.
    const std::string where = " WHERE \"Описание\" = ? AND " + sideColumn(book) + " <> 0";
    for (auto [tableName, count] : {std::pair{"money", &uses.entries}, std::pair{"plan", &uses.plans}}) {
        SQLite::Statement q(db.sql(), std::string("SELECT count(*) FROM ") + tableName + where);
        q.bind(1, sql::utf8(name));
        // A count stays 0 when the query returns no row.
        if (q.executeStep())
            *count = q.getColumn(0).getInt64();
    }
    return uses;
}

void moveKindRows(Database& db, KindBook book, const QString& from, const QString& to)
{
    // The same side filter as kindUses, so rows of the other side keep their description.
    const std::string set = " SET \"Описание\" = ? WHERE \"Описание\" = ? AND " + sideColumn(book) + " <> 0";
    for (const char* tableName : {"money", "plan"}) {
        SQLite::Statement q(db.sql(), std::string("UPDATE ") + tableName + set);
        q.bind(1, sql::utf8(to));
        q.bind(2, sql::utf8(from));
        q.exec();
    }
}

void changeKind(Database& db, KindBook book, qint64 id, const QString& name, bool alsoUses)
{
    // Reading the old name, renaming and moving the uses happen in one transaction.
    WriteTransaction tx(db.sql());
    const std::optional<QString> old = kindName(db, book, id);
    changeKind(db, book, id, name);
    // Uses move only on request, when the old name was found, and when the name really changes.
    if (alsoUses && old && *old != name) {
        {
            // The listener is paused only for this scope; the noteRenamed call after it reports
            // the move as one rename.
            const PausedListener unshared(db.sql()); // sent as the rename, not row by row
            moveKindRows(db, book, *old, name);
        }
        noteRenamed(db.sql(), book == KindBook::Income ? kRenamedIncomeKind : kRenamedExpenseKind, *old, name);
    }
    tx.commit();
}

void deleteKind(Database& db, KindBook book, qint64 id)
{
    SQLite::Statement q(db.sql(), "DELETE FROM " + table(book) + " WHERE ID = ?");
    q.bind(1, static_cast<int64_t>(id));
    q.exec();
    requireChanged(db);
}

bool bookHasKind(const Database& db, KindBook book, const QString& name)
{
    // "=" with no collation compares the exact text.
    SQLite::Statement q(db.sql(), "SELECT EXISTS (SELECT 1 FROM " + table(book) + " WHERE \"Вид\" = ?)");
    q.bind(1, sql::utf8(name));
    // False when the query yields no row.
    return q.executeStep() && q.getColumn(0).getInt() != 0;
}

bool spradd(Database& db, KindBook book, const QString& name)
{
    // A blank name, or one the book already holds exactly, is refused quietly with false.
    if (isEmptyKind(name) || bookHasKind(db, book, name))
        return false;
    // A non-blank name can still throw here, for a reserved beginning or a control character.
    refuseEmpty(book, name); // a reserved beginning
    createKind(db, book, name);
    return true;
}

} // namespace vx::store
