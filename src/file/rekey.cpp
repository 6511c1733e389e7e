#include "file/rekey.h"

#include "file/backups.h"
#include "file/collation.h"
#include "file/database.h"
#include "file/error.h"
#include "file/household.h"
#include "file/password.h"
#include "file/transaction.h"

#include <QFileInfo>
#include <QUrl>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <fcntl.h>
#include <filesystem>
#include <sqlite3.h>
#include <unistd.h>

namespace vx::store {

namespace {
namespace fs = std::filesystem;

QString siblingTemp(const QString& path)
{
    return path + QStringLiteral(".vxtmp"); // Database::open removes one a crash left behind
}

void removeWithJournal(const QString& path)
{
    std::error_code ec;
    fs::remove(fs::path(path.toStdString()), ec);
    fs::remove(fs::path(QString(path + QStringLiteral("-journal")).toStdString()), ec);
}

// The rename is only durable once the folder's entry is on disk.
void syncFolderOf(const QString& path)
{
    const int fd = ::open(QFileInfo(path).absolutePath().toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// SQLite names VACUUM INTO's target as a URI; its key parameter keys the new file, and an empty
// one leaves it plain (without it the copy would take the source's key).
QByteArray targetUri(const QString& target, const FileKey& key)
{
    QByteArray uri = QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath()).toEncoded();
    uri += "?key=";
    if (key.encrypts())
        uri += key.rawKeyText().toPercentEncoding();
    return uri;
}

struct ProgressWatch {
    const RekeyProgress* progress;
    std::string temp;
    qint64 expected;
    int last = -1;
};

int reportProgress(void* context)
{
    auto* watch = static_cast<ProgressWatch*>(context);
    std::error_code ec;
    const auto written = fs::file_size(watch->temp, ec);
    if (ec || watch->expected <= 0)
        return 0;
    const int percent = int(std::min<qint64>(99, qint64(written) * 100 / watch->expected));
    if (percent != watch->last) {
        watch->last = percent;
        (*watch->progress)(percent);
    }
    return 0;
}

// VACUUM INTO writes every live row into fresh pages of the new file; free pages of the old one,
// whatever they once held, are not copied.
void writeUnderKey(SQLite::Database& source, const QString& target, const FileKey& newKey,
                   const RekeyProgress& progress)
{
    const QString temp = siblingTemp(target);
    const QString failure = QStringLiteral("Не удалось записать базу данных с новым паролем:\n%1").arg(target);
    removeWithJournal(temp);
    ProgressWatch watch{&progress, temp.toStdString(), QFileInfo(target).size()};
    try {
        if (progress)
            sqlite3_progress_handler(source.getHandle(), 20000, reportProgress, &watch);
        SQLite::Statement vacuum(source, "VACUUM INTO ?");
        std::string uri = targetUri(temp, newKey).toStdString();
        vacuum.bind(1, uri);
        vacuum.exec();
        std::fill(uri.begin(), uri.end(), '\0');
        sqlite3_progress_handler(source.getHandle(), 0, nullptr, nullptr);
        SQLite::Database copy(temp.toStdString(), SQLite::OPEN_READWRITE);
        newKey.apply(copy.getHandle());
        copy.exec("PRAGMA synchronous = FULL");
        copy.exec("PRAGMA secure_delete = ON");
        registerRussianCollation(copy.getHandle());
        WriteTransaction tx(copy);
        SQLite::Statement pass(copy, "UPDATE pass SET \"Пароль\" = ? WHERE rowid = (SELECT max(rowid) FROM pass)");
        pass.bind(1, (newKey.encrypts() ? kPasswordIsKey : kNoPassword).toStdString());
        pass.exec();
        tx.commit();
    } catch (const SQLite::Exception& e) {
        sqlite3_progress_handler(source.getHandle(), 0, nullptr, nullptr);
        removeWithJournal(temp);
        throwIfJournalRefused(e);
        if (isBusyError(e.getErrorCode()))
            throw StoreError(busyMessage());
        throw StoreError(failure);
    } catch (const StoreError&) {
        sqlite3_progress_handler(source.getHandle(), 0, nullptr, nullptr);
        removeWithJournal(temp);
        throw;
    }
    std::error_code ec;
    fs::rename(fs::path(temp.toStdString()), fs::path(target.toStdString()), ec);
    if (ec) {
        removeWithJournal(temp);
        throw StoreError(failure);
    }
    syncFolderOf(target);
    if (progress)
        progress(100);
}
} // namespace

void rewriteHousehold(SQLite::Database& source, const FileKey& sourceKey, const QString& path,
                      const FileKey& newKey, const RekeyProgress& progress)
{
    if (!sqlite3_get_autocommit(source.getHandle()))
        throw StoreError(QStringLiteral("Пароль нельзя сменить, пока записываются изменения."));
    // A second connection holds the write lock until the new file is in place, so no other copy
    // of the program commits to the old file in between (its change would be lost with it).
    try {
        const auto guard = connectHousehold(path, sourceKey, SQLite::OPEN_READWRITE);
        guard->setBusyTimeout(5000);
        guard->exec("BEGIN IMMEDIATE");
        writeUnderKey(source, path, newKey, progress);
        guard->exec("ROLLBACK");
    } catch (const SQLite::Exception& e) {
        throwIfJournalRefused(e);
        if (isBusyError(e.getErrorCode()))
            throw StoreError(busyMessage());
        throw StoreError(QStringLiteral("Не удалось записать базу данных с новым паролем:\n%1").arg(path));
    }
}

bool rekeyFile(const QString& path, const FileKey& oldKey, const FileKey& newKey)
{
    if (oldKey.encrypts() ? !oldKey.opens(path) : inspectFile(path) != FileKind::Ours)
        return false;
    try {
        const auto source = connectHousehold(path, oldKey, SQLite::OPEN_READWRITE);
        registerRussianCollation(source->getHandle());
        writeUnderKey(*source, path, newKey, {});
    } catch (const SQLite::Exception& e) {
        throwIfJournalRefused(e);
        throw StoreError(QStringLiteral("Не удалось записать базу данных с новым паролем:\n%1").arg(path));
    }
    return true;
}

QStringList rekeyBackups(const QString& folder, const QString& householdPath, const FileKey& oldKey,
                         const FileKey& newKey)
{
    QStringList failed;
    for (const Backup& b : listBackups(folder, householdPath)) {
        // A copy named by base name alone may be another household's of the same name: never
        // written under this one's key.
        if (b.byNameOnly)
            continue;
        try {
            rekeyFile(b.path, oldKey, newKey);
        } catch (const StoreError&) {
            failed << b.path;
        }
    }
    return failed;
}

} // namespace vx::store
