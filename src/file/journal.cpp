#include "file/journal.h"

#include "file/error.h"
#include "file/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <SQLiteCpp/Database.h>
#include <filesystem>
#include <optional>
#include <sqlite3.h>

namespace vx::store {

namespace {
const QByteArray kJournalMagic = QByteArray::fromHex("d9d505f920a163d7");
const QByteArray kFileMagic = QByteArrayLiteral("SQLite format 3\0");

quint32 be32(const QByteArray& b, qint64 at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

quint32 pageSizeOf(const QByteArray& header)
{
    const quint32 v = (quint32(quint8(header[16])) << 8) | quint8(header[17]);
    return v == 1 ? 65536 : v;
}

bool isPowerOfTwo(quint32 v)
{
    return v != 0 && (v & (v - 1)) == 0;
}

// A sector size SQLite writes in a journal header.
bool isSectorSize(quint32 v)
{
    return isPowerOfTwo(v) && v >= 32 && v <= 65536;
}

// The checksum SQLite keeps for each journal record.
quint32 recordChecksum(quint32 init, const char* page, quint32 pageSize)
{
    quint32 sum = init;
    for (qint64 i = qint64(pageSize) - 200; i > 0; i -= 200)
        sum += quint8(page[i]);
    return sum;
}

// A FIFO or a device would block the read or never end it.
bool isRegularFile(const QString& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(path.toStdString()), ec);
}

// The page size of every encrypted household (the SQLCipher 4 scheme's).
constexpr quint32 kEncryptedPageSize = 4096;

// The file as SQLite reads it: a keyed connection's file decrypts each page it reads, a plain
// one's gives the bytes. Opened immutable, so SQLite neither plays back the journal beside it nor
// takes a lock nor writes; and through SQLite, which keeps the descriptor open while another
// connection of this process holds a lock on the file (closing a descriptor of our own would give
// those locks up).
class DecryptingReader {
public:
    DecryptingReader(const QString& path, const FileKey& key)
    {
        const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?immutable=1";
        if (sqlite3_open_v2(uri.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
            return;
        try {
            key.apply(m_db);
        } catch (const StoreError&) {
            return;
        }
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file && file->pMethods)
            m_file = file;
    }
    ~DecryptingReader() { sqlite3_close(m_db); }
    DecryptingReader(const DecryptingReader&) = delete;
    DecryptingReader& operator=(const DecryptingReader&) = delete;

    bool isOpen() const { return m_file != nullptr; }

    // length bytes at offset, or nothing when the file is shorter (or the key does not open a page).
    std::optional<QByteArray> read(qint64 offset, quint32 length) const
    {
        QByteArray bytes(qsizetype(length), '\0');
        if (!m_file || m_file->pMethods->xRead(m_file, bytes.data(), int(length), offset) != SQLITE_OK)
            return std::nullopt;
        return bytes;
    }

    // Page n, or nothing when it is missing or the key does not open it.
    std::optional<QByteArray> page(quint32 n, quint32 pageSize) const
    {
        if (n == 0)
            return std::nullopt;
        return read(qint64(n - 1) * pageSize, pageSize);
    }

    qint64 size() const
    {
        sqlite3_int64 size = -1;
        if (!m_file || m_file->pMethods->xFileSize(m_file, &size) != SQLITE_OK)
            return -1;
        return size;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_file* m_file = nullptr;
};

// An encrypted journal's page images decrypted: each is laid at its page's place in a sparse
// scratch file (still encrypted, as in the journal) and read back through the file's key.
class ImageDecrypter {
public:
    explicit ImageDecrypter(const FileKey& key)
        : m_scratch(QDir::temp().filePath(QStringLiteral("vexalor-journal-XXXXXX")))
    {
        if (m_scratch.open())
            m_reader.emplace(m_scratch.fileName(), key);
    }

    std::optional<QByteArray> decrypt(quint32 page, const char* image, quint32 pageSize)
    {
        if (!m_reader || !m_scratch.seek(qint64(page - 1) * pageSize)
            || m_scratch.write(image, qint64(pageSize)) != qint64(pageSize) || !m_scratch.flush())
            return std::nullopt;
        return m_reader->page(page, pageSize);
    }

private:
    QTemporaryFile m_scratch;
    std::optional<DecryptingReader> m_reader;
};
} // namespace

QString journalPathOf(const QString& path)
{
    return path + QStringLiteral("-journal");
}

QString unprovenJournalMessage(const QString& path)
{
    return QStringLiteral("Рядом с файлом лежит журнал \"%1\" незавершенной записи, но проверить, что он относится "
                          "к этому файлу, невозможно. Файл не открыт и оставлен без изменений. Не перемещайте и не "
                          "удаляйте журнал: без него файл может оказаться испорченным. Восстановите файл из "
                          "резервной копии (меню \"Файл\", \"Резервные копии...\") или сохраните журнал рядом с ним.")
        .arg(QDir::toNativeSeparators(journalPathOf(path)));
}

QString foreignJournalMessage(const QString& path)
{
    return QStringLiteral("Рядом с файлом лежит журнал \"%1\", который не относится к этому файлу. "
                          "Файл не открыт, чтобы журнал не испортил его. Переместите журнал в другую папку "
                          "и откройте файл снова.")
        .arg(QDir::toNativeSeparators(journalPathOf(path)));
}

bool journalOpensWith(const QString& path, const FileKey& key)
{
    const QString journalPath = journalPathOf(path);
    QFile journal(journalPath);
    if (!key.encrypts() || !isRegularFile(journalPath) || !journal.open(QIODevice::ReadOnly))
        return false;
    const QByteArray h = journal.read(28);
    if (h.size() < 28 || !h.startsWith(kJournalMagic))
        return false;
    const quint32 sector = be32(h, 20);
    const quint32 pageSize = be32(h, 24);
    if (pageSize != kEncryptedPageSize || !isSectorSize(sector))
        return false;
    // Our commits journal page 1 first; a few records more cover another program's order.
    ImageDecrypter images(key);
    const qint64 recordSize = 8 + qint64(pageSize);
    for (qint64 at = sector, n = 0; n < 16 && journal.seek(at); at += recordSize, ++n) {
        const QByteArray record = journal.read(recordSize);
        if (record.size() < recordSize)
            return false;
        if (be32(record, 0) == 1)
            return images.decrypt(1, record.constData() + 4, pageSize).has_value();
    }
    return false;
}

QString unreadableFirstPageMessage(const QString& path)
{
    return QStringLiteral("Пароль верный, но первая страница файла не читается: запись в файл была прервана. "
                          "Журнал этой записи \"%1\" лежит рядом, но проверить, что он относится к этому файлу, "
                          "невозможно. Файл не открыт и оставлен без изменений. Восстановите файл из резервной "
                          "копии (меню \"Файл\", \"Резервные копии...\").")
        .arg(QDir::toNativeSeparators(journalPathOf(path)));
}

std::uint32_t stampOfNonce(std::uint32_t nonce)
{
    const std::uint32_t stamp = nonce & 0x7fffffu;
    return stamp == 0 ? 1 : stamp;
}

std::uint32_t openJournalNonce(SQLite::Database& db)
{
    sqlite3_file* journal = nullptr;
    unsigned char bytes[4] = {};
    if (sqlite3_file_control(db.getHandle(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) == SQLITE_OK && journal
        && journal->pMethods && journal->pMethods->xRead(journal, bytes, 4, 12) == SQLITE_OK)
        return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) | bytes[3];
    std::uint32_t random = 0;
    sqlite3_randomness(int(sizeof random), &random);
    return random;
}

JournalVerdict judgeJournal(const QString& path, const FileKey& key)
{
    const QString journalPath = journalPathOf(path);
    QFile journalFile(journalPath);
    if (!journalFile.exists())
        return JournalVerdict::None;
    if (!isRegularFile(journalPath))
        return JournalVerdict::Foreign; // no journal SQLite writes; reading it might block
    if (!journalFile.open(QIODevice::ReadOnly))
        return JournalVerdict::Unproven; // SQLite might still read it; we cannot
    // SQLite plays back a journal whose first byte is not zero.
    const QByteArray firstByte = journalFile.read(1);
    if (firstByte.isEmpty() || firstByte[0] == '\0')
        return JournalVerdict::None;
    // Read piece by piece: a journal may be as large as the file.
    const auto readAt = [](QFile& f, qint64 at, qint64 length) {
        return f.seek(at) ? f.read(length) : QByteArray();
    };

    if (!isRegularFile(path))
        return JournalVerdict::Foreign;
    const bool encrypted = key.encrypts();
    const DecryptingReader file(path, key);
    if (!file.isOpen())
        return JournalVerdict::Unproven;
    const qint64 fileSize = file.size();
    std::optional<ImageDecrypter> images;
    if (encrypted)
        images.emplace(key);
    // The file's page n as SQLite sees it.
    const auto filePage = [&](quint32 n, quint32 pageSize) {
        return file.page(n, pageSize).value_or(QByteArray());
    };
    // Page 1 unreadable (a commit cut short while writing it, or damage): nothing tells whose the
    // journal is.
    const QByteArray header = encrypted ? QByteArray() : file.read(0, 100).value_or(QByteArray());
    const quint32 plainPageSize = header.startsWith(kFileMagic) ? pageSizeOf(header) : 0;
    const QByteArray pageOneNow = encrypted ? filePage(1, kEncryptedPageSize)
        : plainPageSize >= 512 && plainPageSize <= 65536 ? filePage(1, plainPageSize)
                                                         : QByteArray();
    if (pageOneNow.size() < 100 || !pageOneNow.startsWith(kFileMagic))
        return JournalVerdict::Unproven;
    const quint32 pageSize = pageSizeOf(pageOneNow);
    if (pageSize < 512 || !isPowerOfTwo(pageSize) || quint32(pageOneNow.size()) != pageSize)
        return JournalVerdict::Unproven;
    // Two images of a page hold the same content when they agree up to the reserved bytes, where
    // an encrypted page keeps its own IV and HMAC.
    const qsizetype usable = qsizetype(pageSize) - (encrypted ? quint8(pageOneNow[20]) : 0);
    const auto sameContent = [&](const QByteArray& a, const QByteArray& b) {
        return a.size() >= usable && b.size() >= usable && a.left(usable) == b.left(usable);
    };

    // Walk the segments as the playback does: a header per sector-aligned segment, nRec
    // records of (page number, page, checksum), stopping at a bad checksum or a bad header.
    const qint64 size = journalFile.size();
    qint64 headerAt = 0;
    qint64 sector = 0;
    quint32 firstDbPages = 0;
    quint32 firstNonce = 0;
    bool allAsInFile = true; // every page the playback would write holds the file's own content
    std::optional<QByteArray> pageOne;
    for (bool first = true;; first = false) {
        if (!first) {
            // The next header starts at the next sector boundary.
            if (headerAt % sector != 0)
                headerAt += sector - headerAt % sector;
        }
        const QByteArray h = headerAt + 28 <= size ? readAt(journalFile, headerAt, 28) : QByteArray();
        if (h.size() < 28 || !h.startsWith(kJournalMagic)) {
            if (first)
                return JournalVerdict::Foreign; // SQLite would delete it unplayed; not ours to lose
            break;
        }
        quint32 records = be32(h, 8);
        const quint32 init = be32(h, 12);
        const quint32 dbPages = be32(h, 16);
        const quint32 sectorSize = be32(h, 20);
        const quint32 journalPageSize = be32(h, 24);
        if (journalPageSize != pageSize || !isSectorSize(sectorSize))
            return JournalVerdict::Foreign;
        if (first) {
            sector = sectorSize;
            firstDbPages = dbPages;
            firstNonce = init;
        }
        qint64 at = headerAt + sector;
        const qint64 recordSize = 8 + qint64(pageSize);
        if (records == 0xffffffffu)
            records = quint32((size - at) / recordSize);
        bool stopped = false;
        for (quint32 r = 0; r < records; ++r, at += recordSize) {
            const QByteArray record = at + recordSize <= size ? readAt(journalFile, at, recordSize) : QByteArray();
            if (record.size() < recordSize) {
                stopped = true;
                break;
            }
            const quint32 page = be32(record, 0);
            if (page == 0) {
                stopped = true;
                break;
            }
            QByteArray data = record.mid(4, qsizetype(pageSize));
            if (encrypted) {
                // Our commits journal no page past the file's size; an image the key does not
                // open would stop the playback half way, with pages already written.
                if (page > firstDbPages)
                    return JournalVerdict::Foreign;
                std::optional<QByteArray> plain = images->decrypt(page, data.constData(), pageSize);
                if (!plain)
                    return JournalVerdict::Foreign;
                data = *plain;
            }
            // The checksum is of the page as SQLite holds it, before encryption.
            if (be32(record, 4 + pageSize) != recordChecksum(init, data.constData(), pageSize)) {
                stopped = true;
                break;
            }
            if (page == 1 && !pageOne)
                pageOne = data;
            // Pages past the size the first header restores are skipped by the playback.
            if (page <= firstDbPages && allAsInFile && !sameContent(filePage(page, pageSize), data))
                allAsInFile = false;
        }
        if (stopped)
            break;
        // A segment of no records is followed by the next header, which the playback reads too.
        headerAt = records == 0 ? headerAt + sector : at;
    }

    // Writes the file's own pages back and cuts nothing off: whoever left it, the file stays as it is.
    if (allAsInFile && qint64(firstDbPages) * pageSize == fileSize)
        return JournalVerdict::Harmless;
    // Our commits journal page 1 first and write it first: a journal that would change the file
    // without page 1 in it is none of theirs, yet may be another program's or an older version's
    // commit to this very file.
    if (!pageOne)
        return JournalVerdict::Unproven;
    const QByteArray& image = *pageOne;
    const QByteArray fileHeader = pageOneNow.left(100);
    if (!image.startsWith(kFileMagic) || pageSizeOf(image) != pageSize || qint32(be32(image, 68)) != kApplicationId)
        return JournalVerdict::Foreign;
    // Page 1 as the journal holds it, other pages not: a playback of this journal was cut short
    // (it cuts the file back and writes page 1 back first, the rest may still be the commit's).
    // The image carries the stamp and counter this file had before that commit; a journal of
    // any other file or version holds another page 1.
    if (sameContent(image, pageOneNow))
        return JournalVerdict::Belongs;
    // Page 1 written: the commit moved the change counter one on and stamped the file with the
    // random number of its own journal.
    if (be32(image, 24) + 1 != be32(fileHeader, 24))
        return JournalVerdict::Foreign;
    const quint32 stamp = be32(fileHeader, 60) >> kVersionBits;
    if (stamp != stampOfNonce(firstNonce))
        return JournalVerdict::Foreign;
    return JournalVerdict::Belongs;
}

} // namespace vx::store
