// The session extension's declarations are behind these switches; Debian's library has them built in.
#ifndef SQLITE_ENABLE_SESSION
#define SQLITE_ENABLE_SESSION
#endif
#ifndef SQLITE_ENABLE_PREUPDATE_HOOK
#define SQLITE_ENABLE_PREUPDATE_HOOK
#endif
#include <sqlite3.h>

#include "store/undo_check.h"

#include "file/collation.h"
#include "file/database.h"
#include "file/schema.h"
#include "file/sqlite_text.h"
#include "file/undo.h"
#include "store/accounts.h"
#include "store/entries.h"

#include <QHash>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <memory>
#include <new>

namespace vx::store::undo_check {

namespace {

// The columns that name an account, by table; a transfer half's description names one too.
struct NamingColumns {
    // Column position within the table's changeset rows, or -1 when the table has no such column.
    // take() ignores any negative index.
    int account = -1;
    int description = -1; // money only
};

// Column positions are read by name from the open file rather than fixed, so each index follows
// the column order columnNames reports for this file. A table without the named column gets -1
// from indexOf.
QHash<QString, NamingColumns> namingColumns(Database& db)
{
    const struct {
        const char* table;
        const char* account;
        const char* description;
    } tables[] = {
        {"accounts", "Название", nullptr},
        {"money", "Счет", "Описание"},
        {"loans", "Счет", nullptr},
        {"plan", "Счет", nullptr},
    };
    QHash<QString, NamingColumns> columns;
    for (const auto& t : tables) {
        const QStringList names = columnNames(db.sql(), QString::fromUtf8(t.table));
        NamingColumns c;
        c.account = int(names.indexOf(QString::fromUtf8(t.account)));
        // Only money has a description column to read; the other tables keep -1, so take() skips
        // it.
        if (t.description)
            c.description = int(names.indexOf(QString::fromUtf8(t.description)));
        columns.insert(QString::fromUtf8(t.table), c);
    }
    return columns;
}

// A missing value or an SQL NULL gives a null QString. The byte count is passed, so text is not
// cut at an embedded zero byte.
QString valueText(sqlite3_value* v)
{
    if (!v || sqlite3_value_type(v) == SQLITE_NULL)
        return QString();
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(text, sqlite3_value_bytes(v));
}

// Lets the unique_ptr in namesIn finalize the iterator on every way out, including the exceptions
// thrown after the loop.
struct IterDeleter {
    void operator()(sqlite3_changeset_iter* it) const { sqlite3changeset_finalize(it); }
};

} // namespace

// An empty changeset returns at once without reading the schema. Otherwise every change is walked,
// and changes to tables outside namingColumns are skipped.
QSet<QString> namesIn(Database& db, const QByteArray& changeset)
{
    QSet<QString> names;
    if (changeset.isEmpty())
        return names;
    const QHash<QString, NamingColumns> columns = namingColumns(db);
    sqlite3_changeset_iter* raw = nullptr;
    // sqlite3changeset_start takes a non-const buffer pointer. Out-of-memory is turned into
    // std::bad_alloc, and any other failure into SQLite::Exception.
    int rc = sqlite3changeset_start(&raw, int(changeset.size()), const_cast<char*>(changeset.constData()));
    if (rc == SQLITE_NOMEM)
        throw std::bad_alloc();
    if (rc != SQLITE_OK)
        throw SQLite::Exception(sqlite3_errstr(rc), rc);
    // From here the unique_ptr owns the iterator, and raw is still used for the calls below.
    const std::unique_ptr<sqlite3_changeset_iter, IterDeleter> it(raw);

    while ((rc = sqlite3changeset_next(raw)) == SQLITE_ROW) {
        const char* table = nullptr;
        int count = 0;
        int op = 0;
        // op is the change's kind, and count is the table's column count as recorded in the
        // changeset, which bounds the indexes take() reads. The indirect flag is not asked for.
        sqlite3changeset_op(raw, &table, &count, &op, nullptr);
        const auto found = columns.constFind(QString::fromUtf8(table));
        if (found == columns.constEnd())
            continue;
        // Old values of an update hold its changed columns only, new values likewise.
        const auto take = [&](int column) {
            // Rejects both the -1 of a missing column and an index past the columns this changeset
            // recorded.
            if (column < 0 || column >= count)
                return;
            // Reads the old value, then the new one. A delete has only old values and an insert
            // only new ones, so an account's rename yields both its old and its new name.
            for (const bool newValue : {false, true}) {
                if ((newValue && op == SQLITE_DELETE) || (!newValue && op == SQLITE_INSERT))
                    continue;
                sqlite3_value* v = nullptr;
                if ((newValue ? sqlite3changeset_new(raw, column, &v) : sqlite3changeset_old(raw, column, &v)) != SQLITE_OK)
                    continue;
                const QString text = valueText(v);
                // A description adds a name only when transferCounterpart finds one in it, and an
                // empty result adds nothing.
                if (column == found->description) {
                    const QString named = transferCounterpart(text);
                    if (!named.isEmpty())
                        names.insert(named);
                } else if (v) {
                    names.insert(text);
                }
            }
        };
        take(found->account);
        take(found->description);
    }
    // Any code other than DONE means the walk stopped on an error, and that error is thrown after
    // the names gathered so far are dropped.
    if (rc != SQLITE_DONE)
        throw SQLite::Exception(sqlite3_errstr(rc), rc);
    return names;
}

// Each fault is the name with a prefix: "twin ", "missing " or "total ". This keeps one name's
// faults apart from another's in the returned set. An empty set of names returns at once.
QSet<QString> faults(Database& db, const QSet<QString>& names)
{
    QSet<QString> found;
    if (names.isEmpty())
        return found;
    const QStringList accounts = accountNames(db);
    // Prepared once for the loop. ?1 is the name, and ?2 and ?3 are the two transfer descriptions
    // that could name it. The substr test keeps only descriptions that begin with the
    // eight-character prefix in the query.
    SQLite::Statement named(db.sql(), R"(SELECT EXISTS (SELECT 1 FROM money WHERE "Счет" = ?1)
        OR EXISTS (SELECT 1 FROM money WHERE "Описание" IN (?2, ?3) AND substr("Описание", 1, 8) = 'Перевод ')
        OR EXISTS (SELECT 1 FROM loans WHERE "Счет" = ?1)
        OR EXISTS (SELECT 1 FROM plan WHERE "Счет" = ?1))");
    for (const QString& name : names) {
        qsizetype alike = 0;
        for (const QString& account : accounts)
            if (russianEqual(account.trimmed(), name.trimmed()))
                ++alike;
        // The count includes the name's own account if one exists, so only a second look-alike
        // under russianEqual makes a twin. Two look-alikes with no exact match also count as 2.
        if (alike > 1)
            found.insert(QStringLiteral("twin ") + name);
        // Existence is tested by exact match with contains, not russianEqual. A name that differs
        // from an account only in what russianEqual ignores is therefore still checked for rows
        // that name it.
        if (!accounts.contains(name)) {
            named.bind(1, sql::utf8(name));
            named.bind(2, sql::utf8(transferToText(name)));
            named.bind(3, sql::utf8(transferFromText(name)));
            named.executeStep();
            if (named.getColumn(0).getInt() != 0)
                found.insert(QStringLiteral("missing ") + name);
            // reset lets the next name rebind the same prepared statement.
            named.reset();
        }
        if (!totalsWithinLimit(db, name))
            found.insert(QStringLiteral("total ") + name);
    }
    return found;
}

// IFNULL gives 0 for an account with no entries, so entries 0 passes with any lastId of 0 or more.
// Example: entries 3 and lastId 10 pass for IDs 4, 7 and 9, but fail once a fourth row is added or
// any row has ID 11.
bool sameEntries(Database& db, const QString& account, qint64 entries, qint64 lastId)
{
    SQLite::Statement q(db.sql(), R"(SELECT count(*), IFNULL(max(ID), 0) FROM money WHERE "Счет" = ?)");
    q.bind(1, sql::utf8(account));
    q.executeStep();
    return q.getColumn(0).getInt64() == entries && q.getColumn(1).getInt64() <= lastId;
}

} // namespace vx::store::undo_check

namespace vx::store {

namespace {

// Binds the UndoRules interface to the functions above and moves a rename's entries with
// renameEntries; it holds no state.
class HouseholdUndoRules final : public UndoRules {
public:
    QSet<QString> namesIn(Database& db, const QByteArray& changeset) const override
    {
        return undo_check::namesIn(db, changeset);
    }
    QSet<QString> faults(Database& db, const QSet<QString>& names) const override
    {
        return undo_check::faults(db, names);
    }
    bool sameEntries(Database& db, const QString& name, qint64 entries, qint64 lastId) const override
    {
        return undo_check::sameEntries(db, name, entries, lastId);
    }
    void moveEntries(Database& db, const QString& from, const QString& to) const override
    {
        renameEntries(db, from, to);
    }
};

} // namespace

// A function-local static, built once on the first call and returned by reference for the rest of
// the program's run.
const UndoRules& undoRules()
{
    static const HouseholdUndoRules rules;
    return rules;
}

} // namespace vx::store
