// Kills a writer process at random moments (SIGKILL) and checks the file after each kill: it
// opens (its own journal played back), passes integrity_check, every transfer half has its
// partner and the kept account totals equal the entries' sums; the journal a kill left, laid beside
// the file as it was before the writer's commits, never changes it. VEXALOR_CRASH_KILLS sets the
// number of kills (default 30).
#include "file/database.h"
#include "file/error.h"
#include "file/household.h"
#include "file/journal.h"
#include "file/schema.h"
#include "store/accounts.h"
#include "store/file_check.h"
#include "store/search.h"
#include "support/store_fixture.h"
#include "generator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <random>

using namespace vx::store;
using vx::test::readBytes;
using vx::test::StoreFixture;
using vx::test::writeBytes;
using vx::test::writeCrashImage;

using Crashes = StoreFixture;

namespace {
int killCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VEXALOR_CRASH_KILLS", &ok);
    return ok && n > 0 ? n : 30;
}

// Transfer halves without a partner: per account, day and other account, the paying halves on
// one side must match the receiving halves on the other.
int unpairedHalves(SQLite::Database& db)
{
    return db
        .execAndGet(R"(
        WITH halves AS (
            SELECT "Счет" AS account, "Дата" AS day, substr("Описание", 18) AS other, 1 AS paying
            FROM money WHERE "Описание" LIKE 'Перевод на счет: %'
            UNION ALL
            SELECT substr("Описание", 19), "Дата", "Счет", 0
            FROM money WHERE "Описание" LIKE 'Перевод со счета: %'),
        counts AS (SELECT account, day, other, sum(paying) AS out, sum(1 - paying) AS got
                   FROM halves GROUP BY account, day, other)
        SELECT IFNULL(sum(abs(out - got)), 0) FROM counts)")
        .getInt();
}
} // namespace

