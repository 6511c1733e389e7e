// A journal is judged wherever SQLite would play it back, not only when the file is opened: one
// that arrives beside an open household (a synced folder, a copy) is refused at the next lock of
// any connection, and the household's own is still played back.
#include "file/database.h"
#include "file/error.h"
#include "file/journal.h"
#include "file/journal_guard.h"
#include "file/transaction.h"
#include "store/accounts.h"
#include "store/entries.h"
#include "support/store_fixture.h"
#include "support/undeletable_journals.h"

#include <QFile>
#include <QFileInfo>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <functional>

using namespace vx::store;
using namespace vx::test;

namespace {
const QString kAccount = QStringLiteral("Кошелек");

struct Kind {
    const char* name;
    QString password; // empty: plain
};
const Kind kKinds[] = {{"plain", QString()}, {"encrypted", QStringLiteral("пароль")}};

// What an SQLite error said to the user, as the window and the command line say it.
QString refusalOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const SQLite::Exception& e) {
        return refusedJournalMessage(e.getExtendedErrorCode()).value_or(QStringLiteral("engine: ") + e.what());
    } catch (const StoreError& e) {
        return e.message();
    }
    return QStringLiteral("done");
}

} // namespace

class JournalGuard : public StoreFixture {
protected:
    // A household of a few hundred entries at name, opened, encrypted with password when given.
    QString makeFilled(const QString& name, const QString& password)
    {
        makeHousehold(name);
        addAccount(kAccount, rub(1000));
        {
            WriteTransaction tx(m_db->sql());
            for (int i = 0; i < 300; ++i)
                addMoney(kAccount, QDate(2026, 1, 1).addDays(i % 200), QStringLiteral("Покупка %1").arg(i), rub(0),
                         rub(i + 1));
            tx.commit();
        }
        if (!password.isEmpty())
            m_db->setPassword(password);
        return pathOf(name);
    }

    int startBalanceOf(Database& db)
    {
        SQLite::Statement q(db.sql(), R"(SELECT "Начальный баланс" FROM accounts WHERE "Название" = ?)");
        q.bind(1, kAccount.toStdString());
        return q.executeStep() ? q.getColumn(0).getInt() : -1;
    }
};

// The reproducer: another household's journal copied beside an open one as NAME.vxl-journal,
// then a register read. Today's SQLite would play it in and the file would take the other's size.
TEST_F(JournalGuard, AnotherHouseholdsJournalArrivingBesideAnOpenOneIsRefusedAtEveryConnection)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const QString other = makeFilled(QStringLiteral("other-%1.vxl").arg(kind.name), kind.password);
        const FileKey otherKey = m_db->key();
        m_db.reset();
        const QString crash = pathOf(QStringLiteral("crash-%1.vxl").arg(kind.name));
        writeCrashImage(other, crash, otherKey);

        const QString path = makeFilled(QStringLiteral("h-%1.vxl").arg(kind.name), kind.password);
        const FileKey key = m_db->key();
        const Register before = loadRegister(*m_db, kAccount);
        ASSERT_EQ(before.size(), 300u);
        const auto reader = Database::openReader(path, key);
        ASSERT_EQ(loadRegister(*reader, kAccount).size(), 300u);

        const QByteArray file = readBytes(path);
        const QByteArray journal = readBytes(journalPathOf(crash));
        writeBytes(journalPathOf(path), journal);
        EXPECT_EQ(judgeJournal(path, key), JournalVerdict::Foreign);
        const QString refused = foreignJournalMessage(QFileInfo(path).canonicalFilePath());
        // Reads of the open connection and of a reader, a write, a backup's source, an opening.
        EXPECT_EQ(refusalOf([&] { loadRegister(*m_db, kAccount); }), refused);
        EXPECT_EQ(refusalOf([&] { accountBalances(*reader); }), refused);
        EXPECT_EQ(refusalOf([&] {
                      WriteTransaction tx(m_db->sql());
                      m_db->sql().exec(R"(UPDATE accounts SET "Начальный баланс" = 1)");
                      tx.commit();
                  }),
                  refused);
        EXPECT_EQ(refusalOf([&] { Database::open(path, key); }), refused);
        EXPECT_EQ(readBytes(path), file);
        EXPECT_EQ(readBytes(journalPathOf(path)), journal);

        // Moved away, the file reads as it was.
        ASSERT_TRUE(QFile::remove(journalPathOf(path)));
        const Register after = loadRegister(*m_db, kAccount);
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after.end(), before.end());
        EXPECT_EQ(accountBalances(*reader).size(), 1u);
        m_db.reset();
    }
}

// A journal a writer of this process is still writing, or one of another connection, is live:
// SQLite leaves it alone, and readers go on reading the last commit.
TEST_F(JournalGuard, AWritersLiveJournalIsNotJudged)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const QString path = makeFilled(QStringLiteral("h-%1.vxl").arg(kind.name), kind.password);
        const auto reader = Database::openReader(path, m_db->key());
        WriteTransaction tx(m_db->sql());
        m_db->sql().exec(R"(UPDATE accounts SET "Начальный баланс" = 777)");
        m_db->sql().exec(R"(DELETE FROM money WHERE ID % 2 = 0)");
        ASSERT_TRUE(QFile::exists(journalPathOf(path)));
        EXPECT_EQ(startBalanceOf(*reader), 100000);
        EXPECT_EQ(loadRegister(*reader, kAccount).size(), 300u);
        tx.commit();
        EXPECT_EQ(startBalanceOf(*reader), 777);
        EXPECT_EQ(loadRegister(*reader, kAccount).size(), 150u);
        m_db.reset();
    }
}

// A commit whose journal cannot be deleted (EIO, EACCES, EROFS) fails and leaves a hot journal:
// its own, which the next read of this process plays back as SQLite means it to, so the file is
// as it was before, as the user was told.
TEST_F(JournalGuard, ACommitWhoseJournalCannotBeDeletedIsRolledBackByTheNextRead)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const QString path = makeFilled(QStringLiteral("h-%1.vxl").arg(kind.name), kind.password);
        {
            const UndeletableJournals failing;
            EXPECT_NE(refusalOf([&] {
                          WriteTransaction tx(m_db->sql());
                          m_db->sql().exec(R"(UPDATE accounts SET "Начальный баланс" = 5)");
                          tx.commit();
                      }),
                      QStringLiteral("done"));
        }
        ASSERT_TRUE(QFile::exists(journalPathOf(path)));
        EXPECT_EQ(judgeJournal(path, m_db->key()), JournalVerdict::Belongs);
        EXPECT_EQ(startBalanceOf(*m_db), 100000);
        EXPECT_FALSE(QFile::exists(journalPathOf(path)));
        m_db.reset();
    }
}
