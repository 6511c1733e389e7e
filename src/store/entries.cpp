#include "store/entries.h"

#include "store/amounts.h"
#include "store/currencies.h"
#include "store/database.h"
#include "store/error.h"
#include "store/limits.h"
#include "store/transaction.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vx::store {

namespace {

const QString kAttention = QStringLiteral("Внимание!");
const QString kDebtsTitle = QStringLiteral("Долги");
const QString kZeroAmount = QStringLiteral("Сумма не может быть нулевой.");

// A transfer half is known by its prefix without the trailing blank.
constexpr qsizetype kTransferToMark = 16;   // "Перевод на счет:"
constexpr qsizetype kTransferFromMark = 17; // "Перевод со счета:"

std::string utf8(const QString& s)
{
    return s.toStdString();
}

QString columnText(const SQLite::Column& c)
{
    const char* p = c.getText(); // before getBytes: the length is that of the text form
    return QString::fromUtf8(p, c.getBytes());
}

bool isTransferHalf(EntryRole role)
{
    return role == EntryRole::TransferOut || role == EntryRole::TransferIn;
}

enum class Refusal { Change, Delete };

// Rows written by the debt pages are changed and deleted there only.
void refuseDebtRow(QStringView description, Refusal action)
{
    const EntryRole role = entryRole(description);
    if (role != EntryRole::DebtPosting && role != EntryRole::DebtRepayment)
        return;
    const QString verb = action == Refusal::Change ? QStringLiteral("изменить") : QStringLiteral("удалить");
    const QString what =
        role == EntryRole::DebtPosting ? QStringLiteral("Запись долга") : QStringLiteral("Возврат долга");
    throw StoreError(
        QStringLiteral("Вы не можете %1 эту запись. %2 можно %1 только из раздела 'Долги'").arg(verb, what),
        kDebtsTitle);
}

// An account with its currency. rate is 0 when the currency row is missing.
struct AccountInfo {
    bool found = false;
    Money start;
    qint64 currencyId = 0;
    QString sign;
    double rate = 0.0;
};

AccountInfo accountInfo(SQLite::Database& sql, const QString& name)
{
    // Names are not unique in old files; the first account of the name stands for them all.
    SQLite::Statement q(sql, R"(
        SELECT a."Начальный баланс", a."Валюта_ID", IFNULL(v."Обозначение", ''), IFNULL(v."Курс", 0)
        FROM accounts a LEFT JOIN valutes v ON v.ID = a."Валюта_ID"
        WHERE a."Название" = ? ORDER BY a.ID LIMIT 1)");
    q.bind(1, utf8(name));
    AccountInfo a;
    if (!q.executeStep())
        return a;
    a.found = true;
    a.start = Money::fromKopecks(q.getColumn(0).getInt64());
    a.currencyId = q.getColumn(1).getInt64();
    a.sign = columnText(q.getColumn(2));
    a.rate = q.getColumn(3).getDouble();
    return a;
}

struct StoredEntry {
    qint64 id = 0;
    QString account;
    std::string date; // as stored, yyyy-MM-dd
    QString description;
    Money income;
    Money expense;
    QString comment;
};

std::optional<StoredEntry> readEntry(SQLite::Database& sql, qint64 id)
{
    SQLite::Statement q(sql, R"(SELECT "Счет", "Дата", "Описание", "Приход", "Расход", "Комментарий"
                                FROM money WHERE ID = ?)");
    q.bind(1, static_cast<std::int64_t>(id));
    if (!q.executeStep())
        return std::nullopt;
    StoredEntry e;
    e.id = id;
    e.account = columnText(q.getColumn(0));
    e.date = q.getColumn(1).getString();
    e.description = columnText(q.getColumn(2));
    e.income = Money::fromKopecks(q.getColumn(3).getInt64());
    e.expense = Money::fromKopecks(q.getColumn(4).getInt64());
    e.comment = columnText(q.getColumn(5));
    return e;
}

QString entryGoneMessage()
{
    return QStringLiteral("Запись не найдена: возможно, она уже удалена.");
}

enum class Fallback { First, Last };

struct HalfRow {
    qint64 id;
    Money amount; // paid by a paying half, received by a receiving one
};

// Rows of the account, date and description that have a transfer half's shape: a paying half
// holds only an expense, a receiving half only an income.
std::vector<HalfRow> halfRows(SQLite::Database& sql, const QString& account, const std::string& date,
                              const QString& description, bool paying)
{
    SQLite::Statement q(sql, R"(SELECT ID, "Приход", "Расход" FROM money
                                WHERE "Счет" = ? AND "Дата" = ? AND "Описание" = ? ORDER BY ID)");
    q.bind(1, utf8(account));
    q.bind(2, date);
    q.bind(3, utf8(description));
    std::vector<HalfRow> rows;
    while (q.executeStep()) {
        const qint64 income = q.getColumn(1).getInt64();
        const qint64 expense = q.getColumn(2).getInt64();
        if (paying ? income == 0 : expense == 0)
            rows.push_back({q.getColumn(0).getInt64(), Money::fromKopecks(paying ? expense : income)});
    }
    return rows;
}

// The other half of a transfer: a row on the other account, of the same date, whose
// description names this half's account. A row is a transfer half only when it has such a
// partner: an ordinary entry whose kind merely reads "Перевод на счет: ..." must never take a
// real transfer's half with it. So the rows of both sides are paired off: first the ones whose
// amounts pair (the row written right beside first), then the rest in ID order (from the
// first or the last); a row left over has no partner.
std::optional<qint64> otherHalf(SQLite::Database& sql, const StoredEntry& half, Fallback fallback)
{
    const EntryRole role = entryRole(half.description);
    if (!isTransferHalf(role))
        return std::nullopt;
    const bool paying = role == EntryRole::TransferOut;
    const QString other = transferCounterpart(half.description);
    const QString otherDescription = (paying ? kTransferFromPrefix : kTransferToPrefix) + half.account;

    std::vector<HalfRow> mineRows = halfRows(sql, half.account, half.date, half.description, paying);
    std::vector<HalfRow> theirRows = halfRows(sql, other, half.date, otherDescription, !paying);
    std::erase_if(theirRows, [&](const HalfRow& r) { return r.id == half.id; });
    if (theirRows.empty() || std::none_of(mineRows.begin(), mineRows.end(), [&](const HalfRow& r) { return r.id == half.id; }))
        return std::nullopt;
    if (theirRows.size() == 1 && mineRows.size() == 1)
        return theirRows.front().id;

    const AccountInfo mine = accountInfo(sql, half.account);
    const AccountInfo theirs = accountInfo(sql, other);
    const AccountInfo& source = paying ? mine : theirs;
    const AccountInfo& target = paying ? theirs : mine;
    const auto pairs = [&](Money paid, Money received) {
        if (source.found && target.found && source.currencyId == target.currencyId && paid == received)
            return true;
        return source.rate > 0 && target.rate > 0 && convert(paid, source.rate, target.rate) == received;
    };

    std::vector<std::optional<qint64>> partner(mineRows.size());
    std::vector<bool> taken(theirRows.size(), false);
    for (std::size_t m = 0; m < mineRows.size(); ++m) {
        const HalfRow& row = mineRows[m];
        const qint64 beside = paying ? row.id + 1 : row.id - 1; // the halves are written one after the other
        std::optional<std::size_t> best;
        for (std::size_t t = 0; t < theirRows.size(); ++t) {
            if (taken[t])
                continue;
            const HalfRow& c = theirRows[t];
            const bool match = paying ? pairs(row.amount, c.amount) : pairs(c.amount, row.amount);
            if (match && (!best || std::llabs(c.id - beside) < std::llabs(theirRows[*best].id - beside)))
                best = t;
        }
        if (best) {
            taken[*best] = true;
            partner[m] = theirRows[*best].id;
        }
    }
    // What no amount pairs (rates changed since) is paired by order.
    std::vector<std::size_t> loneMine, loneTheirs;
    for (std::size_t m = 0; m < mineRows.size(); ++m)
        if (!partner[m])
            loneMine.push_back(m);
    for (std::size_t t = 0; t < theirRows.size(); ++t)
        if (!taken[t])
            loneTheirs.push_back(t);
    if (fallback == Fallback::Last) {
        std::reverse(loneMine.begin(), loneMine.end());
        std::reverse(loneTheirs.begin(), loneTheirs.end());
    }
    for (std::size_t i = 0; i < loneMine.size() && i < loneTheirs.size(); ++i)
        partner[loneMine[i]] = theirRows[loneTheirs[i]].id;

    for (std::size_t m = 0; m < mineRows.size(); ++m)
        if (mineRows[m].id == half.id)
            return partner[m];
    return std::nullopt;
}

qint64 insertRow(SQLite::Database& sql, const QString& account, const QDate& date, const QString& description,
                 Money income, Money expense, const QString& comment)
{
    SQLite::Statement q(sql, R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход", "Комментарий")
                                VALUES (?, ?, ?, ?, ?, ?))");
    q.bind(1, utf8(account));
    q.bind(2, utf8(isoDate(date)));
    q.bind(3, utf8(description));
    q.bind(4, static_cast<std::int64_t>(income.kopecks()));
    q.bind(5, static_cast<std::int64_t>(expense.kopecks()));
    q.bind(6, utf8(comment));
    q.exec();
    return sql.getLastInsertRowid();
}

void deleteRow(SQLite::Database& sql, qint64 id)
{
    SQLite::Statement q(sql, "DELETE FROM money WHERE ID = ?");
    q.bind(1, static_cast<std::int64_t>(id));
    q.exec();
}

Money incomeOf(const Entry& e)
{
    return e.type == EntryType::Income ? e.amount : Money();
}

Money expenseOf(const Entry& e)
{
    return e.type == EntryType::Expense ? e.amount : Money();
}

// Both halves, the paying one first. Returns the ID of the half on account, 0 when neither is.
qint64 writeTransfer(SQLite::Database& sql, const Entry& e, const QString& account, std::vector<qint64>* written)
{
    const AccountInfo source = accountInfo(sql, e.source);
    const AccountInfo target = accountInfo(sql, e.target);
    const Money received = convert(e.amount, source.rate, target.rate);
    const qint64 paidId = insertRow(sql, e.source, e.date, kTransferToPrefix + e.target, Money(), e.amount, QString());
    const qint64 receivedId =
        insertRow(sql, e.target, e.date, kTransferFromPrefix + e.source, received, Money(), QString());
    if (written)
        written->insert(written->end(), {paidId, receivedId});
    return e.source == account ? paidId : (e.target == account ? receivedId : 0);
}

void throwIfRefused(Database& db, const Entry& e, bool changing, qint64 editingId = 0)
{
    if (const auto problem = checkEntry(db, e, changing, editingId))
        throw StoreError(problem->message, kAttention);
}

// Julian day of a stored yyyy-MM-dd date; 0 when it is not one.
qint32 julianDay(const char* p, int n)
{
    const auto digits = [p](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            if (p[i] < '0' || p[i] > '9')
                return -1;
            v = v * 10 + (p[i] - '0');
        }
        return v;
    };
    if (n != 10 || p[4] != '-' || p[7] != '-')
        return 0;
    const QDate d(digits(0, 4), digits(5, 2), digits(8, 2));
    return d.isValid() ? static_cast<qint32>(d.toJulianDay()) : 0;
}

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

} // namespace

