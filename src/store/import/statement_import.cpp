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
    const RuleSide side = row.amount.isNegative() ? RuleSide::Expense : RuleSide::Income;
    const QString text = folded(row.text);
    const auto cut = [](const QString& kind) { return kind.trimmed().left(kKindMaxLength).trimmed(); };
    for (const KindRule& r : rules) {
        if (r.side != side || r.kind.trimmed().isEmpty())
            continue;
        const QString needle = folded(r.contains);
        if (!needle.isEmpty() && text.contains(needle))
            return cut(r.kind);
    }
    return cut(row.category);
}

std::vector<KindRule> starterRules()
{
    const struct {
        RuleSide side;
        const char* contains;
        const char* kind;
    } table[] = {
        {RuleSide::Expense, "пятерочка", "Продукты"},   {RuleSide::Expense, "перекресток", "Продукты"},
        {RuleSide::Expense, "магнит", "Продукты"},      {RuleSide::Expense, "ашан", "Продукты"},
        {RuleSide::Expense, "лента", "Продукты"},       {RuleSide::Expense, "вкусвилл", "Продукты"},
        {RuleSide::Expense, "дикси", "Продукты"},       {RuleSide::Expense, "supermarket", "Продукты"},
        {RuleSide::Expense, "метро", "Транспорт"},      {RuleSide::Expense, "тройка", "Транспорт"},
        {RuleSide::Expense, "такси", "Транспорт"},      {RuleSide::Expense, "taxi", "Транспорт"},
        {RuleSide::Expense, "ржд", "Транспорт"},        {RuleSide::Expense, "азс", "Транспорт"},
        {RuleSide::Expense, "мтс", "Связь"},            {RuleSide::Expense, "билайн", "Связь"},
        {RuleSide::Expense, "мегафон", "Связь"},        {RuleSide::Expense, "теле2", "Связь"},
        {RuleSide::Expense, "ростелеком", "Связь"},     {RuleSide::Expense, "жку", "Квартплата"},
        {RuleSide::Expense, "жкх", "Квартплата"},       {RuleSide::Expense, "мосэнергосбыт", "Квартплата"},
        {RuleSide::Expense, "квартплата", "Квартплата"}, {RuleSide::Expense, "аптека", "Здоровье"},
        {RuleSide::Expense, "apteka", "Здоровье"},      {RuleSide::Expense, "pharmacy", "Здоровье"},
        {RuleSide::Expense, "кафе", "Развлечения"},     {RuleSide::Expense, "кофейня", "Развлечения"},
        {RuleSide::Expense, "ресторан", "Развлечения"}, {RuleSide::Expense, "кино", "Развлечения"},
        {RuleSide::Expense, "cafe", "Развлечения"},     {RuleSide::Expense, "coffee", "Развлечения"},
        {RuleSide::Income, "зарплата", "Зарплата"},     {RuleSide::Income, "проценты", "Проценты по вкладу"},
    };
    std::vector<KindRule> rules;
    for (const auto& r : table)
        rules.push_back({r.side, QString::fromUtf8(r.contains), QString::fromUtf8(r.kind)});
    return rules;
}

// ---- Settings texts -------------------------------------------------------------------------

QString rulesToText(const std::vector<KindRule>& rules)
{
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
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        KindRule r;
        r.side = o.value(QStringLiteral("side")).toString() == QLatin1String("income") ? RuleSide::Income
                                                                                       : RuleSide::Expense;
        r.contains = o.value(QStringLiteral("contains")).toString();
        r.kind = o.value(QStringLiteral("kind")).toString();
        if (!r.contains.isEmpty() || !r.kind.isEmpty())
            rules.push_back(r);
    }
    return rules;
}

QString csvOptionsToText(const CsvOptions& o)
{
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
        {QStringLiteral("balance"), o.balanceColumn},
    };
    return QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact));
}

