/*
 * Matches statement rows against the household and writes the chosen ones. kindFor picks each
 * row's kind from the user's rules or the row's own category. previewImport reads the account's
 * entries between the statement's earliest and latest dates and marks rows those entries already
 * hold. newKinds lists the kinds the books lack, and importRows writes the ticked rows and those
 * kinds together. Rules and CSV layout travel to and from the settings as compact JSON.
 */
#include "store/import/statement_import.h"

#include "file/database.h"
#include "file/sqlite_text.h"
#include "file/transaction.h"
#include "store/accounts.h"
#include "store/amounts.h"
#include "store/entries.h"
#include "store/kinds.h"
#include "store/limits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMultiHash>
#include <QSet>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <utility>

namespace vx::store {

namespace {

QString folded(const QString& text)
{
    // Lower case, ё as е, and every character that is neither a letter nor a digit turned into a
    // space, with runs collapsed: "Пятёрочка-№12" becomes "пятерочка 12".
    QString t = text.toLower();
    t.replace(QChar(0x0451), QChar(0x0435)); // ё → е
    for (QChar& c : t)
        if (!c.isLetterOrNumber())
            c = QLatin1Char(' ');
    return t.simplified();
}

} // namespace

QString kindFor(const std::vector<KindRule>& rules, const StatementRow& row)
{
    // A zero amount counts as income, since only a negative amount is an expense.
    const RuleSide side = row.amount.isNegative() ? RuleSide::Expense : RuleSide::Income;
    const QString text = folded(row.text);
    // Trimmed again after cutting, because the cut can leave a trailing space.
    const auto cut = [](const QString& kind) { return kind.trimmed().left(kKindMaxLength).trimmed(); };
    for (const KindRule& r : rules) {
        // Rules of the other side, and rules with a blank kind, are skipped; among the rest the
        // first match in list order wins.
        if (r.side != side || r.kind.trimmed().isEmpty())
            continue;
        const QString needle = folded(r.contains);
        // A needle made only of punctuation folds to empty and never matches. Otherwise this is a
        // substring test on folded text, so "аптека" matches "ООО Аптека-36.6".
        if (!needle.isEmpty() && text.contains(needle))
            return cut(r.kind);
    }
    // With no matching rule the row's category is cut the same way; empty when the row has none.
    return cut(row.category);
}

// ---- Settings texts -------------------------------------------------------------------------

QString rulesToText(const std::vector<KindRule>& rules)
{
    // The side is stored as the word "income" or "expense", which rulesFromText reads back.
    QJsonArray list;
    for (const KindRule& r : rules)
        list.append(QJsonObject{
            {QStringLiteral("side"), r.side == RuleSide::Income ? QStringLiteral("income") : QStringLiteral("expense")},
            {QStringLiteral("contains"), r.contains},
            {QStringLiteral("kind"), r.kind}});
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

std::vector<KindRule> rulesFromText(const QString& text)
{
    std::vector<KindRule> rules;
    // Unreadable JSON, or JSON that is not an array, gives an empty array and so no rules.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        KindRule r;
        // Any side text other than "income", a missing one included, becomes Expense.
        r.side = o.value(QStringLiteral("side")).toString() == QLatin1String("income") ? RuleSide::Income
                                                                                       : RuleSide::Expense;
        r.contains = o.value(QStringLiteral("contains")).toString();
        r.kind = o.value(QStringLiteral("kind")).toString();
        // Entries with both texts empty are dropped.
        if (!r.contains.isEmpty() || !r.kind.isEmpty())
            rules.push_back(r);
    }
    return rules;
}

QString csvOptionsToText(const CsvOptions& o)
{
    // The keys here are the ones csvOptionsFromText reads back.
    const QJsonObject obj{
        {QStringLiteral("separator"), QString(o.separator)},
        {QStringLiteral("encoding"),
         o.encoding == TextEncoding::Windows1251 ? QStringLiteral("windows-1251") : QStringLiteral("utf-8")},
        {QStringLiteral("header"), o.headerLines},
        {QStringLiteral("date"), o.dateColumn},
        {QStringLiteral("amount"), o.amountColumn},
        {QStringLiteral("income"), o.incomeColumn},
        {QStringLiteral("expense"), o.expenseColumn},
        {QStringLiteral("description"), o.descriptionColumn},
    };
    return QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact));
}

