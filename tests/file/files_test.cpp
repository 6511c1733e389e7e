/*
 * Tests how the store tells its households apart from other files, and how it opens, creates,
 * copies and recovers them. Random bytes, an empty file, truncated files, another SQLite file, a
 * folder, a FIFO, devices and households of an older version go through inspectFile and
 * Database::open. Each is checked for its FileKind, its exact refusal message, and for being left
 * byte for byte as it was. Other tests cover a password becoming the file's key, and New and Save
 * As replacing a target only with a complete file while dropping the old file's journal. The rest
 * cover recovery from a crash image made by writeCrashImage and a write waiting on another
 * connection's transaction. The tests usually build on makeHousehold and reset m_db before
 * touching the file's bytes directly.
 */
#include "file/database.h"
#include "file/error.h"
#include "file/household.h"
#include "file/journal.h"
#include "file/password.h"
#include "file/schema.h"
#include "support/store_fixture.h"

#include <QDir>
#include <QFile>
#include <SQLiteCpp/Database.h>
#include <chrono>
#include <random>
#include <sys/stat.h>
#include <thread>

using namespace vx::store;
using vx::test::readBytes;
using vx::test::writeBytes;
using vx::test::writeCrashImage;
using vx::test::StoreFixture;

using Files = StoreFixture;


TEST_F(Files, ForeignFilesAreRefusedAndLeftByteForByteUnchanged)
{
    makeHousehold(QStringLiteral("ours.vxl"));
    // The connection is dropped first, so the bytes read are those of the closed file.
    m_db.reset();
    const QByteArray ours = readBytes(pathOf(QStringLiteral("ours.vxl")));

    // A fixed seed makes the random file the same on every run.
    std::mt19937 rng(7);
    QByteArray random(8192, '\0');
    for (char& c : random)
        c = char(rng());
    writeBytes(pathOf(QStringLiteral("random.vxl")), random);
    writeBytes(pathOf(QStringLiteral("empty.vxl")), QByteArray());
    // Cut inside a page rather than at a boundary: for example, 32768 bytes become 16484.
    writeBytes(pathOf(QStringLiteral("truncated.vxl")), ours.left(ours.size() / 2 + 100));
    // Only the first 100 bytes, SQLite's header length, with no page behind them.
    writeBytes(pathOf(QStringLiteral("header-only.vxl")), ours.left(100));
    {
        SQLite::Database other(pathOf(QStringLiteral("other.vxl")).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Shares the pass and money table names and a '-' password, but lacks the household's
        // other tables, so it must still be refused.
        other.exec("CREATE TABLE pass (p TEXT); INSERT INTO pass VALUES ('-'); CREATE TABLE money (x)");
    }
    // Cut at a page boundary, beside a journal that is not one SQLite would play back.
    writeBytes(pathOf(QStringLiteral("cut.vxl")), ours.left(3 * 4096));
    // 512 zero bytes; the check at 707 skips this journal, since it was laid here on purpose and
    // is expected to stay.
    writeBytes(pathOf(QStringLiteral("cut.vxl-journal")), QByteArray(512, '\0'));
    for (const char* name : {"random.vxl", "empty.vxl", "truncated.vxl", "cut.vxl", "header-only.vxl", "other.vxl"}) {
        const QString path = pathOf(QString::fromLatin1(name));
        const QByteArray before = readBytes(path);
        EXPECT_EQ(inspectFile(path), FileKind::Foreign) << name;
        try {
            Database::open(path);
            ADD_FAILURE() << name << " was opened";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.message(), notOursMessage());
        }
        EXPECT_EQ(readBytes(path), before) << name;
        // For every other file, a -journal appearing would mean the refused open began writing.
        if (qstrcmp(name, "cut.vxl") != 0) {
            EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal"))) << name;
        }
    }
    EXPECT_EQ(inspectFile(pathOf(QStringLiteral("missing.vxl"))), FileKind::Missing);
    EXPECT_EQ(inspectFile(pathOf(QStringLiteral("ours.vxl"))), FileKind::Ours);
}