CsvOptions csvOptionsFromText(const QString& text)
{
    CsvOptions o;
    const QJsonObject obj = QJsonDocument::fromJson(text.toUtf8()).object();
    if (obj.isEmpty())
        return o;
    const QString sep = obj.value(QStringLiteral("separator")).toString();
    if (sep.size() == 1)
        o.separator = sep[0];
    o.encoding = obj.value(QStringLiteral("encoding")).toString() == QLatin1String("windows-1251")
                     ? TextEncoding::Windows1251
                     : TextEncoding::Utf8;
    const auto column = [&obj](const char* key, int fallback) {
        const int v = obj.value(QLatin1String(key)).toInt(fallback);
        return std::clamp(v, -1, 255);
    };
    o.headerLines = std::max(0, column("header", o.headerLines));
    o.dateColumn = std::max(0, column("date", o.dateColumn));
    o.amountColumn = column("amount", o.amountColumn);
    o.incomeColumn = column("income", o.incomeColumn);
    o.expenseColumn = column("expense", o.expenseColumn);
    o.descriptionColumn = column("description", o.descriptionColumn);
    o.balanceColumn = column("balance", o.balanceColumn);
    return o;
}

// ---- Duplicates -----------------------------------------------------------------------------

bool similarTexts(const QString& a, const QString& b)
{
    const QString x = folded(a);
    const QString y = folded(b);
    if (x.isEmpty() || y.isEmpty())
        return false;
    if (x == y)
        return true;
    const QString& shorter = x.size() < y.size() ? x : y;
    const QString& longer = x.size() < y.size() ? y : x;
    if (shorter.size() >= 3 && longer.contains(shorter))
        return true;
    const QStringList xs = x.split(QLatin1Char(' '));
    const QStringList ys = y.split(QLatin1Char(' '));
    const QSet<QString> wx(xs.begin(), xs.end());
    const QSet<QString> wy(ys.begin(), ys.end());
    const qsizetype shared = QSet<QString>(wx).intersect(wy).size();
    const qsizetype all = QSet<QString>(wx).unite(wy).size();
    return all > 0 && shared * 2 >= all;
}

KindProposal proposeKind(const std::vector<KindRule>& rules, const KindHistory* history, const StatementRow& row)
{
    const StatementRow bare{row.date, row.amount, row.text, QString(), row.line, row.account};
    if (QString k = kindFor(rules, bare); !k.isEmpty())
        return {k, KindSource::Rule, {}};
    if (QString k = kindFor({}, row); !k.isEmpty())
        return {k, KindSource::File, {}};
    if (history) {
        const KindHistory::Guess g = history->guess(row.text, !row.amount.isNegative());
        if (!g.kind.isEmpty())
            return {g.kind.left(kKindMaxLength), g.exact ? KindSource::History : KindSource::Similar, g.like};
    }
    return {};
}

QString kindSourceText(const KindProposal& p)
{
    switch (p.source) {
    case KindSource::Rule: return QStringLiteral("по правилу");
    case KindSource::File: return QStringLiteral("из выписки");
    case KindSource::History: return QStringLiteral("как раньше");
    case KindSource::Similar: return QStringLiteral("похоже на \"%1\"").arg(p.like);
    case KindSource::None:
    case KindSource::Typed: break;
    }
    return QString();
}

QStringList statementAccounts(const std::vector<StatementRow>& rows)
{
    QStringList out;
    for (const StatementRow& r : rows)
        if (!r.account.isEmpty() && (out.isEmpty() || out.back() != r.account) && !out.contains(r.account))
            out << r.account;
    return out;
}

void chooseAccount(const Database& db, std::vector<ImportRow>& rows, const QString& account)
{
    const QStringList names = accountNames(db);
    for (ImportRow& r : rows)
        r.account = !r.row.account.isEmpty() && names.contains(r.row.account) ? r.row.account : account;
}

