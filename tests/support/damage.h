#pragma once

#include <QByteArray>
#include <QString>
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

} // namespace vx::test
