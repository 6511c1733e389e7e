/*
 * Gives store tests a temporary household file and writes rows into its tables with plain SQL,
 * without going through the store's own editing code. makeHousehold must run first: it creates the
 * file and keeps it open in m_db, which every add helper, tableRows and snapshot then use. Amounts
 * are stored as whole kopecks and dates as ISO text from store::isoDate. The free functions read
 * and write whole files, and writeCrashImage builds a file and journal pair as a cut-short commit
 * leaves them.
 */
#include "support/store_fixture.h"

#include "file/household.h"
#include "file/journal.h"
#include "file/schema.h"
#include "file/transaction.h"
#include "store/amounts.h"

#include <QFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace vx::test {

void StoreFixture::SetUp()
{
    // If the temporary folder could not be made, this fatal failure stops the test before any path
    // from pathOf is used.
    ASSERT_TRUE(m_dir.isValid());
}

store::Database& StoreFixture::makeHousehold(const QString& name)
{
    store::createHousehold(pathOf(name));
    // This replaces any database opened earlier in the same test, so later helpers act on the
    // newest household.
    m_db = store::Database::open(pathOf(name));
    return *m_db;
}

qint64 StoreFixture::addCurrency(const QString& name, const QString& sign, double rate)
{
    SQLite::Statement q(m_db->sql(), R"(INSERT INTO valutes ("Наименование", "Обозначение", "Курс") VALUES (?, ?, ?))");
    q.bind(1, name.toStdString());
    q.bind(2, sign.toStdString());
    q.bind(3, rate);
    q.exec();
    // The new row's ID is the value to pass to addAccount as currencyId.
    return m_db->sql().getLastInsertRowid();
}

void StoreFixture::addAccount(const QString& name, store::Money start, qint64 currencyId)
{
    SQLite::Statement q(m_db->sql(), R"(INSERT INTO accounts ("Название", "Начальный баланс", "Валюта_ID") VALUES (?, ?, ?))");
    q.bind(1, name.toStdString());
    // Money is stored as its whole number of kopecks, so rub(12.5) is written as 1250.
    q.bind(2, static_cast<int64_t>(start.kopecks()));
    q.bind(3, static_cast<int64_t>(currencyId));
    q.exec();
}

qint64 StoreFixture::addMoney(const QString& account, const QDate& date, const QString& what, store::Money in,
                              store::Money out)
{
    SQLite::Statement q(m_db->sql(), R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход") VALUES (?, ?, ?, ?, ?))");
    q.bind(1, account.toStdString());
    q.bind(2, store::isoDate(date).toStdString());
    q.bind(3, what.toStdString());
    q.bind(4, static_cast<int64_t>(in.kopecks()));
    q.bind(5, static_cast<int64_t>(out.kopecks()));
    q.exec();
    return m_db->sql().getLastInsertRowid();
}

qint64 StoreFixture::addLoan(const QString& kind, const QString& account, store::Money debt, const QDate& due,
                             const QString& status)
{
    // Счет_ID is fixed at 0 and Описание at 'долг', and Возвращено is 0. Сумма and Долг both get
    // debt, and the status text goes into Осталось.
    SQLite::Statement q(m_db->sql(), R"(INSERT INTO loans ("Тип", "Дата займа", "Дата возврата", "Счет", "Счет_ID",
        "Описание", "Сумма", "Возвращено", "Долг", "Осталось") VALUES (?, ?, ?, ?, 0, 'долг', ?, 0, ?, ?))");
    q.bind(1, kind.toStdString());
    // The lending date is always exactly 30 days before due.
    q.bind(2, store::isoDate(due.addDays(-30)).toStdString());
    q.bind(3, store::isoDate(due).toStdString());
    q.bind(4, account.toStdString());
    q.bind(5, static_cast<int64_t>(debt.kopecks()));
    q.bind(6, static_cast<int64_t>(debt.kopecks()));
    q.bind(7, status.toStdString());
    q.exec();
    return m_db->sql().getLastInsertRowid();
}

void StoreFixture::addPlan(const QString& account, const QDate& date, const QString& what, store::Money in, store::Money out)
{
    // Param is always '01' here, while the generator writes values from '01' to '04'.
    SQLite::Statement q(m_db->sql(), R"(INSERT INTO plan ("Дата по плану", "Счет", "Описание", "Приход", "Расход", "Param")
                                        VALUES (?, ?, ?, ?, ?, '01'))");
    q.bind(1, store::isoDate(date).toStdString());
    q.bind(2, account.toStdString());
    q.bind(3, what.toStdString());
    q.bind(4, static_cast<int64_t>(in.kopecks()));
    q.bind(5, static_cast<int64_t>(out.kopecks()));
    q.exec();
}