// ---- Roles --------------------------------------------------------------------------------

EntryRole entryRole(QStringView d)
{
    if (d.startsWith(u"Взято в долг") || d.startsWith(u"Отдано в долг"))
        return EntryRole::DebtPosting;
    if (d.startsWith(u"Возврат долга"))
        return EntryRole::DebtRepayment;
    if (d.startsWith(QStringView(kTransferToPrefix).first(kTransferToMark)))
        return EntryRole::TransferOut;
    if (d.startsWith(QStringView(kTransferFromPrefix).first(kTransferFromMark)))
        return EntryRole::TransferIn;
    return EntryRole::Ordinary;
}

QString transferCounterpart(QStringView d)
{
    qsizetype skip = 0;
    switch (entryRole(d)) {
    case EntryRole::TransferOut:
        skip = kTransferToPrefix.size();
        break;
    case EntryRole::TransferIn:
        skip = kTransferFromPrefix.size();
        break;
    default:
        return QString();
    }
    return d.size() > skip ? d.sliced(skip).toString() : QString();
}

// ---- The register -------------------------------------------------------------------------

Money Register::shown(qint64 kopecks) const
{
    const Money m = Money::fromKopecks(kopecks);
    return m_converted ? convert(m, m_rateFrom, m_rateTo) : m;
}