// On a plain household and on one encrypted with a password, whose journal is judged decrypted.
TEST_F(Crashes, AWriterKilledAtRandomMomentsLeavesAWholeFile)
{
    for (const QString& password : {QString(), QStringLiteral("пароль")}) {
        SCOPED_TRACE(password.isEmpty() ? "plain" : "encrypted");
        const QString path = pathOf(password.isEmpty() ? QStringLiteral("plain.vxl") : QStringLiteral("encrypted.vxl"));
        makeHousehold(QFileInfo(path).fileName());
        addAccount(QStringLiteral("Кошелек"), Money::fromKopecks(100000));
        addAccount(QStringLiteral("Сейф"), Money());
        addAccount(QStringLiteral("Доллары"), Money(), addCurrency(QStringLiteral("Доллар"), QStringLiteral("$"), 28.65));
        if (!password.isEmpty())
            m_db->setPassword(password);
        const FileKey key = m_db->key(); // the salt stays: the writer only commits
        m_db.reset();
        // The entries of the household at file, to tell content apart from bytes, which an
        // encrypted page changes whenever it is written.
        const auto entries = [&](const QString& file) {
            m_db = Database::open(file, key);
            const QStringList all = tableRows("money");
            m_db.reset();
            return all;
        };

        const int kills = killCount();
        std::mt19937 rng(2024);
        QElapsedTimer clock;
        clock.start();
        int verdicts[4] = {};
        int staleRefused = 0;
        for (int k = 0; k < kills; ++k) {
            SCOPED_TRACE(k);
            const QByteArray before = readBytes(path);
            QProcess writer;
            QStringList arguments = {path, QString::number(rng())};
            if (!password.isEmpty())
                arguments << password;
            writer.start(QStringLiteral(VEXALOR_CRASH_WRITER), arguments);
            ASSERT_TRUE(writer.waitForReadyRead(30000)) << writer.readAllStandardError().toStdString();
            QThread::msleep(5 + rng() % 150);
            writer.kill(); // SIGKILL
            ASSERT_TRUE(writer.waitForFinished(10000));
            ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << writer.readAllStandardError().toStdString();
            // What the writer left is its own: played back, or harmless, never refused.
            const JournalVerdict verdict = judgeJournal(path, key);
            ASSERT_NE(verdict, JournalVerdict::Foreign);
            ++verdicts[int(verdict)];
            const QByteArray journal = readBytes(journalPathOf(path));

            auto db = Database::open(path, key);
            ASSERT_EQ(db->sql().execAndGet("PRAGMA integrity_check").getString(), "ok");
            ASSERT_EQ(unpairedHalves(db->sql()), 0);
            for (const TotalsDifference& d : checkFile(*db).totals)
                ADD_FAILURE() << differenceText(d).toStdString();
            EXPECT_NO_THROW(accountBalances(*db));
            db.reset();

            // The same journal beside the file as it stood before the writer's last completed
            // commits, the same household commits behind, is refused or writes back only its own
            // content.
            if (verdict != JournalVerdict::None && readBytes(path) != before) {
                const QString stale = pathOf(QStringLiteral("stale.vxl"));
                const QString unchanged = pathOf(QStringLiteral("before.vxl"));
                writeBytes(stale, before);
                writeBytes(unchanged, before);
                writeBytes(journalPathOf(stale), journal);
                const JournalVerdict staleVerdict = judgeJournal(stale, key);
                EXPECT_NE(staleVerdict, JournalVerdict::Belongs);
                staleRefused += staleVerdict == JournalVerdict::Foreign;
                try {
                    Database::open(stale, key);
                } catch (const StoreError&) {
                }
                if (staleVerdict == JournalVerdict::Foreign || password.isEmpty())
                    EXPECT_EQ(readBytes(stale), before);
                else
                    EXPECT_EQ(entries(stale), entries(unchanged));
                QFile::remove(journalPathOf(stale));
            }
        }
        auto db = Database::open(path, key);
        const int rows = db->sql().execAndGet("SELECT count(*) FROM money").getInt();
        std::printf("[ crashes  ] %s: %d kills in %lld ms: %d without a journal, %d played back, %d harmless; %d rows "
                    "at the end; %d journals refused beside an older copy\n",
                    password.isEmpty() ? "plain" : "encrypted", kills, static_cast<long long>(clock.elapsed()),
                    verdicts[int(JournalVerdict::None)], verdicts[int(JournalVerdict::Belongs)],
                    verdicts[int(JournalVerdict::Harmless)], rows, staleRefused);
        EXPECT_GT(rows, 0);
    }
}

TEST_F(Crashes, APasswordChangeKilledAtRandomMomentsLeavesTheOldFileOrTheNew)
{
    makeHousehold();
    addAccount(QStringLiteral("Кошелек"), Money::fromKopecks(100000));
    for (int i = 0; i < 3000; ++i)
        addMoney(QStringLiteral("Кошелек"), QDate(2024, 1, 1).addDays(i % 365), QStringLiteral("Продукты"),
                 Money(), Money::fromKopecks(100 + i));
    const QStringList rows = tableRows("money");
    m_db.reset();
    const QString path = pathOf(QStringLiteral("h.vxl"));

    std::mt19937 rng(2025);
    for (int k = 0; k < std::max(3, killCount() / 4); ++k) {
        SCOPED_TRACE(k);
        QProcess writer;
        writer.start(QStringLiteral(VEXALOR_CRASH_WRITER), {path, QString::number(k), QStringLiteral("passwords")});
        ASSERT_TRUE(writer.waitForReadyRead(30000)) << writer.readAllStandardError().toStdString();
        QThread::msleep(50 + rng() % 2500);
        writer.kill(); // SIGKILL
        ASSERT_TRUE(writer.waitForFinished(10000));
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << writer.readAllStandardError().toStdString();

        // The file is plain or opens with one of the two passwords, whole and with every row.
        FileKey key;
        if (inspectFile(path) != FileKind::Ours) {
            for (const char* password : {"a", "b"})
                if (const FileKey k2 = FileKey::forFile(path, QString::fromLatin1(password)); k2.opens(path))
                    key = k2;
            ASSERT_TRUE(key.encrypts()) << "neither plain nor opened by a password it was given";
        }
        m_db = Database::open(path, key);
        ASSERT_EQ(m_db->sql().execAndGet("PRAGMA integrity_check").getString(), "ok");
        ASSERT_EQ(tableRows("money"), rows);
        m_db.reset();
    }
}

