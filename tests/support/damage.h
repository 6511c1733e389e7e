#pragma once

#include <QByteArray>
#include <QString>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <random>

namespace vx::test {

// The n-th copy of a fixed corpus of damaged files made from a healthy one (the same rng gives the
// same corpus): random byte flips anywhere, flips in the header and page 1, a truncation at a page
// boundary or anywhere, or noise after an intact header. kind names the damage, for a trace.
inline QByteArray damagedCopy(const QByteArray& healthy, int n, std::mt19937& rng, QString* kind = nullptr)
{
    const auto below = [&](qint64 limit) { return qint64(rng() % quint64(std::max<qint64>(limit, 1))); };
    QByteArray file = healthy;
    QString what;
    switch (n % 5) {
    case 0:
    case 1:
        what = QStringLiteral("flips");
        for (int i = 1 + below(20); i > 0; --i)
            file[below(file.size())] = char(rng());
        break;
    case 2:
        what = QStringLiteral("header");
        for (int i = 1 + below(4); i > 0; --i)
            file[below(n % 2 ? 100 : 4096)] = char(rng());
        break;
    case 3:
        what = QStringLiteral("truncated");
        file.truncate(n % 2 ? below(file.size() / 4096) * 4096 : below(file.size()));
        break;
    default:
        what = QStringLiteral("noise");
        for (qint64 i = 100; i < file.size(); ++i)
            file[i] = char(rng());
        break;
    }
    if (kind)
        *kind = what;
    return file;
}

// Leaves the index money_date with rows that no longer match its definition, as a damaged file can
// have, while its stored definition stays ours: rebuilt under another definition, ours put back.
// integrity_check then finds the rows, and the schema check still takes the file for ours.
inline void breakIndexRows(const QString& file)
{
    const auto setIndexSql = [&](const char* sql) {
        SQLite::Database raw(file.toStdString(), SQLite::OPEN_READWRITE);
        raw.exec("PRAGMA writable_schema = ON");
        SQLite::Statement q(raw, "UPDATE sqlite_master SET sql = ? WHERE name = 'money_date'");
        q.bind(1, sql);
        q.exec();
        raw.exec("PRAGMA writable_schema = OFF");
    };
    setIndexSql(R"(CREATE INDEX money_date ON money("Описание", ID))");
    SQLite::Database(file.toStdString(), SQLite::OPEN_READWRITE).exec("REINDEX money_date");
    setIndexSql(R"(CREATE INDEX money_date ON money("Дата", ID))");
}

} // namespace vx::test
