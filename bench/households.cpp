#include "households.h"

#include "generator.h"
#include "store/database.h"
#include "store/error.h"
#include "store/household.h"
#include "store/schema.h"

#include <QDir>
#include <QFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <cstdio>
#include <cstdlib>

namespace vx::bench {

QString household(std::int64_t entries)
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
