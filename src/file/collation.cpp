/*
 * Orders and matches names the Russian way: each UTF-16 unit is lower-cased and ё is read as е
 * before comparing. The same order is given to SQLite as a collation, which decodes its UTF-8
 * arguments into QStrings first.
 */
#include "file/collation.h"

#include <QString>
#include <sqlite3.h>

namespace vx::store {

namespace {
char16_t fold(QChar c)
{
    const char16_t l = c.toLower().unicode();
    return l == u'ё' ? u'е' : l;
}
} // namespace

int russianCompare(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = fold(a[i]);
        const char16_t y = fold(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Folded texts match here, e.g. "Ёж" and "еж", so their exact UTF-16 units decide; only
    // identical texts compare equal.
    return a.compare(b);
}

bool russianEqual(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

namespace {
int compareUtf8(void*, int lenA, const void* a, int lenB, const void* b)
{
    const QString sa = QString::fromUtf8(static_cast<const char*>(a), lenA);
    const QString sb = QString::fromUtf8(static_cast<const char*>(b), lenB);
    const int c = russianCompare(sa, sb);
    // QString::compare may return any magnitude, so the result is reduced to its sign.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
} // namespace

void registerRussianCollation(sqlite3* db)
{
    sqlite3_create_collation_v2(db, "RU", SQLITE_UTF8, nullptr, &compareUtf8, nullptr);
}

} // namespace vx::store