Money Register::balance(std::size_t i) const
{
    const Row& r = row(i);
    if (!m_converted)
        return Money::fromKopecks(r.balance);
    // The sum of the converted amounts is the converted sum of the amounts.
    const long double moved = static_cast<long double>(r.balance - m_ownStart.kopecks()) * m_rateFrom / m_rateTo;
    return Money::fromRoundedKopecks(static_cast<long double>(m_start.kopecks()) + moved);
}

Money Register::end() const
{
    return m_rows.empty() ? m_start : balance(newestIndex());
}

QString Register::startLine() const
{
    return QStringLiteral("Начальный остаток: ") + m_start.text() + QLatin1Char(' ') + m_sign + QLatin1Char(' ');
}

QString Register::endLine() const
{
    if (m_rows.empty())
        return QStringLiteral("Конечный остаток: ") + m_start.text() + QLatin1Char(' ');
    return QStringLiteral("Конечный остаток: ") + end().text() + QLatin1Char(' ') + m_sign + QLatin1Char(' ');
}

QDate Register::date(std::size_t i) const
{
    const qint32 day = row(i).day;
    return day ? QDate::fromJulianDay(day) : QDate();
}

QString Register::cellText(Money amount) const
{
    return amount.withSign(m_sign);
}

QString Register::dateText(std::size_t i) const
{
    return shortDate(date(i));
}

