#include "file/cipher.h"
#include "file/journal.h"
#include "file/shared_pages.h"
#include "file/transaction.h"
#include "support/store_fixture.h"
#include "support/undeletable_journals.h"

#include <QFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <atomic>
#include <random>
#include <sys/stat.h>
#include <thread>

using namespace vx;
using namespace vx::store;
using namespace vx::test;

namespace {
const QString kSecret = QStringLiteral("пароль");
const QString kAccount = QStringLiteral("Кошелек");

// Every entry as the connection reads it, by ID.
QStringList entriesOf(sqlite3* db)
{
    QStringList rows;
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, R"(SELECT ID, "Описание", "Приход", "Комментарий" FROM money ORDER BY ID)", -1, &q,
                           nullptr)
        != SQLITE_OK)
        return {QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db))};
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW)
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(sqlite3_column_int64(q, 0))
                    .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 1))))
                    .arg(sqlite3_column_int64(q, 2))
                    .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 3))));
    if (rc != SQLITE_DONE)
        rows << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(q);
    return rows;
}

void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
}

// A connection of its own to the file, keyed, through the VFS named (SQLite's default: none).
struct Connection {
    Connection(const QString& path, const FileKey& key, const char* vfs)
    {
        EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, vfs), SQLITE_OK);
        key.apply(db);
        sqlite3_busy_timeout(db, 5000);
    }
    ~Connection() { sqlite3_close(db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* db = nullptr;
};
} // namespace

class SharedPages : public StoreFixture {
protected:
    // An encrypted household of a few hundred pages, opened.
    QString makeEncrypted()
    {
        makeHousehold();
        addAccount(kAccount, rub(0));
        {
            WriteTransaction tx(m_db->sql());
            for (int i = 0; i < 3000; ++i)
                addMoney(kAccount, QDate(2026, 1, 1).addDays(i % 300), QStringLiteral("Покупка %1").arg(i), rub(i), rub(0));
            tx.commit();
        }
        m_db->sql().exec("UPDATE money SET \"Комментарий\" = printf('%0300d', ID)");
        m_db->setPassword(kSecret);
        return pathOf(QStringLiteral("h.vxl"));
    }

    sqlite3* main() { return m_db->sql().getHandle(); }

    void TearDown() override { setSharedPagesLimit(m_limit); }
    const std::int64_t m_limit = sharedPagesLimit();
};

TEST_F(SharedPages, ConnectionsShareTheDecryptedPagesAndSeeEveryWrite)
{
    const QString path = makeEncrypted();
    const QStringList before = entriesOf(main());
    ASSERT_EQ(before.size(), 3000);
    const SharedPagesFigures first = sharedPagesFigures(path);
    EXPECT_GT(first.pages, 100); // the comments alone fill more

    // A reader connection starts with the pages the window's connection read.
    const auto reader = Database::openReader(path, m_db->key());
    EXPECT_EQ(entriesOf(reader->sql().getHandle()), before);
    const SharedPagesFigures shared = sharedPagesFigures(path);
    EXPECT_EQ(shared.misses, first.misses);
    EXPECT_GE(shared.hits - first.hits, first.pages);

    // A write of one connection is read by the other, and by itself.
    exec(main(), "UPDATE money SET \"Описание\" = 'Ремонт' WHERE ID % 7 = 0");
    exec(main(), "DELETE FROM money WHERE ID % 11 = 0");
    const QStringList after = entriesOf(main());
    EXPECT_EQ(entriesOf(reader->sql().getHandle()), after);
    EXPECT_TRUE(after.contains(QStringLiteral("7|Ремонт|600|") + QStringLiteral("%1").arg(7, 300, 10, QLatin1Char('0'))));
    EXPECT_EQ(after.size(), 3000 - 3000 / 11);

    // And what another program writes is seen too: its commit moves page 1's change counter.
    {
        Connection other(path, m_db->key(), nullptr);
        exec(other.db, "UPDATE money SET \"Приход\" = \"Приход\" + 1");
    }
    const QStringList outside = entriesOf(reader->sql().getHandle());
    ASSERT_EQ(outside.size(), after.size());
    EXPECT_EQ(outside.first(), QStringLiteral("1|Покупка 0|1|") + QStringLiteral("%1").arg(1, 300, 10, QLatin1Char('0')));
    EXPECT_EQ(entriesOf(main()), outside);
    Connection fresh(path, m_db->key(), nullptr);
    EXPECT_EQ(entriesOf(fresh.db), outside); // the file itself, read without the shared pages
}

