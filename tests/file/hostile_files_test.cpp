// Files under attack: journals of other databases, files of other modes and versions, schemas
// carrying their own code, a second copy of the program, secrets left in free space.
#include "file/database.h"
#include "file/error.h"
#include "file/household.h"
#include "file/journal.h"
#include "file/password.h"
#include "file/schema.h"
#include "file/transaction.h"
#include "store/kinds.h"
#include "support/store_fixture.h"

#include <QFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <atomic>
#include <chrono>
#include <thread>

using namespace vx::store;
using vx::test::readBytes;
using vx::test::rub;
using vx::test::StoreFixture;
using vx::test::writeBytes;
using vx::test::writeCrashImage;

using HostileFiles = StoreFixture;

namespace {
void rawExec(const QString& path, const char* sql)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    db.exec(sql);
}

// Opening must fail with message and leave the file (and its journal, if any) as they were.
void expectRefusedUnchanged(const QString& path, const QString& message, const char* what)
{
    const QByteArray file = readBytes(path);
    const bool hadJournal = QFile::exists(journalPathOf(path));
    const QByteArray journal = readBytes(journalPathOf(path));
    try {
        Database::open(path);
        ADD_FAILURE() << what << ": opened";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.message(), message) << what;
    }
    EXPECT_EQ(readBytes(path), file) << what;
    EXPECT_EQ(QFile::exists(journalPathOf(path)), hadJournal) << what;
    EXPECT_EQ(readBytes(journalPathOf(path)), journal) << what;
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal"))) << what;
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-shm"))) << what;
}
} // namespace

