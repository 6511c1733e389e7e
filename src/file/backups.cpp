#include "file/backups.h"

#include "file/database.h"
#include "file/error.h"
#include "file/household.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

namespace vx::store {

namespace {
const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss");
constexpr int kKeepNewest = 10;
constexpr int kKeepMonths = 12;
constexpr int kHashLength = 12;
constexpr int kLongestName = 40; // characters of the household's name in a copy's file name

// NAME-HASH-stamp.vxl, and the earlier NAME-stamp.vxl (a name may hold anything, even a newline).
const QRegularExpression& seriesPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^(.*)-([0-9a-f]{%1})-(\\d{8}-\\d{6})\\.vxl$").arg(kHashLength),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

const QRegularExpression& byNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^(.+)-(\\d{8}-\\d{6})\\.vxl$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

void removeFile(const QString& path)
{
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(path.toStdString()), ec);
}

// Copies the whole database behind source into a new file at target through SQLite's backup,
// written beside it first, handed to accept (which throws StoreError to refuse it) and renamed
// when complete. The copy of an encrypted household is encrypted with the same key (SQLite copies
// pages only between files of one scheme).
void copyDatabase(SQLite::Database& source, const FileKey& key, const QString& target, const QString& failure,
                  const std::function<void(const QString& written)>& accept = {})
{
    const QString temp = target + QStringLiteral(".part");
    removeFile(temp);
    try {
        {
            SQLite::Database dest(temp.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            key.apply(dest.getHandle());
            {
                SQLite::Backup backup(dest, source);
                backup.executeStep(); // all pages at once
            }
            stampCopy(dest);
        }
        if (accept)
            accept(temp);
        std::error_code ec;
        // A journal left beside a replaced file belongs to the old one.
        std::filesystem::remove(std::filesystem::path(QString(target + QStringLiteral("-journal")).toStdString()), ec);
        std::filesystem::rename(std::filesystem::path(temp.toStdString()), std::filesystem::path(target.toStdString()),
                                ec);
        if (ec)
            throw StoreError(failure);
    } catch (const SQLite::Exception& e) {
        removeFile(temp);
        throwIfJournalRefused(e);
        throw StoreError(failure);
    } catch (const StoreError&) {
        removeFile(temp);
        throw;
    }
}

// The household's base name as a copy's file name may hold it: no control characters or
// separators, not empty, not so long that the name passes the file system's limit.
QString safeName(const QString& householdPath)
{
    QString name = QFileInfo(householdPath).completeBaseName();
    if (name.isEmpty())
        name = QFileInfo(householdPath).fileName().remove(QLatin1Char('.'));
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || c == QLatin1Char('/')
            || c == QLatin1Char('\\'))
            c = QLatin1Char('_');
    name = name.left(kLongestName);
    return name.isEmpty() ? QStringLiteral("vxl") : name;
}

QString pathHash(const QString& householdPath)
{
    const QFileInfo info(householdPath);
    const QString full = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    return QString::fromLatin1(QCryptographicHash::hash(full.toUtf8(), QCryptographicHash::Sha256).toHex().left(kHashLength));
}

// What a copy cut short (the program killed mid-way) left: this household's ".part" files, and
// any of the earlier naming, which nothing writes any more.
void removeLeftovers(const QString& folder, const QString& series)
{
    const QDir dir(folder);
    for (const QString& file : dir.entryList({QStringLiteral("*.vxl.part")}, QDir::Files | QDir::Hidden)) {
        const QString copy = file.chopped(5);
        const auto inSeries = seriesPattern().match(copy);
        const bool ours = inSeries.hasMatch() && copy.startsWith(series + QLatin1Char('-'));
        const bool earlier = !inSeries.hasMatch() && byNamePattern().match(copy).hasMatch();
        if (ours || earlier)
            removeFile(dir.filePath(file));
    }
}
} // namespace

QString backupSeries(const QString& householdPath)
{
    return safeName(householdPath) + QLatin1Char('-') + pathHash(householdPath);
}

