/*
 * Reads and writes single rows of the money table and reads an account's start and currency, for
 * the entry modules to share. Texts come back as QString through columnText, except the stored
 * date, which readEntry keeps as raw bytes. Amounts are stored as whole kopecks.
 */
#include "store/entry_rows.h"
#include "file/row_ids.h"

#include "store/amounts.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace vx::store::entry_rows {

QString columnText(const SQLite::Column& c)
{
    const char* p = c.getText(); // before getBytes: the length is that of the text form
    return QString::fromUtf8(p, c.getBytes());
}

AccountInfo accountInfo(const SQLite::Database& sql, const QString& name)
{
    // Names are not unique in old files; the first account of the name stands for them all.
    SQLite::Statement q(sql, R"(
        SELECT a."Начальный баланс", a."Валюта_ID", IFNULL(v."Обозначение", ''), IFNULL(v."Курс", 0)
        FROM accounts a LEFT JOIN valutes v ON v.ID = a."Валюта_ID"
        WHERE a."Название" = ? ORDER BY a.ID LIMIT 1)");
    // Only the account with the lowest ID among those of this name is read; a missing currency row
    // gives an empty sign and a rate of 0 through IFNULL.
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

std::optional<StoredEntry> readEntry(const SQLite::Database& sql, qint64 id)
{
    SQLite::Statement q(sql, R"(SELECT "Счет", "Дата", "Описание", "Приход", "Расход", "Комментарий"
                                FROM money WHERE ID = ?)");
    q.bind(1, static_cast<std::int64_t>(id));
    if (!q.executeStep())
        return std::nullopt;
    StoredEntry e;
    e.id = id;
    e.account = columnText(q.getColumn(0));
    // Kept as the bytes stored, so later queries can bind it and compare it exactly as written.
    e.date = q.getColumn(1).getString();
    e.description = columnText(q.getColumn(2));
    e.income = Money::fromKopecks(q.getColumn(3).getInt64());
    e.expense = Money::fromKopecks(q.getColumn(4).getInt64());
    e.comment = columnText(q.getColumn(5));
    return e;
}

qint64 insertRow(SQLite::Database& sql, const QString& account, const QDate& date, const QString& description,
                 Money income, Money expense, const QString& comment)
{
    SQLite::Statement q(sql, R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход", "Комментарий", ID)
                                VALUES (?, ?, ?, ?, ?, ?, ?))");
    q.bind(1, utf8(account));
    q.bind(2, utf8(isoDate(date)));
    q.bind(3, utf8(description));
    q.bind(4, static_cast<std::int64_t>(income.kopecks()));
    q.bind(5, static_cast<std::int64_t>(expense.kopecks()));
    q.bind(6, utf8(comment));
    // The ID comes from bindNewRowId rather than being left to SQLite; the result is the rowid
    // SQLite reports for this insert.
    bindNewRowId(q, 7, sql, "money");
    q.exec();
    return sql.getLastInsertRowid();
}

void deleteRow(SQLite::Database& sql, qint64 id)
{
    SQLite::Statement q(sql, "DELETE FROM money WHERE ID = ?");
    q.bind(1, static_cast<std::int64_t>(id));
    q.exec();
}

} // namespace vx::store::entry_rows
