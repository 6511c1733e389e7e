#include "store/household_books.h"

#include "file/database.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

namespace vx::store {

namespace {

// Straight from SQLite's UTF-8, without a std::string between.
QString textOf(SQLite::Statement& q, int column)
{
    const SQLite::Column c = q.getColumn(column);
    const char* text = c.getText(nullptr);
    return text ? QString::fromUtf8(text, c.getBytes()) : QString();
}

// A text read again only when it changed: the account and the date repeat from row to row.
void keepOrRead(SQLite::Statement& q, int column, QByteArray& raw, QString& kept)
{
    const SQLite::Column c = q.getColumn(column);
    const char* text = c.getText(nullptr);
    const QByteArrayView now(text ? text : "", text ? c.getBytes() : 0);
    if (now == QByteArrayView(raw) && !raw.isNull())
        return;
    raw = now.toByteArray();
    if (raw.isNull())
        raw = QByteArray("", 0);
    kept = QString::fromUtf8(now);
}

constexpr const char* kColumns =
    R"(SELECT ID, "Счет", "Дата", "Описание", "Приход", "Расход", "Комментарий" FROM money)";

} // namespace

std::vector<BooksAccount> loadBooksAccounts(const Database& db)
{
    std::vector<BooksAccount> accounts;
    SQLite::Statement a(db.sql(), R"(SELECT a.ID, a."Название", a."Начальный баланс", v."Наименование",
        v."Обозначение", v.ID IS NOT NULL FROM accounts a LEFT JOIN valutes v ON v.ID = a."Валюта_ID" ORDER BY a.ID)");
    while (a.executeStep())
        accounts.push_back({a.getColumn(0).getInt64(), textOf(a, 1), Money::fromKopecks(a.getColumn(2).getInt64()),
                            textOf(a, 3), textOf(a, 4), a.getColumn(5).getInt() != 0});
    return accounts;
}

BooksEntries::BooksEntries(const Database& db)
    : m_query(std::make_unique<SQLite::Statement>(db.sql(), std::string(kColumns) + R"( ORDER BY "Дата", ID)"))
{
}

BooksEntries::BooksEntries(const Database& db, const QString& account)
    : m_query(std::make_unique<SQLite::Statement>(db.sql(), std::string(kColumns)
                                                                + R"( WHERE "Счет" = ?1 ORDER BY "Дата", ID)"))
{
    m_query->bind(1, account.toStdString());
}

BooksEntries::~BooksEntries() = default;

bool BooksEntries::next()
{
    if (!m_query->executeStep())
        return false;
    SQLite::Statement& q = *m_query;
    m_entry.id = q.getColumn(0).getInt64();
    keepOrRead(q, 1, m_rawAccount, m_entry.account);
    keepOrRead(q, 2, m_rawDate, m_entry.date);
    m_entry.description = textOf(q, 3);
    m_entry.income = Money::fromKopecks(q.getColumn(4).getInt64());
    m_entry.expense = Money::fromKopecks(q.getColumn(5).getInt64());
    m_entry.comment = textOf(q, 6);
    return true;
}

HouseholdBooks loadHouseholdBooks(const Database& db)
{
    HouseholdBooks books;
    books.accounts = loadBooksAccounts(db);
    BooksEntries entries(db);
    while (entries.next())
        books.entries.push_back(entries.entry());
    return books;
}

} // namespace vx::store
