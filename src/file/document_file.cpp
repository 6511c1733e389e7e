#include "file/document_file.h"

#include "file/cipher.h"
#include "file/error.h"
#include "file/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::store {

namespace {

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

// The file a name leads to through any links, dangling ones too: a document written through a
// link to nothing makes the file the link names instead of replacing the link.
QString followLinks(const QString& path)
{
    QString at = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop < 40; ++hop) {
        char target[4096];
        const ssize_t length = ::readlink(nativePath(at).constData(), target, sizeof target - 1);
        if (length <= 0)
            return at; // not a link
        const QString next = QFile::decodeName(QByteArray(target, int(length)));
        // A relative target is read from the link's own folder.
        at = QDir::cleanPath(QFileInfo(next).isAbsolute() ? next : QFileInfo(at).absolutePath() + QLatin1Char('/') + next);
    }
    return at; // a loop of links: the write fails on it and says so
}

// SQLite keeps a household's journal, and would keep a WAL file and its index, under these
// names beside it; a document there would be played back into it or lock it out.
bool isCompanionName(const QString& path)
{
    for (const QLatin1String suffix : {QLatin1String("-journal"), QLatin1String("-wal"), QLatin1String("-shm")})
        if (path.endsWith(suffix) && path.size() > suffix.size()) {
            const QString base = path.chopped(suffix.size());
            struct stat st {};
            if (::lstat(nativePath(base).constData(), &st) == 0)
                return true;
        }
    return false;
}

// The first bytes of documents this program writes: long enough that an encrypted household,
// whose first 16 bytes are a random salt, cannot start with one by chance.
bool startsAsOurDocument(const QByteArray& head, qint64 size)
{
    static const QByteArray html("<HTML><HEAD>");
    static const QByteArray pdf("%PDF-1.");
    static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    if (head.startsWith(html) || head.startsWith(pdf) || head.startsWith(png))
        return true;
    // A bitmap: "BM", its own size, then four reserved zero bytes.
    return head.size() >= 10 && head.startsWith("BM") && qint64(quint8(head[2]) | quint32(quint8(head[3])) << 8
                                                                    | quint32(quint8(head[4])) << 16
                                                                    | quint32(quint8(head[5])) << 24) == size
        && head.mid(6, 4) == QByteArray(4, '\0');
}

} // namespace

std::optional<QString> documentTargetProblem(const QString& given)
{
    if (given.isEmpty())
        return QStringLiteral("Не указано имя файла.");
    const QString path = followLinks(given);
    const QString shown = shownPath(path);
    if (isCompanionName(path))
        return QStringLiteral("Имя \"%1\" принадлежит служебному файлу базы данных, лежащей рядом; документ не может "
                              "быть записан под ним. Выберите другое имя файла.")
            .arg(shown);
    const auto st = statOf(path);
    if (!st)
        return std::nullopt; // nothing there yet: a new file
    if (!S_ISREG(st->st_mode))
        return QStringLiteral("\"%1\" не является обычным файлом, документ не может быть записан в него. "
                              "Выберите другое имя файла.")
            .arg(shown);
    if (isOpenHousehold(FileId{st->st_dev, st->st_ino}))
        return QStringLiteral("Файл \"%1\" - открытая база данных Vexalor, документ не может быть записан на его "
                              "место. Выберите другое имя файла.")
            .arg(shown);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(100);
        static const QByteArray databaseMagic("SQLite format 3\0", 16);
        static const QByteArray journalMagic = QByteArray::fromHex("d9d505f920a163d7");
        if (head.size() == 100 && head.startsWith(databaseMagic) && qint32(bigEndian32(head, 68)) == kApplicationId)
            return QStringLiteral("Файл \"%1\" - база данных Vexalor, документ не может быть записан на его место. "
                                  "Выберите другое имя файла.")
                .arg(shown);
        if (head.startsWith(journalMagic))
            return QStringLiteral("Файл \"%1\" - журнал базы данных, документ не может быть записан на его место. "
                                  "Выберите другое имя файла.")
                .arg(shown);
        // Only a password tells an encrypted household or its copy from other bytes.
        if (mayBeEncrypted(path) && !startsAsOurDocument(head, st->st_size))
            return QStringLiteral("Файл \"%1\" может быть зашифрованной базой данных Vexalor или ее копией, документ "
                                  "не может быть записан на его место. Выберите другое имя файла.")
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
    // Through a link the file it leads to is replaced (or made), as an editor saving through it would.
    const QString target = followLinks(path);
    const QString temp = createTemporaryBeside(target);
    try {
        write(temp);
    } catch (...) {
        removeQuietly(temp);
        throw;
    }
    const auto old = statOf(target);
    if (old)
        ::chmod(nativePath(temp).constData(), old->st_mode & 07777);
    // Judged again: the target may have changed while the document was written.
    if (const auto problem = documentTargetProblem(target)) {
        removeQuietly(temp);
        throw StoreError(*problem, kAttentionTitle);
    }
    if (!syncFile(temp) || ::rename(nativePath(temp).constData(), nativePath(target).constData()) != 0) {
        removeQuietly(temp);
        throw StoreError(failureMessage(path));
    }
}

