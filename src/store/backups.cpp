/*
 * Takes dated copies of an open household through SQLite's backup API, prunes them by a retention
 * rule, and writes a copy back as a household of its own. backupIfDue lists the copies of the
 * household's base name and returns early if one carries today's date. Otherwise it writes a new
 * copy through copyDatabase, lists the folder again and deletes the files whose times
 * expiredBackups lets go. copyDatabase writes to a ".part" file and renames it over the target, so
 * a failed copy never replaces the target and its partial file is removed. restoreBackup checks
 * the file before it reaches that same copy path.
 */
#include "store/backups.h"

#include "store/database.h"
#include "store/error.h"
#include "store/household.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <filesystem>
#include <map>

namespace vx::store {

namespace {
// The stamp must stay in step with the \d{8}-\d{6} part of listBackups' pattern; a file named any
// other way is invisible to listing and so to retention.
const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss");
constexpr int kKeepNewest = 10;
constexpr int kKeepMonths = 12;

void removeFile(const QString& path)
{
    std::error_code ec;
    // The error goes into ec and is dropped: a file that is already gone is not a failure here.
    std::filesystem::remove(std::filesystem::path(path.toStdString()), ec);
}

// Copies the whole database behind source into a new file at target through SQLite's backup,
// written beside it first and renamed when complete. The copy of an encrypted household is
// encrypted with the same key (SQLite copies pages only between files of one scheme).
void copyDatabase(SQLite::Database& source, const FileKey& key, const QString& target, const QString& failure)
{
    const QString temp = target + QStringLiteral(".part");
    // A leftover ".part" from an interrupted copy is cleared so the backup starts from an empty
    // file.
    removeFile(temp);
    try {
        {
            SQLite::Database dest(temp.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            // The key goes on the new file before any page is copied, so the pages land under the
            // source's scheme.
            key.apply(dest.getHandle());
            SQLite::Backup backup(dest, source);
            backup.executeStep(); // all pages at once
        }
        std::error_code ec;
        // A journal left beside a replaced file belongs to the old one.
        std::filesystem::remove(std::filesystem::path(QString(target + QStringLiteral("-journal")).toStdString()), ec);
        // ec is reused, but a successful rename clears it, so only a failed rename reaches the
        // check; a failed journal removal alone does not.
        std::filesystem::rename(std::filesystem::path(temp.toStdString()), std::filesystem::path(target.toStdString()),
                                ec);
        if (ec)
            throw StoreError(failure);
    } catch (const SQLite::Exception&) {
        removeFile(temp);
        throw StoreError(failure);
    } catch (const StoreError&) {
        removeFile(temp);
        throw;
    }
}

QString householdName(const QString& path)
{
    return QFileInfo(path).completeBaseName();
}
} // namespace

std::vector<Backup> listBackups(const QString& folder, const QString& name)
{
    // The greedy (.+) backtracks to the last stamp, so a household name that itself contains
    // hyphens is still captured whole.
    static const QRegularExpression pattern(QStringLiteral("^(.+)-(\\d{8}-\\d{6})\\.vxl$"));
    std::vector<Backup> out;
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.vxl")}, QDir::Files);
    for (const QString& file : files) {
        const auto m = pattern.match(file);
        if (!m.hasMatch() || (!name.isEmpty() && m.captured(1) != name))
            continue;
        // A stamp of the right shape that is not a real time fails fromString, and that file is
        // skipped.
        const QDateTime taken = QDateTime::fromString(m.captured(2), kStampFormat);
        if (taken.isValid())
            out.push_back({QDir(folder).filePath(file), m.captured(1), taken});
    }
    // Newest first; copies with equal times are ordered by path so the order is the same on every
    // run.
    std::sort(out.begin(), out.end(), [](const Backup& a, const Backup& b) {
        return a.taken != b.taken ? a.taken > b.taken : a.path > b.path;
    });
    return out;
}

std::vector<QDateTime> expiredBackups(std::vector<QDateTime> taken, const QDateTime& now)
{
    // After the descending sort, index 0 is the newest. For example, fifteen copies all in now's
    // month: indexes 0–9 are kept by count and index 14, the month's oldest, by month, so four
    // expire.
    std::sort(taken.begin(), taken.end(), std::greater<>());
    std::vector<bool> keep(taken.size(), false);
    for (size_t i = 0; i < taken.size() && i < size_t(kKeepNewest); ++i)
        keep[i] = true;
    // The first copy of each of the twelve months up to now's.
    const QDate thisMonth(now.date().year(), now.date().month(), 1);
    // Eleven months back from the first of now's month, so the window holds twelve months, now's
    // included.
    const QDate firstMonth = thisMonth.addMonths(-(kKeepMonths - 1));
    std::map<QDate, size_t> firstOfMonth;
    for (size_t i = 0; i < taken.size(); ++i) {
        const QDate month(taken[i].date().year(), taken[i].date().month(), 1);
        // A copy dated in a month after now's is never kept by month, only if it is among the
        // newest ten.
        if (month < firstMonth || month > thisMonth)
            continue;
        firstOfMonth[month] = i; // descending order: the last seen is the oldest
    }
    for (const auto& entry : firstOfMonth)
        keep[entry.second] = true;
    std::vector<QDateTime> expired;
    for (size_t i = 0; i < taken.size(); ++i)
        if (!keep[i])
            expired.push_back(taken[i]);
    return expired;
}

std::optional<QString> backupIfDue(Database& db, const QString& folder, const QDateTime& now)
{
    const QString name = householdName(db.path());
    const std::vector<Backup> existing = listBackups(folder, name);
    // Only the date is compared, so the first opening on a day takes a copy and later openings
    // that day do not.
    for (const Backup& b : existing)
        if (b.taken.date() == now.date())
            return std::nullopt;
    if (!QDir().mkpath(folder))
        throw StoreError(QStringLiteral("Не удалось создать папку резервных копий:\n%1").arg(folder));
    const QString target = QDir(folder).filePath(name + QLatin1Char('-') + now.toString(kStampFormat) + QStringLiteral(".vxl"));
    copyDatabase(db.sql(), db.key(), target, QStringLiteral("Не удалось сделать резервную копию базы данных:\n%1").arg(target));

    std::vector<QDateTime> times;
    // The folder is listed again after the write so the new copy counts among the newest ten.
    // Deletion goes through a third listing because expiredBackups returns times, not paths.
    for (const Backup& b : listBackups(folder, name))
        times.push_back(b.taken);
    const std::vector<QDateTime> expired = expiredBackups(times, now);
    for (const Backup& b : listBackups(folder, name))
        if (std::find(expired.begin(), expired.end(), b.taken) != expired.end())
            removeFile(b.path);
    return target;
}

void restoreBackup(const QString& backup, const QString& target, const FileKey& key)
{
    // The file is checked before anything is written: an encrypted key must open it, otherwise it
    // must inspect as one of the program's files.
    if (key.encrypts() ? !key.opens(backup) : inspectFile(backup) != FileKind::Ours)
        throw StoreError(notOursMessage());
    const QString failure = QStringLiteral("Не удалось восстановить базу данных из резервной копии:\n%1").arg(target);
    try {
        SQLite::Database source(backup.toStdString(), SQLite::OPEN_READONLY);
        key.apply(source.getHandle());
        copyDatabase(source, key, target, failure);
    } catch (const SQLite::Exception&) {
        throw StoreError(failure);
    }
}

} // namespace vx::store
