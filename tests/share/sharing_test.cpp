/*
 * Checks two computers, a and b, that share one household through a single common folder. The
 * fixture gives a two accounts, shares it into the folder and joins b from the same folder. Each
 * test makes changes on one or both computers, syncs both and compares rows, file health and
 * conflict lists. The tests cover per-device id ranges, the later change winning with the earlier
 * one kept as a conflict, a deletion beating a change, entries following a rename, change files
 * cut short or seen twice, and undo shared as a change.
 */
#include "share/computers.h"

#include "file/error.h"
#include "file/household.h"
#include "file/row_ids.h"
#include "share/change.h"
#include "share/conflicts.h"
#include "share/folder.h"
#include "share/state.h"
#include "store/accounts.h"
#include "store/currencies.h"
#include "store/entries.h"
#include "store/file_check.h"
#include "store/kinds.h"
#include "support/entry_builders.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace vx;
using namespace vx::test;

namespace {

class SharingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("Общая папка"));
        QDir().mkpath(m_folder);
        a.path = m_dir.filePath(QStringLiteral("a.vxl"));
        b.path = m_dir.filePath(QStringLiteral("b.vxl"));
        store::createHousehold(a.path);
        a.open();
        a.act([&] {
            store::createAccount(*a.db, {QStringLiteral("Наличные"), QStringLiteral("1000"), store::baseCurrencyId(*a.db)});
            store::createAccount(*a.db, {QStringLiteral("Карта"), QStringLiteral("0"), store::baseCurrencyId(*a.db)});
        });
        // a is shared, then closed and reopened. b joins from the same folder, so both read and
        // write one folder.
        share::shareHousehold(*a.db, m_folder);
        a.close();
        a.open();
        share::joinHousehold(m_folder, b.path, [] { return std::nullopt; });
        b.open();
    }

    // Creates an expense dated 2026-12-01 and returns the new entry's id.
    qint64 expense(Computer& c, const QString& account, qint64 kopecks, const QString& kind = QStringLiteral("Продукты"))
    {
        qint64 id = 0;
        c.act([&] {
            id = store::createEntry(*c.db, account,
                                    moneyEntry(store::EntryType::Expense, QDate(2026, 12, 1), kind,
                                               store::Money::fromKopecks(kopecks)));
        });
        QThread::msleep(2); // the next change gets a later stamp
        return id;
    }

    // Two rounds, a then b each time. Round one carries a's changes to b; b's changes reach a on
    // a's second sync.
    void syncAll()
    {
        for (int round = 0; round < 2; ++round) {
            a.sync();
            b.sync();
        }
    }

    void expectSame()
    {
        EXPECT_EQ(dumpRows(*a.db).toStdString(), dumpRows(*b.db).toStdString());
        for (Computer* c : {&a, &b})
            EXPECT_TRUE(store::checkFile(*c->db).healthy());
    }

    QTemporaryDir m_dir;
    QString m_folder;
    Computer a, b;
};