// An import killed anywhere in its writes leaves every row and kind of a statement or none.
TEST_F(Crashes, AnImportKilledAtRandomMomentsWritesAWholeStatementOrNothing)
{
    const QString path = pathOf(QStringLiteral("import.vxl"));
    makeHousehold(QFileInfo(path).fileName());
    addAccount(QStringLiteral("Кошелек"), Money());
    const qint64 kindsBefore = m_db->sql().execAndGet("SELECT count(*) FROM spr_rash").getInt64();
    m_db.reset();
    std::mt19937 rng(34);
    qint64 written = 0;
    for (int k = 0; k < std::max(5, killCount() / 3); ++k) {
        SCOPED_TRACE(k);
        QProcess writer;
        writer.start(QStringLiteral(VEXALOR_CRASH_WRITER), {path, QString::number(rng()), QStringLiteral("import")});
        ASSERT_TRUE(writer.waitForReadyRead(30000)) << writer.readAllStandardError().toStdString();
        QThread::msleep(5 + rng() % 300);
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished(10000));
        ASSERT_NE(judgeJournal(path, {}), JournalVerdict::Foreign);
        auto db = Database::open(path);
        ASSERT_EQ(db->sql().execAndGet("PRAGMA integrity_check").getString(), "ok");
        for (const TotalsDifference& d : checkFile(*db).totals)
            ADD_FAILURE() << differenceText(d).toStdString();
        const qint64 rows = db->sql().execAndGet("SELECT count(*) FROM money").getInt64();
        const qint64 kinds = db->sql().execAndGet("SELECT count(*) FROM spr_rash").getInt64() - kindsBefore;
        EXPECT_EQ(rows % 150, 0);
        EXPECT_EQ(kinds, rows);
        written = rows;
    }
    EXPECT_GT(written, 0); // the kills fell while statements were being written
}

// The upgrade that builds the search index, killed at random moments: the file is the older
// version or the newer one whole, and a search through the index finds what the scan finds.
TEST_F(Crashes, AnUpgradeKilledAtRandomMomentsLeavesTheOlderFileOrTheNewer)
{
    const QString path = pathOf(QStringLiteral("upgrade.vxl"));
    vx::tools::GeneratorOptions o;
    o.entries = 20000;
    o.years = 3;
    o.lastDate = QDate(2026, 1, 1);
    vx::tools::generateHousehold(path, o);
    const QString text = QStringLiteral("родук");
    SearchQuery query;
    query.text = text;
    qint64 scanned = 0;
    {
        auto db = Database::open(path);
        SQLite::Statement q(db->sql(), R"(SELECT "Описание", "Комментарий" FROM money)");
        while (q.executeStep())
            scanned += QString::fromStdString(q.getColumn(0).getString()).contains(text, Qt::CaseInsensitive)
                || QString::fromStdString(q.getColumn(1).getString()).contains(text, Qt::CaseInsensitive);
    }
    ASSERT_GT(scanned, 0);

    std::mt19937 rng(36);
    int versions[2] = {};
    for (int k = 0; k < killCount(); ++k) {
        SCOPED_TRACE(k);
        QProcess writer;
        writer.start(QStringLiteral(VEXALOR_CRASH_WRITER), {path, QString::number(rng()), QStringLiteral("upgrade")});
        ASSERT_TRUE(writer.waitForReadyRead(30000)) << writer.readAllStandardError().toStdString();
        QThread::msleep(rng() % 600);
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished(10000));
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << writer.readAllStandardError().toStdString();

        auto db = Database::open(path);
        ASSERT_EQ(db->sql().execAndGet("PRAGMA integrity_check").getString(), "ok");
        const bool indexed = searchIndexKept(db->sql());
        EXPECT_EQ(schemaVersion(db->sql()), indexed ? kSchemaVersion : 4);
        ++versions[indexed];
        EXPECT_EQ(searchEntries(*db, query).found, scanned);
    }
    std::printf("[ crashes  ] upgrade: %d kills: %d at version 4, %d at version 5\n", killCount(), versions[0], versions[1]);
    EXPECT_GT(versions[0] + versions[1], 0);
}