CsvOptions csvOptionsFromText(const QString& text)
{
    CsvOptions o;
    const QJsonObject obj = QJsonDocument::fromJson(text.toUtf8()).object();
    // Unreadable text, or an empty object, keeps every default.
    if (obj.isEmpty())
        return o;
    const QString sep = obj.value(QStringLiteral("separator")).toString();
    // A separator is taken only when it is exactly one character.
    if (sep.size() == 1)
        o.separator = sep[0];
    // Any encoding other than "windows-1251" reads as UTF-8.
    o.encoding = obj.value(QStringLiteral("encoding")).toString() == QLatin1String("windows-1251")
                     ? TextEncoding::Windows1251
                     : TextEncoding::Utf8;
    const auto column = [&obj](const char* key, int fallback) {
        // A missing or non-numeric value keeps the current default; the result is held within
        // -1..255.
        const int v = obj.value(QLatin1String(key)).toInt(fallback);
        return std::clamp(v, -1, 255);
    };
    // The header count and the date column are raised to at least 0, so a stored -1 becomes 0; the
    // amount columns may stay -1.
    o.headerLines = std::max(0, column("header", o.headerLines));
    o.dateColumn = std::max(0, column("date", o.dateColumn));
    o.amountColumn = column("amount", o.amountColumn);
    o.incomeColumn = column("income", o.incomeColumn);
    o.expenseColumn = column("expense", o.expenseColumn);
    o.descriptionColumn = column("description", o.descriptionColumn);
    return o;
}

// ---- Duplicates -----------------------------------------------------------------------------

bool similarTexts(const QString& a, const QString& b)
{
    const QString x = folded(a);
    const QString y = folded(b);
    // A text that folds to nothing is never similar to anything, even to another empty text.
    if (x.isEmpty() || y.isEmpty())
        return false;
    if (x == y)
        return true;
    const QString& shorter = x.size() < y.size() ? x : y;
    const QString& longer = x.size() < y.size() ? y : x;
    // Containment counts only for a shorter text of three characters or more, so a short word such
    // as "ип" is not held alike with every text containing it.
    if (shorter.size() >= 3 && longer.contains(shorter))
        return true;
    const QStringList xs = x.split(QLatin1Char(' '));
    const QStringList ys = y.split(QLatin1Char(' '));
    const QSet<QString> wx(xs.begin(), xs.end());
    const QSet<QString> wy(ys.begin(), ys.end());
    // Word sets: "оплата мтс мобильный" and "мтс оплата связь" share 2 of 4 distinct words, and 2
    // × 2 ≥ 4 makes them similar.
    const qsizetype shared = QSet<QString>(wx).intersect(wy).size();
    const qsizetype all = QSet<QString>(wx).unite(wy).size();
    return all > 0 && shared * 2 >= all;
}

namespace {

// One entry of the account as read for the duplicate check; used marks an entry already claimed by
// a row, so it stands for one row at most.
struct Existing {
    QDate date;
    Money income;
    Money expense;
    QString description;
    QString comment;
    bool used = false;
};

// Entries of one account dated from..to inclusive, by date and then ID. Dates are bound as ISO
// text, so BETWEEN compares them in calendar order, and amounts come back in kopecks.
std::vector<Existing> entriesBetween(const Database& db, const QString& account, const QDate& from, const QDate& to)
{
    SQLite::Statement q(db.sql(), R"(SELECT "Дата", "Приход", "Расход", "Описание", "Комментарий" FROM money
                                     WHERE "Счет" = ? AND "Дата" BETWEEN ? AND ? ORDER BY "Дата", ID)");
    q.bind(1, sql::utf8(account));
    q.bind(2, sql::utf8(isoDate(from)));
    q.bind(3, sql::utf8(isoDate(to)));
    std::vector<Existing> out;
    while (q.executeStep())
        out.push_back(Existing{
            QDate::fromString(sql::text(q.getColumn(0)), Qt::ISODate), Money::fromKopecks(q.getColumn(1).getInt64()),
            Money::fromKopecks(q.getColumn(2).getInt64()), sql::text(q.getColumn(3)), sql::text(q.getColumn(4))});
    return out;
}

} // namespace