TEST_F(SharedPages, PagesWrittenAndRolledBackLeaveNothingStale)
{
    const QString path = makeEncrypted();
    const QStringList before = entriesOf(main());
    // A small cache that spills: pages reach the file inside the transaction and the rollback
    // writes the journal's images back over them.
    Connection spiller(path, m_db->key(), sharedPagesVfs());
    exec(spiller.db, "PRAGMA cache_size = 5");
    exec(spiller.db, "BEGIN");
    exec(spiller.db, "UPDATE money SET \"Комментарий\" = 'x' || \"Комментарий\", \"Приход\" = 0");
    exec(spiller.db, "DELETE FROM money WHERE ID > 2000");
    EXPECT_EQ(entriesOf(spiller.db).size(), 2000);
    exec(spiller.db, "ROLLBACK");
    EXPECT_EQ(entriesOf(spiller.db), before);
    EXPECT_EQ(entriesOf(main()), before);

    // The same spilled write committed.
    exec(spiller.db, "BEGIN");
    exec(spiller.db, "UPDATE money SET \"Приход\" = 5 WHERE ID <= 1500");
    exec(spiller.db, "DELETE FROM money WHERE ID > 2500");
    exec(spiller.db, "COMMIT");
    exec(spiller.db, "VACUUM"); // the file shrinks: pages past its end go
    const QStringList after = entriesOf(main());
    ASSERT_EQ(after.size(), 2500);
    EXPECT_TRUE(after[0].startsWith(QStringLiteral("1|Покупка 0|5|")));
    EXPECT_TRUE(after[1999].startsWith(QStringLiteral("2000|Покупка 1999|199900|")));
    Connection fresh(path, m_db->key(), nullptr);
    EXPECT_EQ(entriesOf(fresh.db), after);
    SQLite::Statement check(m_db->sql(), "PRAGMA integrity_check");
    ASSERT_TRUE(check.executeStep());
    EXPECT_EQ(check.getColumn(0).getString(), "ok");
}

TEST_F(SharedPages, AWrongKeyIsNeverAnsweredFromThem)
{
    const QString path = makeEncrypted();
    ASSERT_EQ(entriesOf(main()).size(), 3000);
    ASSERT_GT(sharedPagesFigures(path).pages, 100);
    Connection wrong(path, FileKey::derive(QStringLiteral("не тот"), m_db->key().salt()), sharedPagesVfs());
    const QStringList read = entriesOf(wrong.db);
    ASSERT_EQ(read.size(), 1);
    EXPECT_TRUE(read[0].startsWith(QStringLiteral("error: "))) << read[0].toStdString();
    Connection plain(path, FileKey(), sharedPagesVfs());
    EXPECT_TRUE(entriesOf(plain.db).value(0).startsWith(QStringLiteral("error: ")));
}

TEST_F(SharedPages, NoMoreThanTheLimitIsKept)
{
    const QString path = makeEncrypted();
    const QStringList all = entriesOf(main());
    m_db.reset(); // the pages go with the last connection
    EXPECT_EQ(sharedPagesFigures(path).pages, 0);

    setSharedPagesLimit(16);
    m_db = Database::open(path, FileKey::forFile(path, kSecret));
    for (int pass = 0; pass < 2; ++pass)
        EXPECT_EQ(entriesOf(main()), all);
    const SharedPagesFigures figures = sharedPagesFigures(path);
    EXPECT_EQ(figures.pages, 16);
    EXPECT_GT(figures.misses, 200); // read again once given up

    // A limit lowered while more is kept gives the surplus up at the next pages kept. (Readers of
    // their own: the window's connection answers from SQLite's cache.)
    setSharedPagesLimit(1000);
    EXPECT_EQ(entriesOf(Database::openReader(path, m_db->key())->sql().getHandle()), all);
    ASSERT_GT(sharedPagesFigures(path).pages, 100);
    setSharedPagesLimit(8);
    exec(main(), "UPDATE money SET \"Приход\" = \"Приход\" + 1");
    EXPECT_EQ(sharedPagesFigures(path).pages, 8);
    Connection fresh(path, m_db->key(), nullptr);
    const QStringList written = entriesOf(fresh.db);
    ASSERT_EQ(written.size(), 3000);
    EXPECT_NE(written, all);
    EXPECT_EQ(entriesOf(Database::openReader(path, m_db->key())->sql().getHandle()), written);
    EXPECT_EQ(sharedPagesFigures(path).pages, 8);
}