// Neither opening nor judging a journal reads from a FIFO or a device (a read that would block or
// never end); a household of an earlier version is told apart from what is no household at all.
TEST_F(Files, WhatIsNotAHouseholdIsSaidSoWithoutBeingReadAndAnOlderHouseholdAsOlder)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.vxl")));
    ASSERT_EQ(mkfifo(QFile::encodeName(pathOf(QStringLiteral("fifo.vxl"))).constData(), 0600), 0);
    // A link to the FIFO must be judged by what it points at, without being read.
    ASSERT_TRUE(QFile::link(pathOf(QStringLiteral("fifo.vxl")), pathOf(QStringLiteral("link-to-fifo.vxl"))));
    // The household's tables without our mark, and with it but without the password table.
    const QString unmarked = pathOf(QStringLiteral("unmarked.vxl"));
    {
        SQLite::Database raw(unmarked.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Creates every table marked inNewFiles without our mark: inspectFile calls the result
        // Foreign, yet the message must still say it is an older household.
        for (const TableDef& t : tableDefs())
            if (t.inNewFiles)
                raw.exec(createTableSql(t).toStdString());
        raw.exec("INSERT INTO pass VALUES ('-')");
    }
    const QString noPass = pathOf(QStringLiteral("no-pass.vxl"));
    createHousehold(noPass);
    {
        SQLite::Database raw(noPass.toStdString(), SQLite::OPEN_READWRITE);
        // With pass dropped, inspectFile still says Ours, but opening is refused as an older
        // version.
        raw.exec("DROP TABLE pass");
    }

    const struct {
        QString path;
        FileKind kind;
        QString message;
    } cases[] = {
        {pathOf(QStringLiteral("folder.vxl")), FileKind::Foreign, notOursMessage()},
        {pathOf(QStringLiteral("fifo.vxl")), FileKind::Foreign, notOursMessage()},
        {pathOf(QStringLiteral("link-to-fifo.vxl")), FileKind::Foreign, notOursMessage()},
        {QStringLiteral("/dev/null"), FileKind::Foreign, notOursMessage()},
        {QStringLiteral("/dev/zero"), FileKind::Foreign, notOursMessage()},
        {unmarked, FileKind::Foreign, olderVersionMessage()},
        {noPass, FileKind::Ours, olderVersionMessage()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(inspectFile(c.path), c.kind) << c.path.toStdString();
        try {
            Database::open(c.path);
            ADD_FAILURE() << c.path.toStdString() << " was opened";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.message(), c.message) << c.path.toStdString();
        }
    }
    // If the two messages were equal, the older-version cases above would pass no matter which
    // refusal was given.
    EXPECT_NE(notOursMessage(), olderVersionMessage());

    // A FIFO where the journal would be is refused, not read.
    makeHousehold(QStringLiteral("h.vxl"));
    m_db.reset();
    const QString home = pathOf(QStringLiteral("h.vxl"));
    // A FIFO at the journal's path must give the Foreign verdict and the foreign-journal refusal,
    // without being read.
    ASSERT_EQ(mkfifo(QFile::encodeName(home + QStringLiteral("-journal")).constData(), 0600), 0);
    EXPECT_EQ(inspectFile(home), FileKind::Ours);
    EXPECT_EQ(judgeJournal(home), JournalVerdict::Foreign);
    try {
        Database::open(home);
        ADD_FAILURE() << "opened beside a FIFO journal";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.message(), foreignJournalMessage(home));
    }
}