void writeDocumentFile(const QString& path, const QByteArray& bytes)
{
    writeDocumentFile(path, [&](const QString& temporary) {
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
            || !file.flush())
            throw StoreError(failureMessage(path));
    });
}

namespace {
constexpr qsizetype kStreamBlock = 1 << 20;
} // namespace

DocumentStream::DocumentStream(int fd, QString target)
    : m_fd(fd)
    , m_target(std::move(target))
{
    m_buffer.reserve(kStreamBlock + 4096);
}

void DocumentStream::flush()
{
    const char* p = m_buffer.constData();
    qsizetype left = m_buffer.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw StoreError(failureMessage(m_target));
        p += n;
        left -= n;
    }
    m_buffer.resize(0); // the capacity stays
}

void DocumentStream::write(const char* data, qsizetype size)
{
    if (m_buffer.size() + size > kStreamBlock) {
        flush();
        if (size > kStreamBlock) {
            m_buffer.append(data, size);
            flush();
            return;
        }
    }
    m_buffer.append(data, size);
}

DocumentStream& DocumentStream::operator<<(QStringView text)
{
    // At most three bytes a UTF-16 unit; encoded straight into the block.
    const qsizetype most = text.size() * 3;
    if (m_buffer.size() + most > kStreamBlock)
        flush();
    if (most > kStreamBlock) {
        write(text.toUtf8());
        return *this;
    }
    const qsizetype at = m_buffer.size();
    m_buffer.resize(at + most);
    char* end = m_utf8.appendToBuffer(m_buffer.data() + at, text);
    m_buffer.resize(end - m_buffer.constData());
    return *this;
}

DocumentStream& DocumentStream::operator<<(QLatin1StringView text)
{
    // Only ASCII is written this way by the program.
    write(text.data(), text.size());
    return *this;
}

DocumentStream& DocumentStream::operator<<(char c)
{
    write(&c, 1);
    return *this;
}

void streamDocumentFile(const QString& path, const std::function<void(DocumentStream&)>& write)
{
    writeDocumentFile(path, [&](const QString& temporary) {
        const int fd = ::open(nativePath(temporary).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            throw StoreError(failureMessage(path));
        try {
            DocumentStream stream(fd, path);
            write(stream);
            stream.flush();
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (::close(fd) != 0)
            throw StoreError(failureMessage(path));
    });
}

void noteOpenHousehold(const void* owner, const QString& path)
{
    const std::lock_guard lock(openHouseholdsMutex());
    openHouseholds()[owner] = {path, idOf(path)};
}

void forgetOpenHousehold(const void* owner)
{
    const std::lock_guard lock(openHouseholdsMutex());
    openHouseholds().erase(owner);
}

} // namespace vx::store
