#include "file/database.h"

#include "file/collation.h"
#include "file/document_file.h"
#include "file/engine_error.h"
#include "file/error.h"
#include "file/household.h"
#include "file/journal.h"
#include "file/journal_guard.h"
#include "file/password.h"
#include "file/rekey.h"
#include "file/schema.h"
#include "file/shared_pages.h"
#include "file/transaction.h"
#include "file/undo.h"

#include <QFile>
#include <QFileInfo>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>
#include <unistd.h>

namespace vx::store {

namespace {
constexpr int kBusyTimeoutMs = 5000;

// A file kept in WAL mode: SQLite would rewrite its header to switch it back, and a "-wal"
// file beside it holds changes the main file lacks.
bool isWalFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = f.read(20);
    return header.size() == 20 && (header[18] == 2 || header[19] == 2);
}


// The household's own connection, on opening and again after the file is written anew.
void prepareWriter(SQLite::Database& db)
{
    db.exec("PRAGMA synchronous = FULL");
    // No page reaches the file before the commit, which writes page 1 first: what the
    // judgement of a journal left behind relies on (journal.h).
    db.exec("PRAGMA cache_spill = OFF");
    // Replaced rows (an old password above all) are overwritten, not left in free space.
    db.exec("PRAGMA secure_delete = ON");
    registerRussianCollation(db.getHandle());
}

std::function<bool(const QString&)>& writableCheck()
{
    static std::function<bool(const QString&)> check;
    return check;
}

// What the header check does for a plain file, asked of an encrypted one once it is decrypted.
void checkEncryptedHeader(SQLite::Database& db)
{
    if (db.execAndGet("PRAGMA application_id").getInt() != kApplicationId)
        throw StoreError(notOursMessage());
    if (db.execAndGet("PRAGMA journal_mode").getString() == "wal")
        throw StoreError(walFileMessage());
}
} // namespace

// By absolute path, so a name that starts with "file:" is never read as a URI (URIs name the
// targets of a rewrite, see rekey.cpp). Every connection judges the journal beside the file at
// each lock (journal_guard.h); an encrypted file's share its decrypted pages (shared_pages.h).
std::unique_ptr<SQLite::Database> connectHousehold(const QString& path, const FileKey& key, int flags)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const char* vfs = key.encrypts() ? sharedPagesVfs() : guardedVfs();
    if (!vfs)
        throw StoreError(notOursMessage());
    auto db = std::make_unique<SQLite::Database>(absolute.toStdString(), flags | SQLITE_OPEN_URI, 0, std::string(vfs));
    key.apply(db->getHandle());
    noteJournalKey(db->getHandle(), key);
    return db;
}

void throwIfJournalRefused(const SQLite::Exception& e)
{
    if (const auto message = refusedJournalMessage(e.getExtendedErrorCode()))
        throw StoreError(*message);
}

QString notOursMessage()
{
    return QStringLiteral("Файл не является базой данных Vexalor. Открыть его невозможно.");
}

QString olderVersionMessage()
{
    return QStringLiteral("База данных была создана в ранних версиях Vexalor. Открыть ее невозможно.");
}

QString newerVersionMessage()
{
    return QStringLiteral("Файл создан более новой версией Vexalor. Чтобы открыть его, установите эту версию "
                          "программы; файл оставлен без изменений.");
}

QString walFileMessage()
{
    return QStringLiteral("Файл записан в режиме журнала WAL, с которым Vexalor не работает. "
                          "Файл не открыт и оставлен без изменений.");
}

QString foreignSchemaMessage()
{
    return QStringLiteral("Файл содержит таблицы, представления или триггеры, которых нет в базах данных Vexalor. "
                          "Такой файл мог быть изменен другой программой; он не открыт и оставлен без изменений.");
}

bool householdWritable(const QString& path)
{
    if (writableCheck())
        return writableCheck()(path);
    // SQLite writes the journal beside the file a link points to.
    const QString real = QFileInfo(path).canonicalFilePath();
    const QFileInfo file(real.isEmpty() ? path : real);
    return ::access(QFile::encodeName(file.absoluteFilePath()).constData(), W_OK) == 0
        && ::access(QFile::encodeName(file.absolutePath()).constData(), W_OK) == 0;
}

void setWritableCheck(std::function<bool(const QString& path)> check)
{
    writableCheck() = std::move(check);
}

Database::Database(const QString& path, std::unique_ptr<SQLite::Database> db, const FileKey& key)
    : m_path(path), m_key(key), m_db(std::move(db)), m_undo(std::make_unique<UndoHistory>())
{
    noteOpenHousehold(this, path); // no document is written over it
}

Database::~Database()
{
    forgetOpenHousehold(this);
}