TEST_F(Files, PasswordBecomesTheFilesKeyAndEmptyMeansNone)
{
    Database& db = makeHousehold();
    const QString secret = QStringLiteral("Тайна-42");
    db.setPassword(secret);
    EXPECT_EQ(db.storedPassword(), kPasswordIsKey); // nothing of the password is stored
    m_db.reset();
    const QString path = pathOf(QStringLiteral("h.vxl"));
    // The file's bytes must not hold the password's UTF-8 text.
    EXPECT_FALSE(readBytes(path).contains(secret.toUtf8()));
    EXPECT_FALSE(FileKey::forFile(path, QStringLiteral("тайна-42")).opens(path)); // case matters

    auto reopened = Database::open(path, FileKey::forFile(path, secret));
    reopened->setPassword(QString());
    EXPECT_EQ(reopened->storedPassword(), QStringLiteral("-"));
    EXPECT_TRUE(passwordMatches(QStringLiteral("-"), QStringLiteral("anything")));
    reopened.reset();
    EXPECT_EQ(inspectFile(path), FileKind::Ours);
}

TEST_F(Files, PasswordKeptInTheClearByAnOlderFileIsComparedExactly)
{
    // Any stored value other than "-" is compared exactly, so a change of case or a trailing space
    // fails.
    EXPECT_TRUE(passwordMatches(QStringLiteral("Secret"), QStringLiteral("Secret")));
    EXPECT_FALSE(passwordMatches(QStringLiteral("Secret"), QStringLiteral("secret")));
    EXPECT_FALSE(passwordMatches(QStringLiteral("Secret"), QStringLiteral("Secret ")));
}

TEST_F(Files, SaveAsWritesAnIndependentCopy)
{
    Database& db = makeHousehold();
    addAccount(QStringLiteral("Кошелек"), Money::fromKopecks(1000));
    // The copy is written while db stays open; the account added at 810 must not reach it, so the
    // count stays 1.
    saveCopy(db, pathOf(QStringLiteral("copy.vxl")));
    auto copy = Database::open(pathOf(QStringLiteral("copy.vxl")));
    EXPECT_EQ(copy->sql().execAndGet("SELECT \"Название\" FROM accounts").getString(), "Кошелек");
    addAccount(QStringLiteral("Сейф"), Money());
    EXPECT_EQ(copy->sql().execAndGet("SELECT count(*) FROM accounts").getInt(), 1);

    // Over an existing file: replaced only by a complete copy.
    writeBytes(pathOf(QStringLiteral("old.vxl")), QByteArray("old contents"));
    // Replaces a plain-text file with a full household copy and leaves no .vxtmp beside it.
    saveCopy(db, pathOf(QStringLiteral("old.vxl")));
    EXPECT_EQ(inspectFile(pathOf(QStringLiteral("old.vxl"))), FileKind::Ours);
    EXPECT_FALSE(QFile::exists(pathOf(QStringLiteral("old.vxl.vxtmp"))));
}

TEST_F(Files, SaveAsOntoItselfLeavesTheFileIntact)
{
    Database& db = makeHousehold();
    addAccount(QStringLiteral("Кошелек"), Money::fromKopecks(1000));
    const QByteArray before = readBytes(db.path());
    saveCopy(db, db.path());
    // The same file under a path with "/./" in it, so that a plain string comparison would miss
    // the match.
    saveCopy(db, m_dir.path() + QStringLiteral("/./h.vxl"));
    EXPECT_EQ(readBytes(db.path()), before);
    EXPECT_EQ(db.sql().execAndGet("SELECT count(*) FROM accounts").getInt(), 1);
}

TEST_F(Files, NewFileReplacesAnExistingOneOnlyWhenComplete)
{
    writeBytes(pathOf(QStringLiteral("n.vxl")), QByteArray("not a database"));
    createHousehold(pathOf(QStringLiteral("n.vxl")));
    EXPECT_EQ(inspectFile(pathOf(QStringLiteral("n.vxl"))), FileKind::Ours);
    // A target in a missing folder throws StoreError rather than creating anything.
    EXPECT_THROW(createHousehold(pathOf(QStringLiteral("no-such-folder/n.vxl"))), StoreError);
}

