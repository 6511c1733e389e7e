#include "store/journal.h"

#include "store/schema.h"

#include <QDir>
#include <QFile>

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

// The checksum SQLite keeps for each journal record.
quint32 recordChecksum(quint32 init, const char* page, quint32 pageSize)
{
    quint32 sum = init;
    for (qint64 i = qint64(pageSize) - 200; i > 0; i -= 200)
        sum += quint8(page[i]);
    return sum;
}
} // namespace

QString journalPathOf(const QString& path)
{
    return path + QStringLiteral("-journal");
}

QString foreignJournalMessage(const QString& path)
{
    return QStringLiteral("Рядом с файлом лежит журнал \"%1\", который не относится к этому файлу. "
                          "Файл не открыт, чтобы журнал не испортил его. Переместите журнал в другую папку "
                          "и откройте файл снова.")
        .arg(QDir::toNativeSeparators(journalPathOf(path)));
}

JournalVerdict judgeJournal(const QString& path)
{
    QFile journalFile(journalPathOf(path));
    if (!journalFile.exists())
        return JournalVerdict::None;
    if (!journalFile.open(QIODevice::ReadOnly))
        return JournalVerdict::Foreign; // SQLite might still read it; we cannot judge it
    // SQLite plays back a journal whose first byte is not zero.
    const QByteArray firstByte = journalFile.read(1);
    if (firstByte.isEmpty() || firstByte[0] == '\0')
        return JournalVerdict::None;
    // Read piece by piece: a journal may be as large as the file.
    const auto readAt = [&](qint64 at, qint64 length) {
        return journalFile.seek(at) ? journalFile.read(length) : QByteArray();
    };

    QFile dbFile(path);
    if (!dbFile.open(QIODevice::ReadOnly))
        return JournalVerdict::Foreign;
    const QByteArray header = dbFile.read(100);
    const qint64 fileSize = dbFile.size();
    if (header.size() < 100 || !header.startsWith(kFileMagic))
        return JournalVerdict::Foreign;
    const quint32 pageSize = pageSizeOf(header);
    const quint32 counter = be32(header, 24);

    // Walk the segments as the playback does: a header per sector-aligned segment, nRec
    // records of (page number, page, checksum), stopping at a bad checksum or a bad header.
    const qint64 size = journalFile.size();
    qint64 headerAt = 0;
    qint64 sector = 0;
    quint32 firstDbPages = 0;
    bool anyPage = false;
    std::optional<QByteArray> pageOne;
    for (bool first = true;; first = false) {
        if (!first) {
            // The next header starts at the next sector boundary.
            if (headerAt % sector != 0)
                headerAt += sector - headerAt % sector;
        }
        const QByteArray h = headerAt + 28 <= size ? readAt(headerAt, 28) : QByteArray();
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
        if (journalPageSize != pageSize || !isPowerOfTwo(sectorSize) || sectorSize < 32 || sectorSize > 65536)
            return JournalVerdict::Foreign;
        if (first) {
            sector = sectorSize;
            firstDbPages = dbPages;
        }
        qint64 at = headerAt + sector;
        const qint64 recordSize = 8 + qint64(pageSize);
        if (records == 0xffffffffu)
            records = quint32((size - at) / recordSize);
        bool stopped = false;
        for (quint32 r = 0; r < records; ++r, at += recordSize) {
            const QByteArray record = at + recordSize <= size ? readAt(at, recordSize) : QByteArray();
            if (record.size() < recordSize) {
                stopped = true;
                break;
            }
            const quint32 page = be32(record, 0);
            const char* data = record.constData() + 4;
            if (page == 0 || be32(record, 4 + pageSize) != recordChecksum(init, data, pageSize)) {
                stopped = true;
                break;
            }
            anyPage = true;
            if (page == 1 && !pageOne)
                pageOne = QByteArray(data, qsizetype(pageSize));
        }
        if (stopped || records == 0)
            break;
        headerAt = at;
    }

    if (!pageOne) {
        // Nothing to restore and nothing to cut off: the commit stopped before touching the file.
        if (!anyPage && qint64(firstDbPages) * pageSize == fileSize)
            return JournalVerdict::Harmless;
        return JournalVerdict::Foreign;
    }
    const QByteArray& image = *pageOne;
    if (!image.startsWith(kFileMagic) || pageSizeOf(image) != pageSize || qint32(be32(image, 68)) != kApplicationId)
        return JournalVerdict::Foreign;
    const quint32 imageCounter = be32(image, 24);
    if (imageCounter != counter && imageCounter + 1 != counter)
        return JournalVerdict::Foreign;
    return JournalVerdict::Belongs;
}

} // namespace vx::store
