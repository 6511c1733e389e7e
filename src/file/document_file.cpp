/*
 * Keeps a registry, under one mutex, of the household files this process has open, each held by
 * its owner and its device and inode. documentTargetProblem uses it, together with the file's
 * first bytes, to refuse households, journals, non-regular and write-protected files as document
 * targets. writeDocumentFile checks the target, lets the caller fill an exclusively created
 * temporary file beside it, copies the old mode and checks again. It then syncs the temporary file
 * and renames it over the target, removing the temporary file on each failure.
 */
#include "file/document_file.h"

#include "file/error.h"
#include "file/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::store {

namespace {

// A file's identity whatever name reaches it; the defaulted == compares both fields.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

struct OpenHousehold {
    QString path;
    std::optional<FileId> id; // the file the connection was opened on
};

std::mutex& openHouseholdsMutex()
{
    static std::mutex m;
    return m;
}

std::map<const void*, OpenHousehold>& openHouseholds()
{
    static std::map<const void*, OpenHousehold> all;
    return all;
}

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

std::optional<struct stat> statOf(const QString& path)
{
    struct stat st {};
    if (::stat(nativePath(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

std::optional<FileId> idOf(const QString& path)
{
    const auto st = statOf(path);
    return st ? std::optional<FileId>(FileId{st->st_dev, st->st_ino}) : std::nullopt;
}

bool isOpenHousehold(const FileId& id)
{
    const std::lock_guard lock(openHouseholdsMutex());
    for (const auto& [owner, household] : openHouseholds())
        if (household.id == id || idOf(household.path) == id)
            return true;
    return false;
}

quint32 bigEndian32(const QByteArray& b, int at)
{
    // Four bytes read as an unsigned big-endian number, e.g. 00 00 01 02 gives 258; the caller
    // makes sure at+3 is in range.
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8
        | quint32(quint8(b[at + 3]));
}

QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QString failureMessage(const QString& path)
{
    return QStringLiteral("Не удалось записать файл:\n%1").arg(shownPath(path));
}

void removeQuietly(const QString& path)
{
    ::unlink(nativePath(path).constData());
}

// An empty file beside target under a name nobody else uses, made as a new file would be
// (0666 less the umask).
QString createTemporaryBeside(const QString& target)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name =
            target + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate() & 0xFFFFFF, 6, 16, QLatin1Char('0'));
        // O_EXCL fails if the name exists, so an existing file is never taken over. Only EEXIST
        // leads to another of the 16 attempts; any other error gives up at once.
        const int fd = ::open(nativePath(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            break;
    }
    throw StoreError(failureMessage(target));
}

// The written file reaches the disk before its name does.
bool syncFile(const QString& path)
{
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

std::optional<QString> documentTargetProblem(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("Не указано имя файла.");
    const QString shown = shownPath(path);
    const auto st = statOf(path);
    if (!st)
        return std::nullopt; // nothing there yet (or a link to nothing): a new file
    if (!S_ISREG(st->st_mode))
        return QStringLiteral("\"%1\" не является обычным файлом, документ не может быть записан в него. "
                              "Выберите другое имя файла.")
            .arg(shown);
    if (isOpenHousehold(FileId{st->st_dev, st->st_ino}))
        return QStringLiteral("Файл \"%1\" - открытая база данных Vexalor, документ не может быть записан на его "
                              "место. Выберите другое имя файла.")
            .arg(shown);
    QFile file(path);
    // A file that cannot be read is judged only by its type, the registry and its owner's write
    // bit.
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(100);
        static const QByteArray databaseMagic("SQLite format 3\0", 16);
        static const QByteArray journalMagic = QByteArray::fromHex("d9d505f920a163d7");
        // Bytes 68 to 71 of an SQLite header hold the application id, big-endian.
        if (head.size() == 100 && head.startsWith(databaseMagic) && qint32(bigEndian32(head, 68)) == kApplicationId)
            return QStringLiteral("Файл \"%1\" - база данных Vexalor, документ не может быть записан на его место. "
                                  "Выберите другое имя файла.")
                .arg(shown);
        if (head.startsWith(journalMagic))
            return QStringLiteral("Файл \"%1\" - журнал базы данных, документ не может быть записан на его место. "
                                  "Выберите другое имя файла.")
                .arg(shown);
    }
    // The owner's bit, as for a household: a file marked read-only is meant to stay as it is.
    if ((st->st_mode & S_IWUSR) == 0)
        return QStringLiteral("Файл \"%1\" защищен от записи. Выберите другое имя файла или снимите защиту.")
            .arg(shown);
    return std::nullopt;
}

void writeDocumentFile(const QString& path, const std::function<void(const QString& temporary)>& write)
{
    if (const auto problem = documentTargetProblem(path))
        throw StoreError(*problem, kAttentionTitle);
    // Through a link the file it leads to is replaced, as an editor saving through it would.
    const QString real = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist yet; the absolute path then names
    // the new file.
    const QString target = real.isEmpty() ? QFileInfo(path).absoluteFilePath() : real;
    const QString temp = createTemporaryBeside(target);
    try {
        write(temp);
    } catch (...) {
        // The half-written temporary file goes, and the writer's own exception passes on.
        removeQuietly(temp);
        throw;
    }
    const auto old = statOf(target);
    // The replacement keeps the old file's permission bits; a new target keeps the mode the
    // temporary file was created with.
    if (old)
        ::chmod(nativePath(temp).constData(), old->st_mode & 07777);
    // Judged again: the target may have changed while the document was written.
    if (const auto problem = documentTargetProblem(target)) {
        removeQuietly(temp);
        throw StoreError(*problem, kAttentionTitle);
    }
    // fsync first, so the name never leads to unwritten data. The rename swaps the file in a
    // single step because the temporary file lies in the same folder.
    if (!syncFile(temp) || ::rename(nativePath(temp).constData(), nativePath(target).constData()) != 0) {
        removeQuietly(temp);
        throw StoreError(failureMessage(path));
    }
}

void writeDocumentFile(const QString& path, const QByteArray& bytes)
{
    writeDocumentFile(path, [&](const QString& temporary) {
        QFile file(temporary);
        // A short write or a failed flush throws, and the outer writeDocumentFile removes the
        // temporary file.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
            || !file.flush())
            throw StoreError(failureMessage(path));
    });
}

void noteOpenHousehold(const void* owner, const QString& path)
{
    const std::lock_guard lock(openHouseholdsMutex());
    // The id is taken now, so a later rename still matches. A path that cannot be stat'ed is
    // stored without an id and is matched by path only.
    openHouseholds()[owner] = {path, idOf(path)};
}

void forgetOpenHousehold(const void* owner)
{
    const std::lock_guard lock(openHouseholdsMutex());
    openHouseholds().erase(owner);
}

} // namespace vx::store