namespace {

struct Existing {
    QString account;
    qint64 currency = 0;
    QDate date;
    Money income;
    Money expense;
    QString description;
    QString comment;
    bool used = false;
};

// Entries of every account between the dates, with their account's currency.
std::vector<Existing> entriesBetween(const Database& db, const QDate& from, const QDate& to)
{
    SQLite::Statement q(db.sql(), R"(SELECT m."Счет", a."Валюта_ID", m."Дата", m."Приход", m."Расход", m."Описание",
                                            m."Комментарий"
                                     FROM money m JOIN accounts a ON a."Название" = m."Счет"
                                     WHERE m."Дата" BETWEEN ? AND ? ORDER BY m."Дата", m.ID)");
    q.bind(1, sql::utf8(isoDate(from)));
    q.bind(2, sql::utf8(isoDate(to)));
    std::vector<Existing> out;
    while (q.executeStep())
        out.push_back(Existing{sql::text(q.getColumn(0)), q.getColumn(1).getInt64(),
                               QDate::fromString(sql::text(q.getColumn(2)), Qt::ISODate),
                               Money::fromKopecks(q.getColumn(3).getInt64()),
                               Money::fromKopecks(q.getColumn(4).getInt64()), sql::text(q.getColumn(5)),
                               sql::text(q.getColumn(6))});
    return out;
}

} // namespace

std::vector<ImportRow> previewImport(const Database& db, const QString& account, const std::vector<StatementRow>& rows,
                                     const std::vector<KindRule>& rules, const KindHistory* history,
                                     ReadControl* control)
{
    std::vector<ImportRow> out;
    out.reserve(rows.size());
    QDate first, last;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const StatementRow& r = rows[i];
        if (control && (i & 0x3FF) == 0)
            control->check(qint64(i), qint64(rows.size()));
        const KindProposal p = proposeKind(rules, history, r);
        ImportRow row{r, p.kind};
        row.source = p.source;
        row.like = p.like;
        row.ticked = !r.amount.isZero();
        out.push_back(row);
        if (r.date.isValid()) {
            first = first.isValid() ? std::min(first, r.date) : r.date;
            last = last.isValid() ? std::max(last, r.date) : r.date;
        }
    }
    chooseAccount(db, out, account);
    if (!first.isValid())
        return out;
    const QHash<QString, AccountCurrency> currencies = accountCurrencies(db);
    std::vector<Existing> existing =
        entriesBetween(db, first.addDays(-kDuplicateDays), last.addDays(kDuplicateDays));
    // The entries by signed amount, so a long statement against a long account stays linear.
    QMultiHash<std::int64_t, std::size_t> byAmount;
    const auto key = [](Money in, Money out) { return in.isZero() ? -out.kopecks() : in.kopecks(); };
    for (std::size_t i = existing.size(); i-- > 0;) // a multi-hash gives the last inserted first
        byAmount.insert(key(existing[i].income, existing[i].expense), i);
    // Same-day matches first, so that a row a day off does not take the entry of a row of its day.
    for (const int reach : {0, kDuplicateDays}) {
        for (ImportRow& row : out) {
            if (row.duplicate || row.account.isEmpty() || !row.row.date.isValid())
                continue;
            const qint64 currency = currencies.value(row.account).currencyId;
            const Money in = row.row.amount.isNegative() ? Money() : row.row.amount;
            const Money outgo = row.row.amount.isNegative() ? -row.row.amount : Money();
            const std::int64_t k = key(in, outgo);
            Existing* best = nullptr;
            int bestRank = 0;
            for (auto it = byAmount.constFind(k); it != byAmount.cend() && it.key() == k; ++it) {
                Existing& e = existing[it.value()];
                const qint64 days = std::abs(e.date.daysTo(row.row.date));
                if (e.used || days > reach || e.income != in || e.expense != outgo ||
                    currencies.value(e.account).currencyId != currency)
                    continue;
                const bool own = e.account == row.account;
                const EntryRole role = entryRole(e.description);
                const bool transferHalf = role == EntryRole::TransferIn || role == EntryRole::TransferOut;
                const bool alike = (transferHalf && own) || similarTexts(row.row.text, e.description) ||
                                   similarTexts(row.row.text, e.comment) ||
                                   (!row.kind.isEmpty() && row.kind == e.description);
                if (!alike)
                    continue;
                const int rank = int(days) * 2 + (own ? 0 : 1);
                if (!best || rank < bestRank) {
                    best = &e;
                    bestRank = rank;
                }
            }
            if (best) {
                best->used = true;
                row.duplicate = true;
                row.ticked = false;
                row.heldOn = best->account;
                row.transferWith = transferCounterpart(best->description);
            }
        }
    }
    return out;
}