std::vector<ImportRow> previewImport(const Database& db, const QString& account, const std::vector<StatementRow>& rows,
                                     const std::vector<KindRule>& rules)
{
    std::vector<ImportRow> out;
    out.reserve(rows.size());
    QDate first, last;
    for (const StatementRow& r : rows) {
        ImportRow row{r, kindFor(rules, r)};
        // Zero amounts start unticked; everything else starts ticked.
        row.ticked = !r.amount.isZero();
        out.push_back(row);
        // Rows without a valid date widen neither end of the range.
        if (r.date.isValid()) {
            first = first.isValid() ? std::min(first, r.date) : r.date;
            last = last.isValid() ? std::max(last, r.date) : r.date;
        }
    }
    // With no valid date at all nothing is read, and no row is marked as a duplicate.
    if (!first.isValid())
        return out;
    std::vector<Existing> existing = entriesBetween(db, account, first, last);
    // The entries by date and amount, so a long statement against a long account stays linear.
    QMultiHash<std::pair<qint64, std::int64_t>, std::size_t> byDay;
    // One signed amount per key: income 150.00 gives 15000 and expense 150.00 gives -15000, beside
    // the Julian day.
    const auto key = [](const QDate& date, Money in, Money out) {
        return std::pair<qint64, std::int64_t>(date.toJulianDay(), in.isZero() ? -out.kopecks() : in.kopecks());
    };
    for (std::size_t i = existing.size(); i-- > 0;) // a multi-hash gives the last inserted first
        byDay.insert(key(existing[i].date, existing[i].income, existing[i].expense), i);
    for (ImportRow& row : out) {
        const Money in = row.row.amount.isNegative() ? Money() : row.row.amount;
        const Money outgo = row.row.amount.isNegative() ? -row.row.amount : Money();
        // Only entries with an equal key are walked; the loop stops at the first entry with a
        // different key.
        for (auto it = byDay.constFind(key(row.row.date, in, outgo)); it != byDay.cend() && it.key() == key(row.row.date, in, outgo); ++it) {
            Existing& e = existing[it.value()];
            // The key keeps only one signed amount, so an entry that has both income and expense
            // set is checked in full here.
            if (e.used || e.date != row.row.date || e.income != in || e.expense != outgo)
                continue;
            // Alike when the bank's text resembles the entry's description or comment, or when the
            // row's kind equals the description exactly.
            const bool alike = similarTexts(row.row.text, e.description) || similarTexts(row.row.text, e.comment) ||
                               (!row.kind.isEmpty() && row.kind == e.description);
            if (alike) {
                // The entry is claimed and the search stops, so a row takes one entry and an entry
                // serves one row.
                e.used = true;
                row.duplicate = true;
                row.ticked = false;
                break;
            }
        }
    }
    return out;
}

// ---- Writing --------------------------------------------------------------------------------

QString importComment(const QString& text)
{
    // Counted in QChar units, so a text in the basic plane keeps its first 250 characters.
    return text.left(250);
}

std::vector<NewKind> newKinds(const Database& db, const std::vector<ImportRow>& rows)
{
    // books[0] holds expense kind names and books[1] holds income names, indexed by the bool.
    QSet<QString> books[2];
    for (const KindBook book : {KindBook::Expense, KindBook::Income})
        for (const Kind& k : listKinds(db, book))
            books[book == KindBook::Income].insert(k.name);
    std::vector<NewKind> out;
    for (const ImportRow& r : rows) {
        // The sign decides the book as in importRows, with zero read as income.
        const bool income = !r.row.amount.isNegative();
        const QString name = r.kind.trimmed();
        // Unticked rows, blank kinds and kinds already in the book are skipped; names are compared
        // exactly after trimming.
        if (!r.ticked || isEmptyKind(name) || books[income].contains(name))
            continue;
        // Added to the set, so a kind repeated in later rows is listed once, at its first row.
        books[income].insert(name);
        out.push_back({income, name});
    }
    return out;
}

int importRows(Database& db, const QString& account, const std::vector<ImportRow>& rows, bool addKinds)
{
    // The commit comes only after every row and every kind is written, so any throw below skips
    // it.
    WriteTransaction tx(db.sql());
    if (!accountNames(db).contains(account))
        throw StoreError(QStringLiteral("Счет \"%1\" не найден.").arg(account), kAttentionTitle);
    int written = 0;
    for (const ImportRow& r : rows) {
        // Unticked rows are skipped before the checks, so the zero amounts the preview unticks
        // never throw here.
        if (!r.ticked)
            continue;
        const int line = r.row.line;
        if (r.row.amount.isZero())
            throw StatementError(line, QStringLiteral("Сумма не может быть нулевой."));
        if (exceedsMaxAmount(r.row.amount))
            throw StatementError(line, maxAmountMessage());
        // The kind is checked untrimmed, as the row holds it.
        if (const auto prefix = reservedPrefixOf(r.kind))
            throw StatementError(line, reservedKindMessage(*prefix));
        if (!r.row.date.isValid())
            throw StatementError(line, QStringLiteral("нет даты."));
        Entry e;
        const bool income = !r.row.amount.isNegative();
        e.type = income ? EntryType::Income : EntryType::Expense;
        e.date = r.row.date;
        e.kind = r.kind.trimmed();
        // The amount is stored positive and the entry type carries the side: -150.00 becomes an
        // expense of 150.00.
        e.amount = income ? r.row.amount : -r.row.amount;
        e.comment = importComment(r.row.text);
        try {
            createEntry(db, account, e);
        } catch (const StoreError& error) {
            // A store error is rethrown with the statement line, so the user sees which row
            // failed.
            throw StatementError(line, error.message());
        }
        ++written;
    }
    if (addKinds)
        for (const NewKind& k : newKinds(db, rows))
            createKind(db, k.income ? KindBook::Income : KindBook::Expense, k.name);
    tx.commit();
    // The count of ticked rows written; kinds are not counted.
    return written;
}

} // namespace vx::store