// Opening after a crash plays the file's own journal back (here of a commit that wrote all its
// pages but did not delete its journal); that playback killed after each of its writes. It cuts
// the file back and writes page 1 back first, so the file then holds the journal's page-1 image
// beside pages still the commit's: the journal stays the file's own, and the next opening
// finishes the playback, every row as before the commit that was cut short.
TEST_F(Crashes, APlaybackKilledAtEachOfItsWritesIsFinishedByTheNextOpening)
{
    for (const QString& password : {QString(), QStringLiteral("пароль")}) {
        SCOPED_TRACE(password.isEmpty() ? "plain" : "encrypted");
        const QString source = pathOf(password.isEmpty() ? QStringLiteral("plain.vxl") : QStringLiteral("encrypted.vxl"));
        makeHousehold(QFileInfo(source).fileName());
        addAccount(QStringLiteral("Кошелек"), Money::fromKopecks(100000));
        for (int i = 0; i < 50; ++i)
            addMoney(QStringLiteral("Кошелек"), QDate(2024, 1, 1).addDays(i), QStringLiteral("Продукты"), Money(),
                     Money::fromKopecks(100 + i));
        if (!password.isEmpty())
            m_db->setPassword(password);
        const FileKey key = m_db->key();
        const QStringList rows = tableRows("money");
        m_db.reset();
        const QString image = pathOf(QStringLiteral("image.vxl"));
        writeCrashImage(source, image, key, 12, true);
        const QByteArray imageBytes = readBytes(image);
        const QByteArray journal = readBytes(journalPathOf(image));

        const QString path = pathOf(QStringLiteral("playback.vxl"));
        int kills = 0;
        for (int k = 1;; ++k) {
            SCOPED_TRACE(k);
            ASSERT_LT(k, 500) << "the playback never ended";
            writeBytes(path, imageBytes);
            writeBytes(journalPathOf(path), journal);
            QProcess opener;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("VEXALOR_TEST_KILL_AFTER_WRITES"), QString::number(k));
            opener.setProcessEnvironment(environment);
            QStringList arguments = {path, QStringLiteral("playback")};
            if (!password.isEmpty())
                arguments << password;
            opener.start(QStringLiteral(VEXALOR_CRASH_WRITER), arguments);
            ASSERT_TRUE(opener.waitForFinished(30000));
            if (opener.exitStatus() == QProcess::NormalExit) {
                ASSERT_EQ(opener.exitCode(), 0) << opener.readAllStandardError().toStdString();
                EXPECT_FALSE(QFile::exists(journalPathOf(path)));
                break;
            }
            ++kills;
            const JournalVerdict verdict = judgeJournal(path, key);
            EXPECT_TRUE(verdict == JournalVerdict::Belongs || verdict == JournalVerdict::Harmless) << int(verdict);
            ASSERT_NO_THROW(m_db = Database::open(path, key));
            EXPECT_EQ(m_db->sql().execAndGet("PRAGMA integrity_check").getString(), "ok");
            EXPECT_EQ(tableRows("money"), rows);
            m_db.reset();
            EXPECT_FALSE(QFile::exists(journalPathOf(path)));
        }
        m_db = Database::open(path, key);
        EXPECT_EQ(tableRows("money"), rows);
        m_db.reset();
        std::printf("[ crashes  ] %s: a playback killed after each of its %d writes\n",
                    password.isEmpty() ? "plain" : "encrypted", kills);
        EXPECT_GT(kills, 3);
    }
}
