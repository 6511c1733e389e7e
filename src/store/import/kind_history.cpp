#include "store/import/kind_history.h"

#include "file/database.h"
#include "file/sqlite_text.h"
#include "store/limits.h"

#include <QSet>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>

namespace vx::store {

namespace {

// Words banks add around the counterpart: cities, the country, "г." of a city, the kind of payment
// and of company, small words. None of them tells one counterpart from another.
const QSet<QString>& placeWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w :
             {"г", "гор", "москва", "moscow", "moskva", "msk", "мск", "санкт", "петербург", "спб", "spb", "st",
              "saint", "petersburg", "sankt", "peterburg", "екатеринбург", "ekaterinburg", "новосибирск",
              "novosibirsk", "казань", "kazan", "нижний", "новгород", "самара", "samara", "омск", "ростов", "дону",
              "краснодар", "krasnodar", "воронеж", "пермь", "уфа", "челябинск", "волгоград", "тверь", "тула", "rus",
              "ru", "russia", "россия", "рф", "rf", "по", "на", "от", "для", "за", "карте", "карта", "картой",
              "оплата", "покупка", "платеж", "ооо", "ип", "зао", "пао", "оао", "ао", "card", "pos", "payment",
              "purchase"})
            s.insert(QString::fromUtf8(w));
        return s;
    }();
    return words;
}

bool keptWord(const QString& w)
{
    if (w.size() < 2)
        return false;
    // Card masks and numbers: any digit, or only x's (what a mask leaves of "XX1234").
    bool onlyX = true;
    for (const QChar c : w) {
        if (c.isDigit())
            return false;
        if (c != QLatin1Char('x') && c != QChar(0x0445)) // latin x, cyrillic х
            onlyX = false;
    }
    return !onlyX && !placeWords().contains(w);
}

} // namespace

QString counterpartKey(const QString& text)
{
    QString t = text.toLower();
    t.replace(QChar(0x0451), QChar(0x0435)); // ё → е
    for (QChar& c : t)
        if (!c.isLetterOrNumber())
            c = QLatin1Char(' ');
    QStringList kept;
    for (const QString& w : t.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (keptWord(w))
            kept << w;
    return kept.join(QLatin1Char(' '));
}

void KindHistory::add(const QString& text, bool income, const QString& kind, int times)
{
    const QString key = counterpartKey(text);
    if (key.isEmpty() || kind.trimmed().isEmpty())
        return;
    auto& byKey = m_byKey[income];
    const bool known = byKey.contains(key);
    byKey[key][kind.trimmed()] += times;
    if (known)
        return;
    for (const QString& w : key.split(QLatin1Char(' '))) {
        QStringList& keys = m_byWord[income][w];
        if (keys.size() < 64 && !keys.contains(key)) // a word in every text tells nothing more
            keys << key;
    }
}

namespace {
QString mostUsed(const QHash<QString, int>& counts)
{
    QString best;
    int times = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > times || (it.value() == times && it.key() < best)) {
            best = it.key();
            times = it.value();
        }
    return best;
}
} // namespace

KindHistory::Guess KindHistory::guess(const QString& text, bool income) const
{
    const QString key = counterpartKey(text);
    if (key.isEmpty())
        return {};
    const auto& byKey = m_byKey[income];
    if (const auto it = byKey.constFind(key); it != byKey.cend())
        return {mostUsed(*it), true, key};
    // The earlier counterpart sharing the most words, at least half of both texts' words together.
    const QStringList words = key.split(QLatin1Char(' '));
    const QSet<QString> mine(words.begin(), words.end());
    QString best;
    double bestScore = 0;
    QSet<QString> seen;
    for (const QString& w : mine) {
        const auto keys = m_byWord[income].constFind(w);
        if (keys == m_byWord[income].cend())
            continue;
        for (const QString& other : *keys) {
            if (seen.contains(other))
                continue;
            seen.insert(other);
            const QStringList ow = other.split(QLatin1Char(' '));
            const QSet<QString> theirs(ow.begin(), ow.end());
            const auto shared = double(QSet<QString>(mine).intersect(theirs).size());
            const auto all = double(QSet<QString>(mine).unite(theirs).size());
            const double score = shared / all;
            if (score > bestScore || (score == bestScore && other < best)) {
                bestScore = score;
                best = other;
            }
        }
    }
    if (best.isEmpty() || bestScore < 0.5)
        return {};
    return {mostUsed(byKey.value(best)), false, best};
}

KindHistory loadKindHistory(const Database& db, ReadControl* control)
{
    KindHistory history;
    // The latest entries by ID: the newest habits, and a bounded cost whatever the household's size.
    SQLite::Statement q(db.sql(), R"(SELECT "Описание", "Комментарий", "Приход" > 0 FROM money
                                     WHERE "Комментарий" <> '' AND "Описание" <> ''
                                     ORDER BY ID DESC LIMIT ?)");
    q.bind(1, kHistoryEntries);
    int n = 0;
    // Texts repeat: each pair is counted in a hash first and normalised once.
    QHash<std::pair<QString, QString>, int> pairs[2];
    while (q.executeStep()) {
        if (control && (++n & 0x3FFF) == 0)
            control->check(n, kHistoryEntries);
        const QString kind = sql::text(q.getColumn(0));
        if (isReservedDescription(kind))
            continue;
        ++pairs[q.getColumn(2).getInt() != 0][{sql::text(q.getColumn(1)), kind}];
    }
    for (int side = 0; side < 2; ++side)
        for (auto it = pairs[side].cbegin(); it != pairs[side].cend(); ++it)
            history.add(it.key().first, side == 1, it.key().second, it.value());
    return history;
}

} // namespace vx::store