std::unique_ptr<Database> Database::open(const QString& path, const FileKey& key)
{
    if (key.encrypts() ? !mayBeEncrypted(path) : inspectFile(path) != FileKind::Ours)
        throw StoreError(!key.encrypts() && isOlderHousehold(path) ? olderVersionMessage() : notOursMessage());
    if (!key.encrypts() && isWalFile(path))
        throw StoreError(walFileMessage());
    // A file the user may not write is opened read-only: every write is then refused before it
    // starts (WriteTransaction), instead of failing half-way in the engine's words.
    const bool readOnly = !householdWritable(path);
    std::unique_ptr<SQLite::Database> db;
    try {
        // Opening the connection reads nothing yet; the first statement does, and plays back a
        // hot journal once it is judged the file's own. So the busy timeout comes first.
        db = connectHousehold(path, key, readOnly ? SQLite::OPEN_READONLY : SQLite::OPEN_READWRITE);
        db->setBusyTimeout(kBusyTimeoutMs);
        prepareWriter(*db);
        if (key.encrypts())
            checkEncryptedHeader(*db);
        if (schemaVersion(*db) > kSchemaVersion)
            throw StoreError(newerVersionMessage());
        if (!schemaIsOurs(*db))
            throw StoreError(foreignSchemaMessage());
        for (const char* table : {"money", "accounts", "valutes"})
            if (!tableExists(*db, QString::fromUtf8(table)))
                throw StoreError(notOursMessage());
        // The household's tables without the password: a file of the versions before it.
        if (!tableExists(*db, QStringLiteral("pass")))
            throw StoreError(olderVersionMessage());
        SQLite::Statement q(*db, "SELECT count(*) FROM pass");
        if (!q.executeStep() || q.getColumn(0).getInt() < 1)
            throw StoreError(olderVersionMessage());
    } catch (const SQLite::Exception& e) {
        throwIfJournalRefused(e);
        if (isBusyError(e.getErrorCode()))
            throw StoreError(busyMessage());
        // A journal a read-only opening cannot play back: the file is not foreign for that.
        if (readOnly && (e.getErrorCode() & 0xff) == SQLITE_READONLY)
            throw StoreError(engineErrorText(e));
        throw StoreError(notOursMessage());
    }
    if (!readOnly)
        removeStaleTemporary(path);
    auto opened = std::unique_ptr<Database>(new Database(path, std::move(db), key));
    opened->m_readOnly = readOnly;
    return opened;
}

std::unique_ptr<Database> Database::openReader(const QString& path, const FileKey& key)
{
    try {
        auto db = connectHousehold(path, key, SQLite::OPEN_READONLY);
        db->setBusyTimeout(kBusyTimeoutMs);
        registerRussianCollation(db->getHandle());
        return std::unique_ptr<Database>(new Database(path, std::move(db), key));
    } catch (const SQLite::Exception& e) {
        if (isBusyError(e.getErrorCode()))
            throw StoreError(busyMessage());
        throw StoreError(notOursMessage());
    }
}

bool Database::needsUpgrade()
{
    return schemaVersion(*m_db) < kSchemaVersion
        || !columnNames(*m_db, QStringLiteral("money")).contains(QStringLiteral("Комментарий"))
        || !tableExists(*m_db, QStringLiteral("budget")) || !totalsAreKept(*m_db) || !indexesAreCurrent(*m_db) || !searchIndexKept(*m_db)
        || !shareTablesKept(*m_db);
}

void Database::upgrade(const std::function<void(int percent)>& progress, SearchIndex index)
{
    if (!needsUpgrade())
        return;
    try {
        WriteTransaction tx(*m_db);
        upgradeSchema(*m_db, progress, index == SearchIndex::Build);
        tx.commit();
    } catch (const SQLite::Exception& e) {
        if (isBusyError(e.getErrorCode()))
            throw StoreError(busyMessage());
        throwIfJournalRefused(e);
        throw StoreError(QStringLiteral("Не удалось обновить файл базы данных до текущей версии. "
                                        "Файл оставлен без изменений."));
    }
}

void Database::warmPages()
{
    if (!m_key.encrypts())
        return;
    // Counting walks every page of a b-tree and parses none of its rows: the smallest index
    // (the dates), then the table itself. The date index before the table, so the table, which
    // every register, report and search reads, is what a limit smaller than both keeps.
    m_db->execAndGet("SELECT count(*) FROM money");
    m_db->execAndGet("SELECT count(*) FROM money NOT INDEXED");
}

QString Database::storedPassword()
{
    SQLite::Statement q(*m_db, "SELECT \"Пароль\" FROM pass ORDER BY rowid DESC LIMIT 1");
    if (!q.executeStep())
        throw StoreError(notOursMessage());
    return QString::fromStdString(q.getColumn(0).getString());
}

void Database::setPassword(const QString& password, const std::function<void(int percent)>& progress)
{
    if (m_readOnly)
        throw StoreError(readOnlyMessage());
    const FileKey newKey = password.isEmpty() ? FileKey() : FileKey::fresh(password);
    rewriteHousehold(*m_db, m_key, m_path, newKey, progress);
    // The old connection reads the replaced file; the new file is ours, so no checks again.
    try {
        auto db = connectHousehold(m_path, newKey, SQLite::OPEN_READWRITE);
        db->setBusyTimeout(kBusyTimeoutMs);
        prepareWriter(*db);
        db->execAndGet("PRAGMA user_version");
        m_db = std::move(db);
        m_key = newKey;
    } catch (const SQLite::Exception&) {
        throw StoreError(notOursMessage());
    }
}

} // namespace vx::store