QString Register::incomeText(std::size_t i) const
{
    const Money m = income(i);
    return m.isZero() ? QString() : cellText(m);
}

QString Register::expenseText(std::size_t i) const
{
    const Money m = expense(i);
    return m.isZero() ? QString() : cellText(m);
}

QString Register::balanceText(std::size_t i) const
{
    return cellText(balance(i));
}

std::optional<std::size_t> Register::indexOf(qint64 id) const
{
    for (std::size_t pos = 0; pos < m_rows.size(); ++pos)
        if (m_rows[pos].id == id)
            return m_order == SortOrder::Ascending ? pos : m_rows.size() - 1 - pos;
    return std::nullopt;
}

std::size_t Register::memoryBytes() const
{
    std::size_t bytes = sizeof(*this) + m_rows.capacity() * sizeof(Row) + m_texts.capacity() * sizeof(QString);
    for (const QString& t : m_texts)
        if (!t.isEmpty())
            bytes += 16 + (std::size_t(t.capacity()) + 1) * sizeof(QChar); // heap block with its header
    return bytes;
}

Register loadRegister(Database& db, const QString& account, SortOrder order, std::optional<qint64> currencyId)
{
    SQLite::Database& sql = db.sql();
    Register r;
    r.m_account = account;
    r.m_order = order;
    r.m_texts.emplace_back();

    const AccountInfo a = accountInfo(sql, account);
    if (!a.found)
        return r;
    r.m_found = true;
    r.m_accountSign = a.sign;
    r.m_ownStart = a.start;
    r.m_accountRate = a.rate;
    std::optional<ShownCurrency> shown;
    if (currencyId)
        if (const std::optional<Currency> c = findCurrency(db, *currencyId))
            shown = ShownCurrency{c->sign, c->rate};
    r.showIn(shown);
    {
        // Counted rather than taken from the kept totals, which a damaged file could make huge.
        SQLite::Statement count(sql, R"(SELECT COUNT(*) FROM money WHERE "Счет" = ?)");
        count.bind(1, utf8(account));
        if (count.executeStep())
            r.m_rows.reserve(static_cast<std::size_t>(count.getColumn(0).getInt64()));
    }

    // Each distinct text is made into a QString once; rows keep its index.
    std::unordered_map<std::string, quint32, TextHash, std::equal_to<>> known;
    const auto intern = [&](const SQLite::Column& c) -> quint32 {
        const char* p = c.getText();
        const int n = c.getBytes();
        if (n == 0)
            return 0;
        const std::string_view s(p, std::size_t(n));
        if (const auto it = known.find(s); it != known.end())
            return it->second;
        const auto index = static_cast<quint32>(r.m_texts.size());
        r.m_texts.push_back(QString::fromUtf8(p, n));
        known.emplace(std::string(s), index);
        return index;
    };

    SQLite::Statement q(sql, R"(SELECT ID, "Дата", "Описание", "Приход", "Расход", "Комментарий"
                                FROM money WHERE "Счет" = ? ORDER BY "Дата", ID)");
    q.bind(1, utf8(account));
    char lastDate[10] = {};
    qint32 lastDay = 0;
    qint64 balance = a.start.kopecks();
    while (q.executeStep()) {
        Register::Row row;
        row.id = q.getColumn(0).getInt64();
        const SQLite::Column date = q.getColumn(1);
        const char* d = date.getText();
        const int n = date.getBytes();
        if (n == 10 && std::memcmp(d, lastDate, 10) == 0) {
            row.day = lastDay;
        } else {
            row.day = julianDay(d, n);
            if (row.day == 0)
                r.m_undatedRows = true;
            if (n == 10) {
                std::memcpy(lastDate, d, 10);
                lastDay = row.day;
            }
        }
        row.description = intern(q.getColumn(2));
        row.income = q.getColumn(3).getInt64();
        row.expense = q.getColumn(4).getInt64();
        row.comment = intern(q.getColumn(5));
        // Amounts beyond the largest one can only come from a damaged or foreign file; their
        // sum is refused rather than wrapped round into a plausible-looking balance.
        if (__builtin_add_overflow(balance, row.income, &balance) || __builtin_sub_overflow(balance, row.expense, &balance))
            throw StoreError(sumOverflowMessage(), kAttention);
        row.balance = balance;
        r.m_rows.push_back(row);
    }
    return r;
}

