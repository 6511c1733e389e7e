/*
 * Builds an account's register from the money table and keeps it current after writes.
 * loadRegister reads the account's rows ordered by date text and ID. It interns their texts into
 * m_texts and accumulates each row's running balance in kopecks, starting from the account's own
 * start. showIn then chooses between the account's own currency and another one converted by rate,
 * and the per-row accessors turn stored kopecks into shown Money and cell text. After a write,
 * applyWritten re-reads only the given IDs, moves their rows into place by day and ID, and
 * walkBalances recomputes balances from the first changed row onward.
 */
#include "store/entries.h"

#include "file/database.h"
#include "file/error.h"
#include "store/amounts.h"
#include "store/currencies.h"
#include "store/entry_rows.h"
#include "store/limits.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

// The register read: an account's entries with their running balance, and kept up to date
// after a write.
namespace vx::store {

using namespace entry_rows;

namespace {

// Julian day of a stored yyyy-MM-dd date; 0 when it is not one.
qint32 julianDay(const char* p, int n)
{
    // Reads count decimal digits starting at from, or -1 when one of them is not a digit; a month
    // or day of -1 makes the QDate below invalid.
    const auto digits = [p](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            if (p[i] < '0' || p[i] > '9')
                return -1;
            v = v * 10 + (p[i] - '0');
        }
        return v;
    };
    // Only exactly ten bytes with dashes at offsets 4 and 7 are parsed; any other length or layout
    // yields 0 without looking at the digits.
    if (n != 10 || p[4] != '-' || p[7] != '-')
        return 0;
    const QDate d(digits(0, 4), digits(5, 2), digits(8, 2));
    return d.isValid() ? static_cast<qint32>(d.toJulianDay()) : 0;
}

// Transparent hash, so the intern map can be searched with a std::string_view without building a
// std::string for each lookup; std::equal_to<> supplies the matching comparison.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

} // namespace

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
    // Only the change since the own start is converted, and it is rounded once. With the own start
    // at 100.00, a stored balance of 150.00 and rates 2 and 1, moved is 5000 × 2 / 1 = 10000
    // kopecks, added to the converted start, so per-row rounding never accumulates.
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
    // A stored day of 0 marks an unreadable date and comes back as a null QDate.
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
    // Linear search over the rows, which are kept oldest first. In descending order the index
    // counts from the other end, so position 0 of five rows is shown at index 4.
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

Register loadRegister(const Database& db, const QString& account, SortOrder order, std::optional<qint64> currencyId)
{
    const SQLite::Database& sql = db.sql();
    Register r;
    r.m_account = account;
    r.m_order = order;
    // Slot 0 is the empty text: rows whose description or comment is empty store index 0, so this
    // slot must exist before any interning.
    r.m_texts.emplace_back();

    const AccountInfo a = accountInfo(sql, account);
    // An unknown account yields an empty register with m_found false, which showIn and
    // applyWritten both check.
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
        // The key gets its own std::string because the column's text is only valid until the
        // statement steps on.
        known.emplace(std::string(s), index);
        return index;
    };

    SQLite::Statement q(sql, R"(SELECT ID, "Дата", "Описание", "Приход", "Расход", "Комментарий"
                                FROM money WHERE "Счет" = ? ORDER BY "Дата", ID)");
    q.bind(1, utf8(account));
    // Rows arrive ordered by date text, so equal dates are consecutive and the last parsed 10-byte
    // date is reused rather than parsed again; only 10-byte dates are remembered.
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
            throw StoreError(sumOverflowMessage(), kAttentionTitle);
        row.balance = balance;
        r.m_rows.push_back(row);
    }
    return r;
}

void Register::showIn(const std::optional<ShownCurrency>& currency)
{
    // Everything is reset to the account's own currency first, so a call with no currency, or one
    // that fails the checks below, undoes an earlier conversion.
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
    // Restarts from the balance of the row before from, or from the own start when from is 0; rows
    // before from must already hold correct balances.
    qint64 balance = from == 0 ? m_ownStart.kopecks() : m_rows[from - 1].balance;
    for (std::size_t i = from; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        if (__builtin_add_overflow(balance, row.income, &balance) || __builtin_sub_overflow(balance, row.expense, &balance))
            return false;
        row.balance = balance;
    }
    return true;
}

bool Register::applyWritten(const Database& db, const std::vector<qint64>& ids)
{
    // Rows placed by the text of an unreadable date cannot be placed by day here.
    if (!m_found || m_undatedRows)
        return false;
    // IDs are kept in first-seen order without duplicates, and non-positive ones are dropped; if
    // none are left, nothing changes and the result is true.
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
        // A row that is gone or now belongs to another account yields no fresh row, but its old
        // copy is still erased below.
        if (q.executeStep() && q.getColumn(0).getInt() != 0) {
            Row row{};
            row.id = id;
            const SQLite::Column date = q.getColumn(1);
            row.day = julianDay(date.getText(), date.getBytes());
            // Returning here leaves the register untouched, because nothing has been edited yet.
            if (row.day == 0)
                return false;
            row.description = text(q.getColumn(2));
            row.income = q.getColumn(3).getInt64();
            row.expense = q.getColumn(4).getInt64();
            row.comment = text(q.getColumn(5));
            fresh.push_back(row);
        }
        // reset lets the statement run again for the next ID; the account bound to parameter 1
        // stays bound.
        q.reset();
    }

    // Nothing has changed yet: from here the rows are edited in place.
    std::size_t from = m_rows.size();
    // Each old copy of a wanted ID is removed, and from keeps the earliest position touched, so
    // balances before it stay valid.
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
    // The same order as loading: by day, ties by ID. This agrees with yyyy-MM-dd text order
    // because every row here has a readable date.
    const auto before = [](const Row& a, const Row& b) { return a.day != b.day ? a.day < b.day : a.id < b.id; };
    for (const Row& row : fresh) {
        const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), row, before);
        from = std::min(from, std::size_t(at - m_rows.begin()));
        m_rows.insert(at, row);
    }
    // When no row was removed or inserted, from still equals the size and no walk is needed.
    return from >= m_rows.size() || walkBalances(from);
}

} // namespace vx::store