// A reader of this process taking its lock while the window's connection writes (its journal
// beside the file, nothing written to the file before the commit) keeps the pages: what the file
// holds is still what was committed. Each write met by a register's or search's read, or by the
// warming after opening, had dropped them all.
TEST_F(SharedPages, AReadDuringAWriteOfThisProcessKeepsThePages)
{
    const QString path = makeEncrypted();
    const QStringList all = entriesOf(Database::openReader(path, m_db->key())->sql().getHandle());
    exec(main(), "BEGIN IMMEDIATE");
    exec(main(), "UPDATE money SET \"Описание\" = 'Ремонт' WHERE ID = 1");
    ASSERT_TRUE(QFile::exists(path + QStringLiteral("-journal")));
    const SharedPagesFigures before = sharedPagesFigures(path);
    ASSERT_GT(before.pages, 100);

    const auto reader = Database::openReader(path, m_db->key());
    EXPECT_EQ(entriesOf(reader->sql().getHandle()), all);
    EXPECT_EQ(sharedPagesFigures(path).misses, before.misses);
    EXPECT_EQ(sharedPagesFigures(path).pages, before.pages);

    exec(main(), "COMMIT");
    const QStringList after = entriesOf(reader->sql().getHandle());
    ASSERT_EQ(after.size(), 3000);
    EXPECT_TRUE(after[0].startsWith(QStringLiteral("1|Ремонт|"))) << after[0].toStdString();
    Connection fresh(path, m_db->key(), nullptr);
    EXPECT_EQ(entriesOf(fresh.db), after);
}

// The window warms an encrypted household's pages after opening: its first register, report or
// search then decrypts nothing of the entries or their date index.
TEST_F(SharedPages, WarmingKeepsWhatTheFirstReadsNeed)
{
    const QString path = makeEncrypted();
    const QStringList all = entriesOf(main());
    forgetSharedPages(path);
    Database::openReader(path, m_db->key())->warmPages();
    const SharedPagesFigures warmed = sharedPagesFigures(path);
    ASSERT_GT(warmed.pages, 100);

    const auto reader = Database::openReader(path, m_db->key());
    EXPECT_EQ(entriesOf(reader->sql().getHandle()), all);
    SQLite::Statement byDate(reader->sql(), R"(SELECT ID FROM money INDEXED BY money_date ORDER BY "Дата", ID)");
    int rows = 0;
    while (byDate.executeStep())
        ++rows;
    EXPECT_EQ(rows, 3000);
    EXPECT_EQ(sharedPagesFigures(path).misses, warmed.misses);
}