void Register::showIn(const std::optional<ShownCurrency>& currency)
{
    m_converted = false;
    m_rateFrom = m_rateTo = 1.0;
    m_sign = m_accountSign;
    m_start = m_ownStart;
    if (!m_found || !currency || m_accountRate == 0.0 || currency->rate == 0.0)
        return;
    m_converted = true;
    m_rateFrom = m_accountRate;
    m_rateTo = currency->rate;
    m_sign = currency->sign;
    m_start = convert(m_ownStart, m_rateFrom, m_rateTo);
}

bool Register::walkBalances(std::size_t from)
{
    qint64 balance = from == 0 ? m_ownStart.kopecks() : m_rows[from - 1].balance;
    for (std::size_t i = from; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        if (__builtin_add_overflow(balance, row.income, &balance) || __builtin_sub_overflow(balance, row.expense, &balance))
            return false;
        row.balance = balance;
    }
    return true;
}

bool Register::applyWritten(Database& db, const std::vector<qint64>& ids)
{
    // Rows placed by the text of an unreadable date cannot be placed by day here.
    if (!m_found || m_undatedRows)
        return false;
    std::vector<qint64> wanted;
    for (const qint64 id : ids)
        if (id > 0 && std::find(wanted.begin(), wanted.end(), id) == wanted.end())
            wanted.push_back(id);
    if (wanted.empty())
        return true;

    // The rows as they stand now, those of this account only. The account is compared by
    // SQLite, as loadRegister's WHERE compares it.
    SQLite::Statement q(db.sql(), R"(SELECT "Счет" = ?, "Дата", "Описание", "Приход", "Расход", "Комментарий"
                                     FROM money WHERE ID = ?)");
    q.bind(1, utf8(m_account));
    std::vector<Row> fresh;
    std::vector<QString> texts;
    const auto text = [&](const SQLite::Column& c) -> quint32 {
        const QString t = columnText(c);
        if (t.isEmpty())
            return 0;
        texts.push_back(t);
        return static_cast<quint32>(m_texts.size() + texts.size() - 1);
    };
    for (const qint64 id : wanted) {
        q.bind(2, static_cast<std::int64_t>(id));
        if (q.executeStep() && q.getColumn(0).getInt() != 0) {
            Row row{};
            row.id = id;
            const SQLite::Column date = q.getColumn(1);
            row.day = julianDay(date.getText(), date.getBytes());
            if (row.day == 0)
                return false;
            row.description = text(q.getColumn(2));
            row.income = q.getColumn(3).getInt64();
            row.expense = q.getColumn(4).getInt64();
            row.comment = text(q.getColumn(5));
            fresh.push_back(row);
        }
        q.reset();
    }

    // Nothing has changed yet: from here the rows are edited in place.
    std::size_t from = m_rows.size();
    for (std::size_t pos = 0; pos < m_rows.size();) {
        if (std::find(wanted.begin(), wanted.end(), m_rows[pos].id) != wanted.end()) {
            from = std::min(from, pos);
            m_rows.erase(m_rows.begin() + std::ptrdiff_t(pos));
        } else {
            ++pos;
        }
    }
    for (QString& t : texts)
        m_texts.push_back(std::move(t));
    const auto before = [](const Row& a, const Row& b) { return a.day != b.day ? a.day < b.day : a.id < b.id; };
    for (const Row& row : fresh) {
        const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), row, before);
        from = std::min(from, std::size_t(at - m_rows.begin()));
        m_rows.insert(at, row);
    }
    return from >= m_rows.size() || walkBalances(from);
}