TEST_F(SharingTest, EntriesOfBothComputersReachBothWithIdsThatNeverCollide)
{
    // Each computer must have its own device number but the same household.
    EXPECT_NE(a.sharing->state().device, b.sharing->state().device);
    EXPECT_EQ(a.sharing->state().household, b.sharing->state().household);
    const qint64 fromA = expense(a, QStringLiteral("Наличные"), 150'00);
    const qint64 fromB = expense(b, QStringLiteral("Наличные"), 275'50);
    EXPECT_NE(fromA, fromB);
    // Shifting an id right by kDeviceIdShift gives its device, so ids made on different devices
    // can never be equal.
    EXPECT_EQ(fromA >> store::kDeviceIdShift, a.sharing->state().device);
    EXPECT_EQ(fromB >> store::kDeviceIdShift, b.sharing->state().device);
    syncAll();
    expectSame();
    EXPECT_EQ(store::loadRegister(*b.db, QStringLiteral("Наличные")).size(), 2u);
    EXPECT_TRUE(share::listConflicts(a.db->sql()).empty());
}

TEST_F(SharingTest, TheLaterChangeOfOneEntryWinsEverywhereAndTheOtherIsKept)
{
    const qint64 id = expense(a, QStringLiteral("Наличные"), 100'00);
    syncAll();
    const auto change = [&](Computer& c, qint64 kopecks) {
        c.act([&] {
            store::changeEntry(*c.db, id, moneyEntry(store::EntryType::Expense, QDate(2026, 12, 1),
                                                     QStringLiteral("Продукты"), store::Money::fromKopecks(kopecks)));
        });
        QThread::msleep(2);
    };
    // a's 111.00 comes first and b's 222.00 follows 2 ms later. b's value must win on both
    // computers, and a's version, 11100 kopecks from a's device, must be the single conflict.
    change(a, 111'00);
    change(b, 222'00); // later
    syncAll();
    expectSame();
    SQLite::Statement q(a.db->sql(), R"(SELECT "Расход" FROM money WHERE ID = ?)");
    q.bind(1, static_cast<int64_t>(id));
    ASSERT_TRUE(q.executeStep());
    EXPECT_EQ(q.getColumn(0).getInt64(), 222'00);
    for (Computer* c : {&a, &b}) {
        const auto conflicts = share::listConflicts(c->db->sql());
        ASSERT_EQ(conflicts.size(), 1u);
        EXPECT_EQ(conflicts[0].device, a.sharing->state().device);
        EXPECT_TRUE(conflicts[0].what.contains(QStringLiteral("11100"))) << conflicts[0].what.toStdString();
    }
    // Taken back on one computer, the lost version is the entry again on both.
    a.act([&] { share::takeBack(*a.db, share::listConflicts(a.db->sql())[0].id); });
    syncAll();
    expectSame();
    // Reruns the same query with the id still bound.
    q.reset();
    ASSERT_TRUE(q.executeStep());
    EXPECT_EQ(q.getColumn(0).getInt64(), 111'00);
}

TEST_F(SharingTest, ADeletionWinsOverAChangeThatIsKeptAsAConflict)
{
    const qint64 id = expense(a, QStringLiteral("Наличные"), 100'00);
    syncAll();
    // The deletion on a and the change on b are made without a sync between them. The row stays
    // deleted everywhere, and b's change, recognisable by its kind "Кафе", is the conflict on
    // both.
    a.act([&] { store::deleteEntry(*a.db, id); });
    b.act([&] {
        store::changeEntry(*b.db, id, moneyEntry(store::EntryType::Expense, QDate(2026, 12, 2),
                                                 QStringLiteral("Кафе"), store::Money::fromKopecks(999'00)));
    });
    syncAll();
    expectSame();
    for (Computer* c : {&a, &b}) {
        const auto conflicts = share::listConflicts(c->db->sql());
        ASSERT_EQ(conflicts.size(), 1u) << (c == &a ? "a" : "b");
        EXPECT_TRUE(conflicts[0].what.contains(QStringLiteral("Кафе")));
    }
}

TEST_F(SharingTest, EntriesWrittenToAnAccountRenamedElsewhereFollowTheRename)
{
    expense(b, QStringLiteral("Наличные"), 10'00);
    syncAll();
    a.act([&] {
        const qint64 cash = a.db->sql().execAndGet("SELECT ID FROM accounts WHERE \"Название\" = 'Наличные'").getInt64();
        // a renames the account after b's first entry has synced, so b still knows only the old
        // name.
        store::changeAccount(*a.db, cash, {QStringLiteral("Кошелек"), QStringLiteral("1000"), store::baseCurrencyId(*a.db)});
    });
    expense(b, QStringLiteral("Наличные"), 20'00); // before b sees the rename
    syncAll();
    expectSame();
    // Both of b's entries end up under the new name and none under the old one, on a and on b
    // alike.
    EXPECT_EQ(store::loadRegister(*a.db, QStringLiteral("Кошелек")).size(), 2u);
    EXPECT_EQ(store::loadRegister(*a.db, QStringLiteral("Наличные")).size(), 0u);
}

TEST_F(SharingTest, AChangeFileCutShortOrSeenTwiceChangesNothingUntilWhole)
{
    expense(b, QStringLiteral("Карта"), 5'00);
    b.sharing->writeOwn();
    const qint64 device = b.sharing->state().device;
    // b's single writeOwn is expected to have produced this path for b's device and number 1.
    const QString path = share::changePath(m_folder, device, 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    const QString before = dumpRows(*a.db);
    // Cuts at 0 bytes, 10 bytes, half the file and one byte short. Each cut must count as waiting,
    // apply nothing and leave a's rows unchanged.
    for (const qsizetype cut : {qsizetype(0), qsizetype(10), whole.size() / 2, whole.size() - 1}) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(whole.left(cut));
        file.close();
        const auto r = a.sharing->applyOthers();
        EXPECT_EQ(r.applied, 0) << cut;
        EXPECT_EQ(r.waiting, 1) << cut;
        EXPECT_EQ(dumpRows(*a.db), before);
    }
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(whole);
    file.close();
    // The whole file applies once; a second pass finds it already seen and applies nothing.
    EXPECT_EQ(a.sharing->applyOthers().applied, 1);
    EXPECT_EQ(a.sharing->applyOthers().applied, 0); // seen already
    expectSame();
}

TEST_F(SharingTest, UndoIsSharedAsANewChangeAndRefusedOnceTheOthersTouchedTheRows)
{
    const qint64 id = expense(a, QStringLiteral("Наличные"), 100'00);
    // Undo right after the entry, before any sync, so b never sees it exist.
    a.undo();
    syncAll();
    expectSame();
    EXPECT_FALSE(store::loadEntryForEdit(*b.db, id));

    const qint64 second = expense(a, QStringLiteral("Наличные"), 70'00);
    syncAll();
    // b changes the second entry and the change reaches a. a's undo must then be refused, and both
    // computers still hold the same rows.
    b.act([&] {
        store::changeEntry(*b.db, second, moneyEntry(store::EntryType::Expense, QDate(2026, 12, 1),
                                                     QStringLiteral("Продукты"), store::Money::fromKopecks(71'00)));
    });
    syncAll();
    EXPECT_THROW(a.undo(), store::StoreError);
    expectSame();
}

} // namespace