TEST_F(SharedPages, AReaderOnAnotherThreadNeverSeesHalfAWrite)
{
    const QString path = makeEncrypted();
    std::int64_t total = 0;
    {
        SQLite::Statement q(m_db->sql(), R"(SELECT sum("Приход") FROM money)");
        ASSERT_TRUE(q.executeStep());
        total = q.getColumn(0).getInt64();
    }
    // The reader, as the register's thread reads: its own connection, the sum of every entry.
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    QStringList wrong;
    std::thread reader([&] {
        try {
            const auto db = Database::openReader(path, m_db->key());
            while (!done) {
                SQLite::Statement q(db->sql(), R"(SELECT sum("Приход"), count(*) FROM money)");
                if (!q.executeStep() || q.getColumn(0).getInt64() != total)
                    wrong << QStringLiteral("sum %1 of %2 rows").arg(q.getColumn(0).getInt64()).arg(q.getColumn(1).getInt64());
                ++reads;
            }
        } catch (const std::exception& e) {
            wrong << QString::fromUtf8(e.what());
            reads = 1 << 20;
        }
    });
    // Joined however the writes end.
    struct Joiner {
        std::atomic<bool>& done;
        std::thread& thread;
        ~Joiner()
        {
            done = true;
            if (thread.joinable())
                thread.join();
        }
    } joiner{done, reader};
    // Writes that keep the sum: amounts moved between entries far apart, entries added and taken
    // away again, by the household's connection and by another program in turn.
    Connection outside(path, m_db->key(), nullptr);
    std::mt19937 random(7);
    for (int i = 0; i < 60; ++i) {
        const int from = int(random() % 3000) + 1;
        const int to = int(random() % 3000) + 1;
        const std::string sql = "BEGIN; UPDATE money SET \"Приход\" = \"Приход\" - 100 WHERE ID = " + std::to_string(from)
            + "; UPDATE money SET \"Приход\" = \"Приход\" + 100 WHERE ID = " + std::to_string(to)
            + "; INSERT INTO money (\"Счет\", \"Описание\", \"Приход\", \"Комментарий\") SELECT \"Счет\", 'x', 0, "
              "printf('%0900d', 1) FROM money WHERE ID <= 20; DELETE FROM money WHERE \"Описание\" = 'x' AND ID % 2 = "
            + std::to_string(i % 2) + "; COMMIT;";
        if (i % 2 == 0)
            ASSERT_NO_THROW(m_db->sql().exec(sql)) << i;
        else
            ASSERT_EQ(sqlite3_exec(outside.db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
                << i << ": " << sqlite3_errmsg(outside.db);
    }
    while (reads < 50)
        std::this_thread::yield();
    done = true;
    reader.join();
    EXPECT_EQ(wrong, QStringList());
    SQLite::Statement check(m_db->sql(), "PRAGMA integrity_check");
    ASSERT_TRUE(check.executeStep());
    EXPECT_EQ(check.getColumn(0).getString(), "ok");
    Connection fresh(path, m_db->key(), nullptr);
    EXPECT_EQ(entriesOf(fresh.db), entriesOf(main()));
}

// A commit whose journal cannot be deleted (EIO, EACCES, EROFS) fails with its pages in the file
// and a hot journal beside it. Another program plays the journal back and commits a change of the
// same shape, so the change counter, page count and free list come out as the failed commit left
// them. A new reader reads the other program's commit, and a write of this process keeps it.
TEST_F(SharedPages, NothingKeptOutlivesACommitWhoseJournalCouldNotBeDeleted)
{
    const QString path = makeEncrypted();
    const FileKey key = m_db->key();
    ASSERT_EQ(entriesOf(main()).size(), 3000);
    {
        const UndeletableJournals failing;
        EXPECT_NE(sqlite3_exec(main(), "UPDATE money SET \"Описание\" = 'один' WHERE ID = 1", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    ASSERT_TRUE(QFile::exists(journalPathOf(path)));
    {
        Connection other(path, key, nullptr); // plays the journal back first
        exec(other.db, "UPDATE money SET \"Описание\" = 'двое' WHERE ID = 1");
    }
    ASSERT_FALSE(QFile::exists(journalPathOf(path)));
    const auto reader = Database::openReader(path, key);
    EXPECT_TRUE(entriesOf(reader->sql().getHandle()).value(0).startsWith(QStringLiteral("1|двое|")));
    exec(main(), "UPDATE money SET \"Приход\" = 42 WHERE ID = 2");
    Connection fresh(path, key, nullptr);
    const QStringList rows = entriesOf(fresh.db);
    ASSERT_EQ(rows.size(), 3000);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("1|двое|"))) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("2|Покупка 1|42|"))) << rows[1].toStdString();
    EXPECT_EQ(entriesOf(reader->sql().getHandle()), rows);
}

// `cat other-copy.vxl > NAME.vxl` under the open program: the same file (device and inode), now
// holding a copy at the same change counter, page count and free list. A new reader reads the copy.
TEST_F(SharedPages, ACopyWrittenOverTheOpenFileIsReadAsTheCopy)
{
    const QString path = makeEncrypted();
    const FileKey key = m_db->key();
    const QString copy = pathOf(QStringLiteral("copy.vxl"));
    writeBytes(copy, readBytes(path));
    exec(main(), "UPDATE money SET \"Описание\" = 'один' WHERE ID = 1");
    {
        Connection other(copy, key, nullptr);
        exec(other.db, "UPDATE money SET \"Описание\" = 'двое' WHERE ID = 1");
    }
    ASSERT_TRUE(entriesOf(main()).value(0).startsWith(QStringLiteral("1|один|")));
    ASSERT_GT(sharedPagesFigures(path).pages, 100);

    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    writeBytes(path, readBytes(copy));
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);

    const auto reader = Database::openReader(path, key);
    const QStringList rows = entriesOf(reader->sql().getHandle());
    ASSERT_EQ(rows.size(), 3000);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("1|двое|"))) << rows[0].toStdString();
    Connection fresh(path, key, nullptr);
    EXPECT_EQ(entriesOf(fresh.db), rows);
}