// The file is still ours after such a crash: SQLite rolls the journal back on opening, and the
// household comes back as it was before that write.
TEST_F(Files, AFileLeftByACrashMidWriteIsRecoveredFromItsJournal)
{
    makeHousehold(QStringLiteral("h.vxl"));
    addAccount(QStringLiteral("Кошелек"), Money::fromKopecks(1000));
    const auto before = snapshot();
    m_db.reset();
    const QString image = pathOf(QStringLiteral("image.vxl"));
    writeCrashImage(pathOf(QStringLiteral("h.vxl")), image);

    // The crash image is already judged Ours before its journal is played back.
    EXPECT_EQ(inspectFile(image), FileKind::Ours);
    m_db = Database::open(image);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(QFile::exists(image + QStringLiteral("-journal"))); // played back and removed
    EXPECT_EQ(m_db->sql().execAndGet("PRAGMA integrity_check").getString(), "ok");
}

// The journal of a file that New or Save As replaces belongs to the old file: played back into
// the new one it would write the old file's pages over it.
TEST_F(Files, ReplacingAFileDropsTheOldFilesJournal)
{
    Database& source = makeHousehold(QStringLiteral("source.vxl"));
    addAccount(QStringLiteral("Сейф"), Money::fromKopecks(500));
    const auto copied = snapshot();
    {
        const QString old = pathOf(QStringLiteral("old.vxl"));
        createHousehold(old);
        // Many entries, so that the old file's pages lie where the new file has others.
        SQLite::Database(old.toStdString(), SQLite::OPEN_READWRITE)
            .exec(R"(INSERT INTO accounts ("Название") VALUES ('Старый');
                     WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)
                     INSERT INTO money ("Счет", "Описание") SELECT 'Старый', printf('%.500c', 'x') FROM n)");
        for (const QString& target : {pathOf(QStringLiteral("new.vxl")), pathOf(QStringLiteral("copy.vxl"))}) {
            // Lays, at both targets, a crash image of old.vxl with its journal beside it, ready to
            // be replaced.
            writeCrashImage(old, target);
            ASSERT_TRUE(QFile::exists(target + QStringLiteral("-journal")));
        }
    }
    createHousehold(pathOf(QStringLiteral("new.vxl")));
    saveCopy(source, pathOf(QStringLiteral("copy.vxl")));

    for (const char* name : {"new.vxl", "copy.vxl"}) {
        const QString path = pathOf(QString::fromLatin1(name));
        // Had the old journal survived and been played back, its pages would have brought back the
        // 300 money rows or the 'Старый' account checked below.
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal"))) << name;
        m_db = Database::open(path);
        EXPECT_EQ(m_db->sql().execAndGet("PRAGMA integrity_check").getString(), "ok") << name;
        EXPECT_EQ(m_db->sql().execAndGet("SELECT count(*) FROM money").getInt(), 0) << name;
        EXPECT_EQ(m_db->sql().execAndGet(R"(SELECT count(*) FROM accounts WHERE "Название" = 'Старый')").getInt(), 0)
            << name;
    }
    // After the loop m_db is copy.vxl, which must match the source household's snapshot.
    EXPECT_EQ(snapshot(), copied); // m_db is copy.vxl now
}

TEST_F(Files, AWriteWaitsForAnotherCopyOfTheProgramToCommit)
{
    makeHousehold();
    m_db.reset();
    auto first = Database::open(pathOf(QStringLiteral("h.vxl")));
    auto second = Database::open(pathOf(QStringLiteral("h.vxl")));
    // BEGIN IMMEDIATE takes the write lock at once and holds it until the thread commits 300 ms
    // later.
    first->sql().exec("BEGIN IMMEDIATE");
    first->sql().exec("INSERT INTO spr_prih (\"Вид\") VALUES ('первый')");
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        first->sql().exec("COMMIT");
    });
    // The test expects the second connection to wait for that commit rather than fail as busy, and
    // then to see the first row (count 1).
    EXPECT_NO_THROW(second->sql().exec("INSERT INTO spr_rash (\"Вид\") VALUES ('второй')"));
    other.join();
    EXPECT_EQ(second->sql().execAndGet("SELECT count(*) FROM spr_prih WHERE \"Вид\" = 'первый'").getInt(), 1);
}
