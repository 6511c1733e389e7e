/*
 * Opens a program database file after checking that it is one, upgrades its schema, and reads and
 * writes the stored password. upgrade runs upgradeSchema in a write transaction only when
 * needsUpgrade reports an old user_version or a missing column.
 */
#include "store/database.h"

#include "store/collation.h"
#include "store/error.h"
#include "store/household.h"
#include "store/password.h"
#include "store/schema.h"
#include "store/transaction.h"
#include "store/undo.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace vx::store {

QString notOursMessage()
{
    return QStringLiteral("База данных была создана в ранних версиях Vexalor. Открыть ее невозможно.");
}

Database::Database(const QString& path, std::unique_ptr<SQLite::Database> db)
    : m_path(path), m_db(std::move(db)), m_undo(std::make_unique<UndoHistory>())
{
}

Database::~Database() = default;

std::unique_ptr<Database> Database::open(const QString& path)
{
    // Every refusal gives the same notOursMessage: a failed file check, a missing table, an empty
    // pass table or any SQLite exception.
    if (inspectFile(path) != FileKind::Ours)
        throw StoreError(notOursMessage());
    std::unique_ptr<SQLite::Database> db;
    try {
        // OPEN_READWRITE without OPEN_CREATE, so a missing file fails instead of being created.
        db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE);
        db->exec("PRAGMA journal_mode = DELETE");
        db->exec("PRAGMA synchronous = FULL");
        // A second copy of the program on the same file may be committing: wait for it a while
        // rather than fail at once with "database is locked".
        db->setBusyTimeout(5000);
        // Registered on this connection before any query runs.
        registerRussianCollation(db->getHandle());
        for (const char* table : {"pass", "money", "accounts", "valutes"})
            if (!tableExists(*db, QString::fromUtf8(table)))
                throw StoreError(notOursMessage());
        SQLite::Statement q(*db, "SELECT count(*) FROM pass");
        if (!q.executeStep() || q.getColumn(0).getInt() < 1)
            throw StoreError(notOursMessage());
    } catch (const SQLite::Exception&) {
        throw StoreError(notOursMessage());
    }
    return std::unique_ptr<Database>(new Database(path, std::move(db)));
}

bool Database::needsUpgrade()
{
    // Files whose money table lacks the comment column need upgrading even when user_version is
    // current.
    return m_db->execAndGet("PRAGMA user_version").getInt() < kSchemaVersion
        || !columnNames(*m_db, QStringLiteral("money")).contains(QStringLiteral("Комментарий"));
}

void Database::upgrade()
{
    if (!needsUpgrade())
        return;
    // tx.commit is reached only when upgradeSchema returns without throwing.
    WriteTransaction tx(*m_db);
    upgradeSchema(*m_db);
    tx.commit();
}

QString Database::storedPassword()
{
    // The newest pass row by rowid holds the password; setPassword updates that same row.
    SQLite::Statement q(*m_db, "SELECT \"Пароль\" FROM pass ORDER BY rowid DESC LIMIT 1");
    if (!q.executeStep())
        throw StoreError(notOursMessage());
    return QString::fromStdString(q.getColumn(0).getString());
}

void Database::setPassword(const QString& password)
{
    // An empty password stores kNoPassword instead of a hash of the empty text.
    const QString stored = password.isEmpty() ? kNoPassword : hashPassword(password);
    SQLite::Statement q(*m_db, "UPDATE pass SET \"Пароль\" = ? WHERE rowid = (SELECT max(rowid) FROM pass)");
    q.bind(1, stored.toStdString());
    q.exec();
}

} // namespace vx::store
