#include "file/household.h"

#include "file/collation.h"
#include "file/database.h"
#include "file/error.h"
#include "file/schema.h"
#include "file/transaction.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <filesystem>

namespace vx::store {

namespace {
quint32 bigEndian(const QByteArray& b, int at, int len)
{
    quint32 v = 0;
    for (int i = 0; i < len; ++i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// A file next to the target, so the final rename stays on one file system and is atomic.
QString siblingTemp(const QString& path)
{
    return path + QStringLiteral(".vxtmp");
}

void removeQuietly(const QString& path)
{
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(path.toStdString()), ec);
    std::filesystem::remove(std::filesystem::path(QString(path + QStringLiteral("-journal")).toStdString()), ec);
}

// The file manager would not replace a write-protected file either.
void refuseProtected(const QString& target)
{
    // The owner's permission bit, not access(): an administrator may write anything, yet a file
    // marked read-only is meant to stay as it is.
    std::error_code ec;
    const auto status = std::filesystem::status(std::filesystem::path(target.toStdString()), ec);
    if (!ec && std::filesystem::exists(status)
        && (status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none)
        throw StoreError(QStringLiteral("Файл \"%1\" защищен от записи. Выберите другое имя файла или снимите защиту.")
                             .arg(QDir::toNativeSeparators(target)),
                         kAttentionTitle);
}

void replaceWith(const QString& temp, const QString& target, const QString& failure)
{
    std::error_code ec;
    // A journal left beside the old file belongs to it; opening would play it into the new one.
    std::filesystem::remove(std::filesystem::path(QString(target + QStringLiteral("-journal")).toStdString()), ec);
    if (ec) {
        removeQuietly(temp);
        throw StoreError(failure);
    }
    std::filesystem::rename(std::filesystem::path(temp.toStdString()), std::filesystem::path(target.toStdString()), ec);
    if (ec) {
        removeQuietly(temp);
        throw StoreError(failure);
    }
}

// A FIFO or a device would block the read or never end it.
bool isRegularFile(const QString& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(path.toStdString()), ec);
}

// A rollback journal beside the file that starts with a journal header, as SQLite leaves one
// behind when a commit is cut short.
bool hasJournalToPlayBack(const QString& path)
{
    QFile journal(path + QStringLiteral("-journal"));
    if (!isRegularFile(journal.fileName()) || !journal.open(QIODevice::ReadOnly))
        return false;
    static const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
    return journal.read(magic.size()) == magic;
}

void seedHousehold(SQLite::Database& db)
{
    SQLite::Statement cur(db, "INSERT INTO valutes (\"Наименование\", \"Обозначение\", \"Курс\") VALUES (?, ?, 1)");
    cur.bind(1, std::string("Рубль"));
    cur.bind(2, std::string("руб."));
    cur.exec();
    const char* income[] = {"Зарплата", "Премия", "Проценты по вкладу", "Подарок", "Прочие доходы"};
    const char* expense[] = {"Продукты", "Квартплата", "Транспорт", "Связь", "Одежда", "Здоровье", "Развлечения", "Прочие расходы"};
    SQLite::Statement addIncome(db, "INSERT INTO spr_prih (\"Вид\") VALUES (?)");
    for (const char* kind : income) {
        addIncome.bind(1, kind);
        addIncome.exec();
        addIncome.reset();
    }
    SQLite::Statement addExpense(db, "INSERT INTO spr_rash (\"Вид\") VALUES (?)");
    for (const char* kind : expense) {
        addExpense.bind(1, kind);
        addExpense.exec();
        addExpense.reset();
    }
}
} // namespace

FileKind inspectFile(const QString& path)
{
    QFile f(path);
    if (!f.exists())
        return FileKind::Missing;
    if (!isRegularFile(path) || !f.open(QIODevice::ReadOnly))
        return FileKind::Foreign;
    const QByteArray header = f.read(100);
    const qint64 size = f.size();
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return FileKind::Foreign;
    if (qint32(bigEndian(header, 68, 4)) != kApplicationId)
        return FileKind::Foreign;
    quint32 pageSize = bigEndian(header, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return FileKind::Foreign;
    // The page count in the header is trustworthy when written by the same change as the counter,
    // unless a journal is beside the file: a commit cut short writes page 1 before the pages it
    // counts, and opening rolls the journal back.
    const quint32 pages = bigEndian(header, 28, 4);
    const bool hotJournal = hasJournalToPlayBack(path);
    if (!hotJournal && bigEndian(header, 92, 4) == bigEndian(header, 24, 4) && pages > 0
        && size < qint64(pages) * pageSize)
        return FileKind::Foreign;
    if (size % pageSize != 0)
        return FileKind::Foreign;
    return FileKind::Ours;
}

bool isOlderHousehold(const QString& path)
{
    QFile f(path);
    if (!isRegularFile(path) || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = f.read(100);
    f.close();
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0"))
        || qint32(bigEndian(header, 68, 4)) == kApplicationId)
        return false;
    try {
        // Immutable: no lock, no journal played back, nothing written.
        const QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
            + QStringLiteral("?mode=ro&immutable=1");
        SQLite::Database db(uri.toStdString(), SQLite::OPEN_READONLY | SQLite::OPEN_URI);
        return db.execAndGet("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                             "AND name IN ('money', 'accounts', 'valutes')")
                   .getInt()
            == 3;
    } catch (const SQLite::Exception&) {
        return false;
    }
}

void stampCopy(SQLite::Database& copy)
{
    WriteTransaction tx(copy); // stamps the file
    tx.commit();
}

void createHousehold(const QString& path)
{
    const QString failure = QStringLiteral("Не удалось создать файл базы данных:\n%1").arg(path);
    refuseProtected(path);
    const QString temp = siblingTemp(path);
    removeQuietly(temp);
    try {
        SQLite::Database db(temp.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("PRAGMA journal_mode = DELETE");
        db.exec("PRAGMA synchronous = FULL");
        registerRussianCollation(db.getHandle());
        WriteTransaction tx(db);
        createSchema(db);
        seedHousehold(db);
        tx.commit();
    } catch (const SQLite::Exception&) {
        removeQuietly(temp);
        throw StoreError(failure);
    }
    replaceWith(temp, path, failure);
}

void removeStaleTemporary(const QString& path)
{
    removeQuietly(siblingTemp(path));
}

bool isSameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

void saveCopy(Database& db, const QString& target)
{
    if (isSameFile(db.path(), target))
        return;
    const QString failure = QStringLiteral("Не удалось сохранить копию базы данных:\n%1").arg(target);
    refuseProtected(target);
    const QString temp = siblingTemp(target);
    removeQuietly(temp);
    try {
        SQLite::Statement q(db.sql(), "VACUUM INTO ?");
        q.bind(1, temp.toStdString());
        q.exec();
        // The copy of an encrypted household is written under the same key.
        SQLite::Database copy(temp.toStdString(), SQLite::OPEN_READWRITE);
        db.key().apply(copy.getHandle()); // the copy of an encrypted household is encrypted with its key
        stampCopy(copy);
    } catch (const SQLite::Exception&) {
        removeQuietly(temp);
        throw StoreError(failure);
    }
    replaceWith(temp, target, failure);
}

} // namespace vx::store