// ---- Writing entries ----------------------------------------------------------------------

std::optional<EntryProblem> checkEntry(Database& db, const Entry& e, bool changing, qint64 editingId)
{
    if (e.type != EntryType::Transfer) {
        if (e.amount.isZero())
            return EntryProblem{EntryField::Amount, kZeroAmount};
        if (exceedsMaxAmount(e.amount))
            return EntryProblem{EntryField::Amount, maxAmountMessage()};
        if (const auto prefix = reservedPrefixOf(e.kind)) {
            // A row an older version wrote with such a kind may keep it.
            const std::optional<StoredEntry> old =
                changing && editingId ? readEntry(db.sql(), editingId) : std::optional<StoredEntry>();
            if (!old || old->description != e.kind)
                return EntryProblem{EntryField::Kind, reservedKindMessage(*prefix)};
        }
        return std::nullopt;
    }
    if (e.source.isEmpty())
        return EntryProblem{EntryField::Source,
                            QStringLiteral("Выберите счет с которого вы хотите произвести перевод.")};
    if (e.target.isEmpty())
        return EntryProblem{EntryField::Target,
                            QStringLiteral("Выберите счет на который вы хотите произвести перевод.")};
    if (e.source == e.target)
        return EntryProblem{changing ? EntryField::Source : EntryField::Target,
                            QStringLiteral("Нельзя перевести деньги на один и тот же счет.")};
    if (e.amount.isZero())
        return EntryProblem{EntryField::TransferAmount, kZeroAmount};
    if (exceedsMaxAmount(e.amount))
        return EntryProblem{EntryField::TransferAmount, maxAmountMessage()};

    // Both accounts and their rates must be there, or the receiving half cannot be computed.
    const AccountInfo source = accountInfo(db.sql(), e.source);
    const AccountInfo target = accountInfo(db.sql(), e.target);
    const struct {
        const AccountInfo& info;
        const QString& name;
        EntryField field;
    } sides[] = {{source, e.source, EntryField::Source}, {target, e.target, EntryField::Target}};
    for (const auto& side : sides) {
        if (!side.info.found)
            return EntryProblem{side.field, QStringLiteral("Счет \"%1\" не найден.").arg(side.name)};
        if (side.info.rate == 0.0)
            return EntryProblem{side.field, QStringLiteral("Не найдена валюта счета \"%1\".").arg(side.name)};
    }
    // A small amount into a much dearer currency can round to nothing.
    const Money received = convert(e.amount, source.rate, target.rate);
    if (received.isZero())
        return EntryProblem{EntryField::TransferAmount, kZeroAmount};
    // Nor may a cheap currency make the received amount larger than any amount may be.
    if (exceedsMaxAmount(received))
        return EntryProblem{EntryField::TransferAmount, maxAmountMessage()};
    return std::nullopt;
}

