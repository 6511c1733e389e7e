/*
 * Exercises the daily backups of a household file. backupIfDue writes at most one dated copy per
 * day into a folder and applies retention to the copies there. listBackups finds copies by
 * household base name, newest first, and expiredBackups picks which timestamps retention drops.
 * restoreBackup writes a copy to a new path. Households and paths come from StoreFixture through
 * makeHousehold and pathOf.
 */
#include "store/backups.h"
#include "store/error.h"
#include "support/store_fixture.h"

#include <QFile>
#include <SQLiteCpp/Database.h>
#include <set>

using namespace vx;
using namespace vx::test;


namespace {
// Builds a timestamp on the hour; the default of 9 o'clock matches the time the retention test
// expects its kept copies to carry.
QDateTime at(int y, int m, int d, int h = 9) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }
} // namespace

class Backups : public StoreFixture {};

TEST_F(Backups, OneCopyADayHoldingTheHousehold)
{
    store::Database& db = makeHousehold(QStringLiteral("семья.vxl"));
    addAccount(QStringLiteral("Кошелек"), rub(100));
    const QString folder = pathOf(QStringLiteral("backups"));

    // The copy name is the household's base name, then the moment taken as yyyyMMdd-hhmmss, then
    // the same extension. A second call on the same calendar day returns an empty optional, and
    // the next day gives a new copy.
    const auto first = store::backupIfDue(db, folder, at(2026, 12, 13, 9));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->endsWith(QStringLiteral("/семья-20261213-090000.vxl")));
    EXPECT_FALSE(store::backupIfDue(db, folder, at(2026, 12, 13, 18))); // same day: none
    EXPECT_TRUE(store::backupIfDue(db, folder, at(2026, 12, 14, 8)));
    EXPECT_EQ(store::listBackups(folder, QStringLiteral("семья")).size(), 2u);
    // Listing filters by base name, so another household's copies in the same folder are not
    // counted.
    EXPECT_TRUE(store::listBackups(folder, QStringLiteral("другая")).empty());

    // The copy is a household of its own with the same rows.
    const auto copy = store::Database::open(*first);
    EXPECT_EQ(copy->sql().execAndGet("SELECT count(*) FROM accounts").getInt(), 1);
}

TEST_F(Backups, RetentionKeepsTenNewestAndFirstOfTwelveMonths)
{
    // A copy every day for 400 days up to 13 December 2026.
    const QDateTime now = at(2026, 12, 13);
    // Four hundred daily copies span more than a year, which brings both rules into play: the ten
    // newest copies, and the copy taken on the first of each of the twelve months counted back
    // from the current one.
    std::vector<QDateTime> taken;
    for (int i = 0; i < 400; ++i)
        taken.push_back(now.addDays(-i));
    const auto expired = store::expiredBackups(taken, now);
    // Kept is the input minus whatever expiredBackups returns, so only the split is checked, not
    // the order of the expired list.
    std::set<QDateTime> kept(taken.begin(), taken.end());
    for (const QDateTime& t : expired)
        kept.erase(t);

    std::set<QDateTime> expected;
    for (int i = 0; i < 10; ++i)
        expected.insert(now.addDays(-i)); // 4 to 13 December
    for (int m = 0; m < 12; ++m) {
        const QDate month = QDate(2026, 12, 1).addMonths(-m);
        expected.insert(QDateTime(month, QTime(9, 0))); // 1 January … 1 December 2026
    }
    EXPECT_EQ(kept, expected);
}

TEST_F(Backups, RetentionAppliedWhenACopyIsTaken)
{
    store::Database& db = makeHousehold(QStringLiteral("h.vxl"));
    const QString folder = pathOf(QStringLiteral("backups"));
    // Taking 31 daily copies, oldest first, runs retention at every call. The final set is the 10
    // newest, the first of the current month, and the oldest copy of the month before. That month
    // has no copy on its first, so its earliest copy stands in, which gives 12.
    for (int i = 30; i >= 0; --i)
        store::backupIfDue(db, folder, at(2026, 12, 13).addDays(-i));
    // Ten newest (4–13 December) and the first of November and of December.
    const auto left = store::listBackups(folder, QStringLiteral("h"));
    ASSERT_EQ(left.size(), 12u);
    EXPECT_EQ(left.front().taken.date(), QDate(2026, 12, 13));
    EXPECT_EQ(left.back().taken.date(), QDate(2026, 11, 13));
    EXPECT_EQ(left[left.size() - 2].taken.date(), QDate(2026, 12, 1));
}

TEST_F(Backups, RestoreWritesTheCopyAndRefusesForeignFiles)
{
    store::Database& db = makeHousehold(QStringLiteral("h.vxl"));
    addAccount(QStringLiteral("Кошелек"), rub(100));
    const QString folder = pathOf(QStringLiteral("backups"));
    const QString copy = *store::backupIfDue(db, folder, at(2026, 12, 13));
    addAccount(QStringLiteral("Сейф"), rub(5));

    const QString target = pathOf(QStringLiteral("restored.vxl"));
    // The restore holds the single account present when the copy was taken, not the one added
    // after it.
    store::restoreBackup(copy, target);
    const auto restored = store::Database::open(target);
    EXPECT_EQ(restored->sql().execAndGet("SELECT count(*) FROM accounts").getInt(), 1);

    QFile foreign(pathOf(QStringLiteral("foreign-20261213-090000.vxl")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("not a household");
    foreign.close();
    // A file named like a backup that is not a household is refused with StoreError, and the
    // target is not created.
    EXPECT_THROW(store::restoreBackup(foreign.fileName(), pathOf(QStringLiteral("x.vxl"))), store::StoreError);
    EXPECT_FALSE(QFile::exists(pathOf(QStringLiteral("x.vxl"))));
}