TEST_F(HostileFiles, AJournalOfAnotherDatabaseIsNeverPlayedBack)
{
    makeHousehold(QStringLiteral("h.vxl"));
    addAccount(QStringLiteral("Кошелек"), rub(100));
    m_db.reset();
    const QString home = pathOf(QStringLiteral("h.vxl"));
    const QByteArray healthy = readBytes(home);

    // Another household, with a history of its own.
    const QString other = pathOf(QStringLiteral("other.vxl"));
    createHousehold(other);
    for (int i = 0; i < 7; ++i)
        rawExec(other, R"(INSERT INTO accounts ("Название") VALUES ('Чужой'))");
    writeCrashImage(other, pathOf(QStringLiteral("other-crash.vxl")));
    // An older copy of this very household, two commits behind.
    QFile::copy(home, pathOf(QStringLiteral("older.vxl")));
    writeCrashImage(pathOf(QStringLiteral("older.vxl")), pathOf(QStringLiteral("older-crash.vxl")));
    rawExec(home, R"(INSERT INTO accounts ("Название") VALUES ('Сейф'))");
    rawExec(home, R"(UPDATE accounts SET "Начальный баланс" = 5 WHERE "Название" = 'Сейф')");
    const QByteArray current = readBytes(home);
    // Any SQLite file of the same page size.
    const QString plain = pathOf(QStringLiteral("plain.db"));
    {
        SQLite::Database db(plain.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE t (x); INSERT INTO t VALUES (1)");
    }
    writeBytes(pathOf(QStringLiteral("plain-crash.db")), readBytes(plain));
    {
        SQLite::Database db(plain.toStdString(), SQLite::OPEN_READWRITE);
        db.exec("PRAGMA cache_size = 10; BEGIN");
        SQLite::Statement add(db, "INSERT INTO t VALUES (?)");
        for (int i = 0; i < 200; ++i) {
            add.bind(1, std::string(3000, 'z'));
            add.exec();
            add.reset();
        }
        writeBytes(pathOf(QStringLiteral("plain-crash.db-journal")), readBytes(plain + QStringLiteral("-journal")));
        db.exec("ROLLBACK");
    }

    for (const char* source : {"other-crash.vxl", "older-crash.vxl", "plain-crash.db"}) {
        writeBytes(journalPathOf(home), readBytes(pathOf(QString::fromLatin1(source)) + QStringLiteral("-journal")));
        EXPECT_EQ(judgeJournal(home), JournalVerdict::Foreign) << source;
        expectRefusedUnchanged(home, foreignJournalMessage(home), source);
        EXPECT_EQ(readBytes(home), current) << source;
    }
    ASSERT_TRUE(QFile::remove(journalPathOf(home)));
    m_db = Database::open(home);
    EXPECT_EQ(m_db->sql().execAndGet("PRAGMA integrity_check").getString(), "ok");
    EXPECT_EQ(m_db->sql().execAndGet("SELECT count(*) FROM accounts").getInt(), 2);
    EXPECT_NE(healthy, current);
}

// Journals left by commits of ours beside a file they do not belong to: another household made
// the same way (its change counter equal to this one's) and copies of this household commits
// behind or ahead of it. Only the file's own journal is played back.
TEST_F(HostileFiles, AJournalOfAnotherCopyOrHouseholdIsRefusedHoweverAlikeTheirCounters)
{
    const auto fresh = [&](const char* name) {
        createHousehold(pathOf(QString::fromLatin1(name)));
        return pathOf(QString::fromLatin1(name));
    };
    const auto copyOf = [&](const QString& from, const char* name) {
        writeBytes(pathOf(QString::fromLatin1(name)), readBytes(from));
        return pathOf(QString::fromLatin1(name));
    };
    const auto commit = [](const QString& path, const QString& kind) {
        auto db = Database::open(path);
        createKind(*db, KindBook::Income, kind);
    };
    const auto counter = [](const QString& path) { return readBytes(path).mid(24, 4); };

    const QString home = fresh("home.vxl");
    const QString twoBehind = copyOf(home, "two-behind.vxl");
    commit(home, QStringLiteral("Первый"));
    const QString oneBehind = copyOf(home, "one-behind.vxl");
    commit(home, QStringLiteral("Второй"));
    const QString ahead = copyOf(home, "ahead.vxl");
    commit(ahead, QStringLiteral("Третий"));
    const QString other = fresh("other.vxl");
    const QString otherTwin = fresh("other-twin.vxl");
    ASSERT_EQ(counter(other), counter(otherTwin));
    m_db = Database::open(home);
    saveCopy(*m_db, pathOf(QStringLiteral("saved.vxl")));
    m_db.reset();
    const QString saved = pathOf(QStringLiteral("saved.vxl"));

    const struct {
        const char* name;
        QString beside;      // the file the journal is laid beside
        QString journalOf;   // the file whose cut-short commit left it
    } cases[] = {
        {"another new household", otherTwin, other},
        {"a copy one commit behind", home, oneBehind},
        {"a copy two commits behind", home, twoBehind},
        {"a copy one commit ahead", home, ahead},
        {"the file a Save As copy came from", saved, home},
        {"its Save As copy", home, saved},
    };
    for (const auto& c : cases) {
        const QString crash = pathOf(QStringLiteral("crash.vxl"));
        writeCrashImage(c.journalOf, crash);
        writeBytes(journalPathOf(c.beside), readBytes(journalPathOf(crash)));
        EXPECT_EQ(judgeJournal(c.beside), JournalVerdict::Foreign) << c.name;
        expectRefusedUnchanged(c.beside, foreignJournalMessage(c.beside), c.name);
        ASSERT_TRUE(QFile::remove(journalPathOf(c.beside)));
    }

    // The file's own journal is played back, and what it restores is the file before the commit.
    const QByteArray before = readBytes(home);
    writeCrashImage(home, pathOf(QStringLiteral("crash.vxl")));
    EXPECT_EQ(judgeJournal(pathOf(QStringLiteral("crash.vxl"))), JournalVerdict::Belongs);
    auto db = Database::open(pathOf(QStringLiteral("crash.vxl")));
    EXPECT_EQ(readBytes(pathOf(QStringLiteral("crash.vxl"))), before);
    EXPECT_FALSE(QFile::exists(journalPathOf(pathOf(QStringLiteral("crash.vxl")))));
}

TEST_F(HostileFiles, AJournalThatRestoresNothingIsHarmlessAndAnUnreadableOneIsRefused)
{
    makeHousehold(QStringLiteral("h.vxl"));
    m_db.reset();
    const QString home = pathOf(QStringLiteral("h.vxl"));
    const QByteArray file = readBytes(home);
    const int pageSize = (quint8(file[16]) << 8) | quint8(file[17]);
    // A header counting no records, written before a commit cut short touched the file.
    QByteArray header = QByteArray::fromHex("d9d505f920a163d7") + QByteArray(20, '\0');
    const quint32 pages = quint32(file.size() / pageSize);
    const quint32 fields[] = {0, 0x1234, pages, 512, quint32(pageSize)};
    for (int f = 0; f < 5; ++f)
        for (int i = 0; i < 4; ++i)
            header[8 + 4 * f + i] = char(fields[f] >> (24 - 8 * i));
    header.append(QByteArray(512 - header.size(), '\0'));
    writeBytes(journalPathOf(home), header);
    EXPECT_EQ(judgeJournal(home), JournalVerdict::Harmless);
    m_db = Database::open(home);
    EXPECT_EQ(m_db->sql().execAndGet("PRAGMA integrity_check").getString(), "ok");
    m_db.reset();

    // Not a journal at all, yet SQLite would take it for a hot one.
    writeBytes(journalPathOf(home), QByteArray("garbage that is not a journal"));
    expectRefusedUnchanged(home, foreignJournalMessage(home), "garbage");
    // Zeroed: SQLite leaves it alone, so do we.
    writeBytes(journalPathOf(home), QByteArray(512, '\0'));
    EXPECT_EQ(judgeJournal(home), JournalVerdict::None);
    EXPECT_NO_THROW(Database::open(home));
}

TEST_F(HostileFiles, WalNewerAndForeignSchemaFilesAreRefusedUnchanged)
{
    struct Case {
        const char* name;
        const char* sql;
        QString message;
    };
    const std::string newer = "PRAGMA user_version = " + std::to_string(kSchemaVersion + 1);
    const Case cases[] = {
        {"wal", "PRAGMA journal_mode = WAL", walFileMessage()},
        {"newer", newer.c_str(), newerVersionMessage()},
        // Our totals' names with another body.
        {"ours-rewritten", "DROP TRIGGER money_totals_delete; CREATE TRIGGER money_totals_delete AFTER DELETE ON money "
                    "BEGIN DELETE FROM accounts; END",
         foreignSchemaMessage()},
        {"trigger", "CREATE TRIGGER wipe AFTER INSERT ON money BEGIN DELETE FROM accounts; END",
         foreignSchemaMessage()},
        {"view", "CREATE VIEW v AS SELECT * FROM money", foreignSchemaMessage()},
        {"table", "CREATE TABLE extra (x)", foreignSchemaMessage()},
        {"column", "ALTER TABLE accounts ADD COLUMN extra TEXT", foreignSchemaMessage()},
        {"generated", "ALTER TABLE money ADD COLUMN g INTEGER AS (1)", foreignSchemaMessage()},
        {"index", "CREATE INDEX foreign_index ON money(\"Описание\")", foreignSchemaMessage()},
        // Full-text tables: another's, ours with other options (positions kept, another
        // tokenizer's code run on reading), ours kept by a trigger of another body, a table
        // dressed as one of the index's own.
        {"fts-table", "CREATE VIRTUAL TABLE notes USING fts5(x)", foreignSchemaMessage()},
        {"fts-options", "DROP TABLE money_search; CREATE VIRTUAL TABLE money_search USING fts5(\"Описание\", "
                        "\"Комментарий\", tokenize='trigram', content='', columnsize=0)",
         foreignSchemaMessage()},
        {"fts-content", "DROP TABLE money_search; CREATE VIRTUAL TABLE money_search USING fts5(\"Описание\", "
                        "\"Комментарий\", tokenize='trigram', content='money', content_rowid='ID', detail='none', columnsize=0)",
         foreignSchemaMessage()},
        {"fts-trigger", "DROP TRIGGER money_search_insert; CREATE TRIGGER money_search_insert AFTER INSERT ON money "
                        "BEGIN DELETE FROM accounts; END",
         foreignSchemaMessage()},
        {"fts-shadow", "CREATE TABLE money_search_content (id INTEGER PRIMARY KEY, c0, c1)", foreignSchemaMessage()},
        // Our names with definitions of another's: a unique index refuses rows we write, a partial
        // or differently collated one answers the register's queries with rows missing.
        {"unique-index", "DROP INDEX accounts_name; CREATE UNIQUE INDEX accounts_name ON accounts(\"Название\")",
         foreignSchemaMessage()},
        {"partial-index", "DROP INDEX money_date; CREATE INDEX money_date ON money(\"Дата\", ID) WHERE \"Приход\" > 0",
         foreignSchemaMessage()},
        {"collated-index", "DROP INDEX loans_kind; CREATE INDEX loans_kind ON loans(\"Тип\" COLLATE NOCASE)",
         foreignSchemaMessage()},
        {"check", "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, "
                  "'\"Расход\" INTEGER NOT NULL DEFAULT 0,', '\"Расход\" INTEGER NOT NULL DEFAULT 0 CHECK (\"Расход\" < 100),') "
                  "WHERE name = 'money'; PRAGMA writable_schema = OFF",
         foreignSchemaMessage()},
    };
    for (const Case& c : cases) {
        const QString path = pathOf(QString::fromLatin1(c.name) + QStringLiteral(".vxl"));
        createHousehold(path);
        rawExec(path, c.sql);
        expectRefusedUnchanged(path, c.message, c.name);
    }
    // Our own indexes, sqlite_sequence and a version-1 file without money.Комментарий, its
    // register index not yet covering the amounts, are ours; the upgrade brings the index up to date.
    const QString v1 = pathOf(QStringLiteral("v1.vxl"));
    createHousehold(v1);
    rawExec(v1, R"(DROP TABLE money_search; DROP TRIGGER money_search_insert; DROP TRIGGER money_search_delete;
                   DROP TRIGGER money_search_update;
                   ALTER TABLE money DROP COLUMN "Комментарий"; PRAGMA user_version = 1;
                   DROP INDEX money_account; CREATE INDEX money_account ON money("Счет", "Дата", ID);
                   INSERT INTO accounts ("Название") VALUES ('Кошелек'))");
    auto db = Database::open(v1);
    EXPECT_TRUE(db->needsUpgrade());
    EXPECT_FALSE(indexesAreCurrent(db->sql()));
    db->upgrade();
    EXPECT_FALSE(db->needsUpgrade());
    EXPECT_TRUE(indexesAreCurrent(db->sql()));
    EXPECT_TRUE(schemaIsOurs(db->sql()));
}

TEST_F(HostileFiles, AFailedUpgradeLeavesTheFileUnchanged)
{
    const QString path = pathOf(QStringLiteral("v1.vxl"));
    createHousehold(path);
    // An older file that lacks the plan table: the upgrade cannot make its indexes.
    rawExec(path, R"(DROP TABLE money_search; DROP TRIGGER money_search_insert; DROP TRIGGER money_search_delete;
                     DROP TRIGGER money_search_update;
                     ALTER TABLE money DROP COLUMN "Комментарий"; DROP TABLE plan; PRAGMA user_version = 1)");
    const QByteArray before = readBytes(path);
    auto db = Database::open(path);
    EXPECT_THROW(db->upgrade(), StoreError);
    db.reset();
    EXPECT_EQ(readBytes(path), before);
}

// Each writer reads before it writes, as the store's routines do: a deferred transaction would
// fail at once with "database is locked" when the other holds the write lock.
TEST_F(HostileFiles, TwoCopiesOfTheProgramWriteTogetherWithoutFailing)
{
    makeHousehold();
    m_db.reset();
    std::atomic<int> failures{0};
    std::atomic<int> written{0};
    const auto writer = [&](const char* kind) {
        auto db = Database::open(pathOf(QStringLiteral("h.vxl")));
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        while (std::chrono::steady_clock::now() < until) {
            try {
                WriteTransaction tx(db->sql());
                db->sql().execAndGet("SELECT count(*) FROM spr_prih");
                std::this_thread::sleep_for(std::chrono::milliseconds(2)); // the other copy gets in between
                createKind(*db, KindBook::Income, QString::fromUtf8(kind));
                tx.commit();
                ++written;
            } catch (const std::exception& e) {
                ++failures;
                if (failures == 1)
                    ADD_FAILURE() << e.what();
            }
        }
    };
    std::thread a(writer, "первый"), b(writer, "второй");
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    EXPECT_GT(written, 10);
    auto db = Database::open(pathOf(QStringLiteral("h.vxl")));
    EXPECT_EQ(db->sql().execAndGet("SELECT count(*) FROM spr_prih WHERE \"Вид\" IN ('первый', 'второй')").getInt(),
              written.load());
}

// The journal of a commit another copy is making is live, not left behind: opening meanwhile
// neither judges nor refuses it.
TEST_F(HostileFiles, OpeningWhileAnotherCopyWritesIsNotTakenForAForeignJournal)
{
    makeHousehold();
    m_db.reset();
    const QString path = pathOf(QStringLiteral("h.vxl"));
    SQLite::Database writer(path.toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Statement add(writer, R"(INSERT INTO money ("Счет", "Описание") VALUES ('Кошелек', ?))");
    for (int i = 0; i < 50; ++i) {
        add.bind(1, std::string(3000, 'x'));
        add.exec();
        add.reset();
    }
    // Rows changed in place: the journal holds their pages, not yet page 1, which only the
    // commit changes.
    writer.exec("PRAGMA cache_size = 10; BEGIN IMMEDIATE");
    writer.exec(R"(UPDATE money SET "Описание" = replace("Описание", 'x', 'y'))");
    // Pages spilled to the file: the journal is synced with its header, as a left-behind one is.
    ASSERT_TRUE(readBytes(journalPathOf(path)).startsWith(QByteArray::fromHex("d9d505f920a163d7")));
    std::thread commit([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        writer.exec("COMMIT");
    });
    std::unique_ptr<Database> db;
    EXPECT_NO_THROW(db = Database::open(path)); // waits for the commit
    commit.join();
    ASSERT_TRUE(db);
    EXPECT_EQ(db->sql().execAndGet(R"(SELECT count(*) FROM money WHERE "Описание" LIKE 'y%')").getInt(), 50);
}

TEST_F(HostileFiles, ALockThatOutlastsTheTimeoutIsReportedAsABusyFile)
{
    makeHousehold();
    m_db.reset();
    auto first = Database::open(pathOf(QStringLiteral("h.vxl")));
    auto second = Database::open(pathOf(QStringLiteral("h.vxl")));
    second->sql().setBusyTimeout(200);
    first->sql().exec("BEGIN IMMEDIATE");
    try {
        WriteTransaction tx(second->sql());
        ADD_FAILURE() << "the write lock was taken twice";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.message(), busyMessage());
    }
    // Opening while the other copy commits (an exclusive lock) waits, then says the same.
    first->sql().exec("INSERT INTO spr_prih (\"Вид\") VALUES ('x')");
    first->sql().exec("PRAGMA locking_mode = EXCLUSIVE");
    first->sql().exec("COMMIT");
    first->sql().execAndGet("SELECT count(*) FROM spr_prih"); // keeps the lock
    try {
        Database::open(pathOf(QStringLiteral("h.vxl")));
        ADD_FAILURE() << "opened a file locked by another copy";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.message(), busyMessage());
    }
}