qint64 StoreFixture::addRepayment(qint64 loanId, const QDate& date, store::Money amount)
{
    // ID_loan ties the repayment to the ID that addLoan returned. The loans row itself is left as
    // it was.
    SQLite::Statement q(m_db->sql(), R"(INSERT INTO loans_T ("Счет_ID", ID_loan, "Дата", "Сумма") VALUES (0, ?, ?, ?))");
    q.bind(1, static_cast<int64_t>(loanId));
    q.bind(2, store::isoDate(date).toStdString());
    q.bind(3, static_cast<int64_t>(amount.kopecks()));
    q.exec();
    return m_db->sql().getLastInsertRowid();
}

QStringList StoreFixture::tableRows(const char* table)
{
    // Table names come from the schema, never from test data.
    SQLite::Statement q(m_db->sql(), std::string("SELECT * FROM \"") + table + "\" ORDER BY rowid");
    QStringList rows;
    while (q.executeStep()) {
        QStringList values;
        // Every value is read as text, so whole rows compare as plain strings.
        for (int i = 0; i < q.getColumnCount(); ++i)
            values << QString::fromStdString(q.getColumn(i).getString());
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

std::map<QString, QStringList> StoreFixture::snapshot()
{
    std::map<QString, QStringList> tables;
    // Only tables with inNewFiles set are taken, keyed by name, so snapshots taken before and
    // after an action can be compared table by table.
    for (const store::TableDef& t : store::tableDefs())
        if (t.inNewFiles)
            tables[QString::fromUtf8(t.name)] = tableRows(t.name);
    return tables;
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array instead of a failure.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // An ASSERT in a void function only returns from that function. The failure is recorded, but
    // the caller keeps running.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void writeCrashImage(const QString& source, const QString& image, const store::FileKey& key, int rows, bool allWritten)
{
    // The commit runs on a copy, so source stays as it was; the copy's stamp is source's.
    const QString scratch = image + QStringLiteral(".scratch");
    // The commit runs on a byte copy of source, so source is never opened by the store.
    writeBytes(scratch, readBytes(source));
    const QByteArray before = readBytes(scratch);
    QByteArray journal;
    {
        auto db = store::Database::open(scratch, key);
        store::WriteTransaction tx(db->sql());
        SQLite::Statement add(db->sql(), R"(INSERT INTO money ("Счет", "Описание") VALUES ('Кошелек', ?))");
        for (int i = 0; i < rows; ++i) {
            // Each row is 3000 copies of a single letter, cycling through a to z, so the commit
            // changes many pages.
            add.bind(1, std::string(3000, char('a' + i % 26)));
            add.exec();
            add.reset();
        }
        // Nothing is in the file yet; the journal holds every page the commit will change, and
        // its header is completed as the commit does before writing to the file.
        ASSERT_EQ(readBytes(scratch), before);
        // The journal is read before commit, while the transaction is still open.
        journal = readBytes(store::journalPathOf(scratch));
        tx.commit();
    }
    const QByteArray after = readBytes(scratch);
    QFile::remove(scratch);
    // The header fields read below lie past offset 24, and the record count is measured from the
    // end of the first sector.
    ASSERT_GT(journal.size(), 512);
    const auto be32 = [](const QByteArray& b, int at) {
        return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) | (quint32(quint8(b[at + 2])) << 8)
            | quint8(b[at + 3]);
    };
    // Header fields are big-endian 32-bit words. The word at offset 20 is taken as the sector size
    // and the word at 24 as the page size.
    const quint32 sector = be32(journal, 20);
    const quint32 pageSize = be32(journal, 24);
    // Records follow the first sector, each one a page plus 8 bytes. For example, sector 512, page
    // 4096 and a 41,552-byte journal give (41552 - 512) / 4104 = 10 records.
    const quint32 records = quint32((journal.size() - sector) / (pageSize + 8));
    // The first eight bytes get a fixed value. Bytes 8 to 11 get the record count with the most
    // significant byte first, so 10 records become 00 00 00 0A.
    journal.replace(0, 8, QByteArray::fromHex("d9d505f920a163d7"));
    for (int i = 0; i < 4; ++i)
        journal[8 + i] = char(records >> (24 - 8 * i));
    // The commit's first write: page 1, counting pages the file does not hold yet.
    QByteArray file = before;
    // The image keeps source's length and old bytes, except for its first pageSize bytes, which
    // come from the committed file.
    file.replace(0, qsizetype(pageSize), after.left(qsizetype(pageSize)));
    // With allWritten, the whole committed file is written instead, so the leftover journal is the
    // only sign that the commit was cut short.
    writeBytes(image, allWritten ? after : file);
    writeBytes(store::journalPathOf(image), journal);
}

} // namespace vx::test