int unfiledCount(const std::vector<ImportRow>& rows)
{
    return int(std::count_if(rows.begin(), rows.end(),
                             [](const ImportRow& r) { return r.ticked && r.kind.trimmed().isEmpty(); }));
}

// ---- Writing --------------------------------------------------------------------------------

QString importComment(const QString& text)
{
    return text.left(250);
}

std::vector<NewKind> newKinds(const Database& db, const std::vector<ImportRow>& rows)
{
    QSet<QString> books[2];
    for (const KindBook book : {KindBook::Expense, KindBook::Income})
        for (const Kind& k : listKinds(db, book))
            books[book == KindBook::Income].insert(k.name);
    std::vector<NewKind> out;
    for (const ImportRow& r : rows) {
        const bool income = !r.row.amount.isNegative();
        const QString name = r.kind.trimmed();
        if (!r.ticked || isEmptyKind(name) || books[income].contains(name))
            continue;
        books[income].insert(name);
        out.push_back({income, name});
    }
    return out;
}

int importRows(Database& db, const QString& account, const std::vector<ImportRow>& rows, bool addKinds,
               ReadControl* control)
{
    WriteTransaction tx(db.sql());
    const QStringList names = accountNames(db);
    int written = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (control && (i & 0xFF) == 0) {
            if (control->cancelled())
                throw StatementCancelled(QStringLiteral("Импорт прерван, ничего не записано."));
            control->check(qint64(i), qint64(rows.size()));
        }
        const ImportRow& r = rows[i];
        if (!r.ticked)
            continue;
        const int line = r.row.line;
        const QString target = r.account.isEmpty() ? account : r.account;
        if (target.isEmpty())
            throw StoreError(QStringLiteral("Выберите счет, на который записать операции."), kAttentionTitle);
        if (!names.contains(target))
            throw StoreError(QStringLiteral("Счет \"%1\" не найден.").arg(target), kAttentionTitle);
        if (r.row.amount.isZero())
            throw StatementError(line, QStringLiteral("Сумма не может быть нулевой."));
        if (exceedsMaxAmount(r.row.amount))
            throw StatementError(line, maxAmountMessage());
        if (const auto prefix = reservedPrefixOf(r.kind))
            throw StatementError(line, reservedKindMessage(*prefix));
        if (!r.row.date.isValid())
            throw StatementError(line, QStringLiteral("нет даты."));
        Entry e;
        const bool income = !r.row.amount.isNegative();
        e.type = income ? EntryType::Income : EntryType::Expense;
        e.date = r.row.date;
        e.kind = r.kind.trimmed();
        e.amount = income ? r.row.amount : -r.row.amount;
        e.comment = importComment(r.row.text);
        try {
            createEntry(db, target, e);
        } catch (const StoreError& error) {
            throw StatementError(line, error.message());
        }
        ++written;
    }
    if (addKinds)
        for (const NewKind& k : newKinds(db, rows))
            createKind(db, k.income ? KindBook::Income : KindBook::Expense, k.name);
    tx.commit();
    return written;
}

} // namespace vx::store
