#include "households.h"

#include "file/cipher.h"
#include "file/database.h"
#include "file/error.h"
#include "file/household.h"
#include "file/schema.h"
#include "generator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace vx::bench {

namespace {
QString plainHousehold(std::int64_t entries)
{
    const char* env = std::getenv("VEXALOR_BENCH_DATA");
    const QString dir = env && *env ? QString::fromLocal8Bit(env) : QStringLiteral("/tmp/vexalor-bench");
    QDir().mkpath(dir);
    // Named by the file layout, so a cached household of an older layout is generated anew.
    const QString path = QStringLiteral("%1/household-%2-v3-schema%3.vxl").arg(dir).arg(entries).arg(store::kSchemaVersion);
    if (store::inspectFile(path) == store::FileKind::Ours) {
        try {
            store::Database::open(path);
            return path;
        } catch (const store::StoreError&) {
            // made by a build whose layout differed: made again below
        }
    }
    std::fprintf(stderr, "generating %lld entries into %s\n", static_cast<long long>(entries), qPrintable(path));
    tools::GeneratorOptions o;
    o.entries = entries;
    o.accounts = 8;
    o.years = 20;
    o.seed = 1;
    o.lastDate = QDate(2026, 12, 1);
    const QString temp = path + QStringLiteral(".part");
    tools::generateHousehold(temp, o);
    QFile::remove(path);
    QFile::rename(temp, path);
    return path;
}
} // namespace

QString password()
{
    // Read each time: a paired run sets it between its two halves.
    return QString::fromLocal8Bit(qgetenv("VEXALOR_BENCH_PASSWORD"));
}

namespace {
// The program keeps the household open while the user works, and with it the pages its reads
// decrypted (store/shared_pages.h). A benchmark opens and closes it for each run, so one
// connection stays open here for the whole process, as the window's does for a session.
void keepOpen(const QString& path)
{
    // Never destroyed: the connections outlive every benchmark and close with the process.
    static auto* kept = new std::map<QString, std::unique_ptr<store::Database>>;
    if (!kept->count(path))
        (*kept)[path] = store::Database::openReader(path, keyOf(path));
}

QString encryptedHousehold(const QString& plain);
} // namespace

QString household(std::int64_t entries)
{
    const QString plain = plainHousehold(entries);
    if (password().isEmpty())
        return plain;
    const QString path = encryptedHousehold(plain);
    keepOpen(path);
    return path;
}

namespace {
QString encryptedHousehold(const QString& plain)
{
    // Named by the password too, so another password makes another file.
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(password().toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
    const QString path = QString(plain).replace(QStringLiteral(".vxl"), QStringLiteral("-encrypted-%1.vxl").arg(hash));
    if (QFileInfo(path).lastModified() > QFileInfo(plain).lastModified() && store::mayBeEncrypted(path)) {
        try {
            store::Database::open(path, keyOf(path));
            return path;
        } catch (const store::StoreError&) {
            // another layout or another password: made again below
        }
    }
    std::fprintf(stderr, "encrypting %s into %s\n", qPrintable(plain), qPrintable(path));
    const QString temp = path + QStringLiteral(".part");
    QFile::remove(temp);
    QFile::copy(plain, temp);
    store::Database::open(temp)->setPassword(password());
    QFile::remove(path);
    QFile::rename(temp, path);
    return path;
}
} // namespace

const store::FileKey& keyOf(const QString& path)
{
    static std::map<QString, store::FileKey> keys;
    static const store::FileKey none;
    if (password().isEmpty())
        return none;
    // A copy keeps its source's salt, and so its key.
    const QByteArray salt = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.read(16) : QByteArray();
    }();
    for (const auto& [p, key] : keys)
        if (key.salt() == salt)
            return key;
    return keys[path] = deriveKey(path);
}

store::FileKey deriveKey(const QString& path)
{
    return password().isEmpty() ? store::FileKey() : store::FileKey::forFile(path, password());
}

std::unique_ptr<store::Database> open(const QString& path)
{
    return store::Database::open(path, keyOf(path));
}

void keyBare(SQLite::Database& db, const QString& path)
{
    keyOf(path).apply(db.getHandle());
}

Largest largestAccount(store::Database& db)
{
    // From the kept totals: one row an account, so finding it costs nothing next to what is timed.
    SQLite::Statement q(db.sql(), R"(
        SELECT t.account, (SELECT MAX(v.ID) FROM valutes v WHERE v.ID <> a."Валюта_ID")
        FROM account_totals t JOIN accounts a ON a."Название" = t.account
        ORDER BY t.entries DESC LIMIT 1)");
    Largest l;
    if (q.executeStep()) {
        l.account = QString::fromStdString(q.getColumn(0).getString());
        l.otherCurrency = q.getColumn(1).getInt64();
    }
    return l;
}

const std::vector<std::int64_t>& sizes()
{
    static const std::vector<std::int64_t> list = [] {
        std::vector<std::int64_t> v;
        const char* env = std::getenv("VEXALOR_BENCH_SIZES");
        const QString text = env && *env ? QString::fromLocal8Bit(env) : QStringLiteral("10000,100000,1000000");
        for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
            v.push_back(part.trimmed().toLongLong());
        return v;
    }();
    return list;
}

} // namespace vx::bench
