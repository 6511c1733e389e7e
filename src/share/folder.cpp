/*
 * Maps a household's sync folder onto paths, and reads and writes its files. Change files and each
 * computer's seen file go through writeWhole, which writes to a temporary and renames it. Readers
 * only take names that fit a strict pattern, so temporaries and stray files are passed over.
 * encodeFile and decodeFile make and check the files' contents.
 */
#include "share/folder.h"

#include "file/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace vx::share {

namespace {

QString deviceFolder(const QString& folder, qint64 device)
{
    return QDir(folder).filePath(QString::number(device));
}

void writeWhole(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path); // a temporary beside it, renamed when flushed
    // A failure to open, to write every byte or to commit throws, and the target file keeps
    // whatever it held before.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw store::StoreError(
            QStringLiteral("Не удалось записать изменения в папку общего доступа:\n%1\n\nИзменения сохранены в базе "
                           "и будут записаны при следующей синхронизации.")
                .arg(QDir::toNativeSeparators(path)));
}

} // namespace

QString changePath(const QString& folder, qint64 device, qint64 seq)
{
    // Seq is zero-padded to 12 digits, so seq 42 becomes 000000000042.vxc and the names sort by
    // seq as text.
    return QDir(deviceFolder(folder, device)).filePath(QStringLiteral("%1.vxc").arg(seq, 12, 10, QLatin1Char('0')));
}

QString startFolder(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("start"));
}

void writeChangeFile(const QString& folder, const Change& change, const QByteArray& secret)
{
    writeWhole(changePath(folder, change.device, change.seq), encodeFile(change, secret));
}

QByteArray readChangeFile(const QString& folder, qint64 device, qint64 seq)
{
    QFile file(changePath(folder, device, seq));
    // A directory with that name counts as missing.
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

std::vector<qint64> devicesIn(const QString& folder)
{
    std::vector<qint64> out;
    // 1 to 9 digits with no leading zero, so start/ and names like 007 are skipped.
    static const QRegularExpression number(QStringLiteral("^[1-9][0-9]{0,8}$"));
    for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (number.match(name).hasMatch())
            out.push_back(name.toLongLong());
    return out;
}

qint64 lastSeqIn(const QString& folder, qint64 device)
{
    // Exactly 12 digits, so the seen file and temporaries are ignored. The result is the highest
    // number present, and gaps below it do not lower it.
    static const QRegularExpression file(QStringLiteral("^([0-9]{12})\\.vxc$"));
    qint64 last = 0;
    for (const QString& name : QDir(deviceFolder(folder, device)).entryList(QDir::Files)) {
        const auto m = file.match(name);
        if (m.hasMatch())
            last = std::max(last, m.captured(1).toLongLong());
    }
    return last;
}

QStringList startingCopies(const QString& folder)
{
    static const QRegularExpression copy(QStringLiteral("^[0-9]{1,20}-[0-9]{1,9}\\.vxl$"));
    QStringList names;
    for (const QString& name : QDir(startFolder(folder)).entryList(QDir::Files))
        if (copy.match(name).hasMatch())
            names << name;
    // Newest first: by the stamp before the dash, compared as numbers.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // Numeric comparison puts 300-2.vxl before 25-1.vxl, the reverse of text order; equal
        // stamps come in no set order.
        return a.section(QLatin1Char('-'), 0, 0).toLongLong() > b.section(QLatin1Char('-'), 0, 0).toLongLong();
    });
    QStringList out;
    for (const QString& n : names)
        out << QDir(startFolder(folder)).filePath(n);
    return out;
}

void writeSeenFile(const QString& folder, qint64 device, const QMap<qint64, qint64>& seen, const QByteArray& secret,
                   const QString& household)
{
    Change c; // a change without rows carries the seen series
    c.household = household;
    c.device = device;
    // decodeFile refuses a seq below 1, so the seen file needs one to be read back.
    c.seq = 1;
    c.seen = seen;
    writeWhole(QDir(deviceFolder(folder, device)).filePath(QStringLiteral("seen")), encodeFile(c, secret));
}

QMap<qint64, qint64> readSeenFile(const QString& folder, qint64 device, const QByteArray& secret, const QString& household)
{
    QFile file(QDir(deviceFolder(folder, device)).filePath(QStringLiteral("seen")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto c = decodeFile(file.readAll(), secret, household);
    // A seen file that is damaged, or sealed with another key, or of another household, reads as
    // if nothing had been taken in.
    return c ? c->seen : QMap<qint64, qint64>();
}

} // namespace vx::share