qint64 createEntry(Database& db, const QString& account, const Entry& e, std::vector<qint64>* written)
{
    SQLite::Database& sql = db.sql();
    WriteTransaction tx(sql);
    throwIfRefused(db, e, false);
    std::vector<qint64> ids;
    qint64 id = 0;
    if (e.type == EntryType::Transfer) {
        id = writeTransfer(sql, e, account, &ids);
        requireTotalsWithin(db, {e.source, e.target});
    } else {
        requireAccount(db, account);
        id = insertRow(sql, account, e.date, e.kind, incomeOf(e), expenseOf(e), e.comment);
        ids.push_back(id);
        requireTotalsWithin(db, {account});
    }
    tx.commit();
    if (written)
        *written = std::move(ids);
    return id;
}

qint64 changeEntry(Database& db, qint64 id, const Entry& e, std::vector<qint64>* written)
{
    SQLite::Database& sql = db.sql();
    std::vector<qint64> ids{id};
    WriteTransaction tx(sql);
    const std::optional<StoredEntry> old = readEntry(sql, id);
    if (!old)
        throw StoreError(entryGoneMessage(), kAttention);
    refuseDebtRow(old->description, Refusal::Change);
    throwIfRefused(db, e, true, id);

    // An entry that stops being a transfer takes its other half with it.
    const std::optional<qint64> other = otherHalf(sql, *old, Fallback::Last);
    if (other) {
        deleteRow(sql, *other);
        ids.push_back(*other);
    }
    qint64 result = id;
    if (e.type == EntryType::Transfer) {
        deleteRow(sql, id);
        result = writeTransfer(sql, e, old->account, &ids);
        requireTotalsWithin(db, {e.source, e.target});
    } else {
        requireAccount(db, old->account);
        SQLite::Statement q(sql, R"(UPDATE money SET "Дата" = ?, "Описание" = ?, "Приход" = ?, "Расход" = ?,
                                    "Комментарий" = ? WHERE ID = ?)");
        q.bind(1, utf8(isoDate(e.date)));
        q.bind(2, utf8(e.kind));
        q.bind(3, static_cast<std::int64_t>(incomeOf(e).kopecks()));
        q.bind(4, static_cast<std::int64_t>(expenseOf(e).kopecks()));
        q.bind(5, utf8(e.comment));
        q.bind(6, static_cast<std::int64_t>(id));
        q.exec();
        requireTotalsWithin(db, {old->account});
    }
    tx.commit();
    if (written)
        *written = std::move(ids);
    return result;
}