std::vector<Backup> listBackups(const QString& folder, const QString& householdPath)
{
    const QString hash = householdPath.isEmpty() ? QString() : pathHash(householdPath);
    const QString baseName = QFileInfo(householdPath).completeBaseName();
    std::vector<Backup> out;
    const QDir dir(folder);
    for (const QString& file : dir.entryList({QStringLiteral("*.vxl")}, QDir::Files | QDir::Hidden)) {
        Backup b;
        QString stamp;
        if (const auto m = seriesPattern().match(file); m.hasMatch()) {
            if (!hash.isEmpty() && m.captured(2) != hash)
                continue;
            b.household = m.captured(1);
            stamp = m.captured(3);
        } else if (const auto old = byNamePattern().match(file); old.hasMatch()) {
            if (!householdPath.isEmpty() && old.captured(1) != baseName)
                continue;
            b.household = old.captured(1);
            b.byNameOnly = true;
            stamp = old.captured(2);
        } else {
            continue;
        }
        b.taken = QDateTime::fromString(stamp, kStampFormat);
        b.path = dir.filePath(file);
        if (b.taken.isValid())
            out.push_back(b);
    }
    std::sort(out.begin(), out.end(), [](const Backup& a, const Backup& b) {
        return a.taken != b.taken ? a.taken > b.taken : a.path > b.path;
    });
    return out;
}

std::vector<QDateTime> expiredBackups(std::vector<QDateTime> taken, const QDateTime& now)
{
    std::sort(taken.begin(), taken.end(), std::greater<>());
    std::vector<bool> keep(taken.size(), false);
    for (size_t i = 0; i < taken.size() && i < size_t(kKeepNewest); ++i)
        keep[i] = true;
    // The first copy of each of the twelve months up to now's.
    const QDate thisMonth(now.date().year(), now.date().month(), 1);
    const QDate firstMonth = thisMonth.addMonths(-(kKeepMonths - 1));
    std::map<QDate, size_t> firstOfMonth;
    for (size_t i = 0; i < taken.size(); ++i) {
        const QDate month(taken[i].date().year(), taken[i].date().month(), 1);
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
    const QString series = backupSeries(db.path());
    removeLeftovers(folder, series);
    // Only this series counts and expires: copies named by base name alone may be another folder's.
    const auto ownSeries = [&] {
        std::vector<Backup> own = listBackups(folder, db.path());
        own.erase(std::remove_if(own.begin(), own.end(), [](const Backup& b) { return b.byNameOnly; }), own.end());
        return own;
    };
    for (const Backup& b : ownSeries())
        if (b.taken.date() == now.date())
            return std::nullopt;
    if (!QDir().mkpath(folder))
        throw StoreError(QStringLiteral("Не удалось создать папку резервных копий:\n%1").arg(folder));
    const QString target =
        QDir(folder).filePath(series + QLatin1Char('-') + now.toString(kStampFormat) + QStringLiteral(".vxl"));
    copyDatabase(db.sql(), db.key(), target,
                 QStringLiteral("Не удалось сделать резервную копию базы данных:\n%1").arg(target));

    const std::vector<Backup> own = ownSeries();
    std::vector<QDateTime> times;
    for (const Backup& b : own)
        times.push_back(b.taken);
    const std::vector<QDateTime> expired = expiredBackups(times, now);
    for (const Backup& b : own)
        if (std::find(expired.begin(), expired.end(), b.taken) != expired.end())
            removeFile(b.path);
    return target;
}

void restoreBackup(const QString& backup, const QString& target, const FileKey& key)
{
    if (key.encrypts() ? !key.opens(backup) : inspectFile(backup) != FileKind::Ours)
        throw StoreError(notOursMessage());
    const QString failure = QStringLiteral("Не удалось восстановить базу данных из резервной копии:\n%1").arg(target);
    const QString kept = QStringLiteral(" Копия не восстановлена, файл \"%1\" оставлен как был; выберите другую копию.")
                             .arg(QDir::toNativeSeparators(target));
    // The copy written is judged as opening would judge it, and whole, before it replaces anything.
    const auto accept = [&](const QString& written) {
        std::unique_ptr<Database> copy;
        try {
            copy = Database::open(written, key);
        } catch (const StoreError& e) {
            throw StoreError(QStringLiteral("Резервная копия не открывается как база данных: ") + e.message() + kept);
        }
        bool whole = false;
        try {
            SQLite::Statement check(copy->sql(), "PRAGMA integrity_check(1)");
            whole = check.executeStep() && check.getColumn(0).getString() == "ok";
        } catch (const SQLite::Exception&) {
        }
        if (!whole)
            throw StoreError(QStringLiteral("Резервная копия повреждена: проверка целостности нашла в ней ошибки.")
                             + kept);
    };
    try {
        const auto source = connectHousehold(backup, key, SQLite::OPEN_READONLY);
        copyDatabase(*source, key, target, failure, accept);
    } catch (const SQLite::Exception& e) {
        throwIfJournalRefused(e);
        throw StoreError(failure);
    }
}

} // namespace vx::store