TEST_F(HostileFiles, AReplacedClearTextPasswordLeavesNoTraceInTheFile)
{
    const QString path = pathOf(QStringLiteral("h.vxl"));
    createHousehold(path);
    // Longer than the hash that replaces it, so the new row cannot simply cover the old one.
    QByteArray secret;
    for (int i = 0; secret.size() < 240; ++i)
        secret += "Старый-Пароль-" + QByteArray::number(i * 7919) + "-";
    {
        SQLite::Database raw(path.toStdString(), SQLite::OPEN_READWRITE);
        SQLite::Statement q(raw, "UPDATE pass SET \"Пароль\" = ?");
        q.bind(1, secret.toStdString());
        q.exec();
    }
    ASSERT_TRUE(readBytes(path).contains(secret));
    {
        auto db = Database::open(path);
        ASSERT_TRUE(passwordMatches(db->storedPassword(), QString::fromUtf8(secret)));
        db->setPassword(QString::fromUtf8(secret)); // as opening an older file does
    }
    const QByteArray bytes = readBytes(path);
    // Whatever SQLite's build default, the connection overwrites what it frees.
    {
        auto db = Database::open(path, FileKey::forFile(path, QString::fromUtf8(secret)));
        EXPECT_EQ(db->sql().execAndGet("PRAGMA secure_delete").getInt(), 1);
    }
    for (int at = 0; at + 16 <= secret.size(); ++at)
        ASSERT_FALSE(bytes.contains(secret.mid(at, 16))) << "a piece of the old password at " << at;
}

TEST_F(HostileFiles, LeftoversOfACutShortSaveAsGoAndProtectedFilesAreNotReplaced)
{
    Database& db = makeHousehold();
    const QString leftover = db.path() + QStringLiteral(".vxtmp");
    writeBytes(leftover, QByteArray(64 * 1024, 'x'));
    m_db.reset();
    m_db = Database::open(pathOf(QStringLiteral("h.vxl")));
    EXPECT_FALSE(QFile::exists(leftover));

    const QString target = pathOf(QStringLiteral("protected.vxl"));
    writeBytes(target, QByteArray("keep me"));
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner));
    EXPECT_THROW(saveCopy(*m_db, target), StoreError);
    EXPECT_THROW(createHousehold(target), StoreError);
    EXPECT_EQ(readBytes(target), QByteArray("keep me"));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".vxtmp")));
}