std::optional<Entry> loadEntryForEdit(Database& db, qint64 id)
{
    SQLite::Database& sql = db.sql();
    const std::optional<StoredEntry> row = readEntry(sql, id);
    if (!row)
        return std::nullopt;
    refuseDebtRow(row->description, Refusal::Change);

    Entry e;
    e.date = fromIsoDate(QString::fromStdString(row->date));
    switch (entryRole(row->description)) {
    case EntryRole::TransferOut: {
        e.type = EntryType::Transfer;
        e.source = row->account;
        e.target = transferCounterpart(row->description);
        e.amount = row->expense;
        e.targetAmount = transferTargetAmount(e.amount, transferCurrencies(db, e.source, e.target));
        return e;
    }
    case EntryRole::TransferIn: {
        e.type = EntryType::Transfer;
        e.source = transferCounterpart(row->description);
        e.target = row->account;
        e.targetAmount = row->income;
        if (const auto other = otherHalf(sql, *row, Fallback::First))
            e.amount = readEntry(sql, *other)->expense;
        else // the paying half is gone: what the received amount was worth
            e.amount = transferSourceAmount(e.targetAmount, transferCurrencies(db, e.source, e.target));
        return e;
    }
    default:
        break;
    }
    if (!row->income.isZero()) {
        e.type = EntryType::Income;
        e.amount = row->income;
    } else if (!row->expense.isZero()) {
        e.type = EntryType::Expense;
        e.amount = row->expense;
    } else {
        return std::nullopt;
    }
    e.kind = row->description;
    e.comment = row->comment;
    return e;
}

TransferCurrencies transferCurrencies(Database& db, const QString& source, const QString& target)
{
    const AccountInfo s = accountInfo(db.sql(), source);
    const AccountInfo t = accountInfo(db.sql(), target);
    TransferCurrencies c;
    c.sourceSign = s.sign;
    c.targetSign = t.sign;
    c.sourceRate = s.rate != 0.0 ? s.rate : 1.0;
    c.targetRate = t.rate != 0.0 ? t.rate : 1.0;
    return c;
}

Money transferTargetAmount(Money source, const TransferCurrencies& c)
{
    return convert(source, c.sourceRate, c.targetRate);
}

Money transferSourceAmount(Money target, const TransferCurrencies& c)
{
    return convert(target, c.targetRate, c.sourceRate);
}

// ---- Deleting entries ---------------------------------------------------------------------

std::optional<DeletionQuestion> deletionQuestion(Database& db, qint64 id)
{
    const std::optional<StoredEntry> row = readEntry(db.sql(), id);
    if (!row)
        return std::nullopt;
    refuseDebtRow(row->description, Refusal::Delete);
    DeletionQuestion q;
    q.id = id;
    // The entry named on a line of its own, so the user sees which row goes.
    const QDate date = QDate::fromString(QString::fromStdString(row->date), Qt::ISODate);
    const QString sign = accountInfo(db.sql(), row->account).sign;
    const bool income = !row->income.isZero();
    const Money amount = income ? row->income : row->expense;
    const QString ask = QStringLiteral("Желаете удалить запись?\n") +
                        (date.isValid() ? shortDate(date) : QString::fromStdString(row->date)) + QStringLiteral(", ") +
                        row->description + QStringLiteral(", ") +
                        (income ? QStringLiteral("приход ") : QStringLiteral("расход ")) +
                        (sign.isEmpty() ? amount.text() : amount.withSign(sign));
    if (otherHalf(db.sql(), *row, Fallback::Last)) {
        q.otherAccount = transferCounterpart(row->description);
        q.text = QStringLiteral("При удалении этой записи, также удалится запись перевода на счете \"") +
                 q.otherAccount + QStringLiteral("\".\n\n") + ask;
    } else {
        q.text = ask;
    }
    return q;
}

std::vector<qint64> deleteEntry(Database& db, qint64 id)
{
    SQLite::Database& sql = db.sql();
    WriteTransaction tx(sql);
    const std::optional<StoredEntry> row = readEntry(sql, id);
    if (!row)
        return {};
    refuseDebtRow(row->description, Refusal::Delete);
    std::vector<qint64> removed{id};
    if (const auto other = otherHalf(sql, *row, Fallback::Last))
        removed.push_back(*other);
    for (const qint64 r : removed)
        deleteRow(sql, r);
    tx.commit();
    return removed;
}

} // namespace vx::store
