/*
 * Tests the daily backups of a household file. backupIfDue copies a household into a folder at
 * most once per calendar day, names the copy by the household's series and the moment given, and
 * prunes that series by the rule expiredBackups computes. listBackups reads copies back for one
 * household path or for the whole folder. restoreBackup writes a copy to a target only after the
 * copy proves a whole household; when it refuses, the target is left untouched. Each test passes
 * fixed moments built by at() rather than reading the clock.
 */
#include "file/backups.h"
#include "file/error.h"
#include "file/household.h"
#include "support/store_fixture.h"

#include <QDir>
#include <QFile>
#include "support/damage.h"

#include <SQLiteCpp/Database.h>
#include <functional>
#include <set>

using namespace vx;
using namespace vx::test;


namespace {
// Builds a local moment on the hour, 9:00 unless given, so every copy taken through it carries a
// known time in its name and in the retention checks.
QDateTime at(int y, int m, int d, int h = 9) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }
} // namespace

class Backups : public StoreFixture {};

TEST_F(Backups, OneCopyADayHoldingTheHousehold)
{
    store::Database& db = makeHousehold(QStringLiteral("семья.vxl"));
    addAccount(QStringLiteral("Кошелек"), rub(100));
    const QString folder = pathOf(QStringLiteral("backups"));

    // The name is the series, then date and time of the moment passed: at(2026, 12, 13, 9) gives
    // "-20261213-090000.vxl".
    const auto first = store::backupIfDue(db, folder, at(2026, 12, 13, 9));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->endsWith(QStringLiteral("/") + store::backupSeries(db.path()) + QStringLiteral("-20261213-090000.vxl")));
    EXPECT_FALSE(store::backupIfDue(db, folder, at(2026, 12, 13, 18))); // same day: none
    EXPECT_TRUE(store::backupIfDue(db, folder, at(2026, 12, 14, 8)));
    EXPECT_EQ(store::listBackups(folder, db.path()).size(), 2u);
    // Series are per household path, so a different path lists nothing even in the same folder.
    EXPECT_TRUE(store::listBackups(folder, pathOf(QStringLiteral("другая.vxl"))).empty());

    // The copy is a household of its own with the same rows.
    const auto copy = store::Database::open(*first);
    EXPECT_EQ(copy->sql().execAndGet("SELECT count(*) FROM accounts").getInt(), 1);
}

TEST_F(Backups, RetentionKeepsTenNewestAndFirstOfTwelveMonths)
{
    // A copy every day for 400 days up to 13 December 2026.
    const QDateTime now = at(2026, 12, 13);
    std::vector<QDateTime> taken;
    for (int i = 0; i < 400; ++i)
        taken.push_back(now.addDays(-i));
    // expiredBackups only picks the times to delete, newest to oldest input order not required;
    // whatever it does not return is taken as kept.
    const auto expired = store::expiredBackups(taken, now);
    std::set<QDateTime> kept(taken.begin(), taken.end());
    for (const QDateTime& t : expired)
        kept.erase(t);

    // 22 moments in all: 13 back to 4 December, then 1 January to 1 December 2026; 1 December 2025
    // was taken (400 days reach November 2025) but falls outside twelve months.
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
    // Thirty-one copies, 12 November to 13 December, with retention applied at every copy.
    for (int i = 30; i >= 0; --i)
        store::backupIfDue(db, folder, at(2026, 12, 13).addDays(-i));
    // Ten newest (4–13 December) and the first of November and of December.
    const auto left = store::listBackups(folder, db.path());
    // Ten newest plus one per month: 1 December, and 13 November as the first copy November has;
    // the list runs newest first.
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
    // Taken before "Сейф" is added, so the restored file holds one account.
    const QString copy = *store::backupIfDue(db, folder, at(2026, 12, 13));
    addAccount(QStringLiteral("Сейф"), rub(5));

    const QString target = pathOf(QStringLiteral("restored.vxl"));
    store::restoreBackup(copy, target);
    const auto restored = store::Database::open(target);
    EXPECT_EQ(restored->sql().execAndGet("SELECT count(*) FROM accounts").getInt(), 1);

    // Named like a backup but not a database; the refusal must leave no target file behind.
    QFile foreign(pathOf(QStringLiteral("foreign-20261213-090000.vxl")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("not a household");
    foreign.close();
    EXPECT_THROW(store::restoreBackup(foreign.fileName(), pathOf(QStringLiteral("x.vxl"))), store::StoreError);
    EXPECT_FALSE(QFile::exists(pathOf(QStringLiteral("x.vxl"))));
}

TEST_F(Backups, EachHouseholdPathIsASeriesOfItsOwn)
{
    const QString folder = pathOf(QStringLiteral("backups"));
    QDir().mkpath(pathOf(QStringLiteral("a")));
    QDir().mkpath(pathOf(QStringLiteral("b")));
    const auto household = [&](const QString& name) {
        store::createHousehold(pathOf(name));
        return store::Database::open(pathOf(name));
    };
    store::Database& a = makeHousehold(QStringLiteral("a/budget.vxl"));
    const auto b = household(QStringLiteral("b/budget.vxl"));
    // A name that is only an extension and one holding a newline still yield a usable series whose
    // copy names carry no line break.
    const auto dotOnly = household(QStringLiteral(".vxl"));
    const auto newline = household(QStringLiteral("two\nlines.vxl"));

    ASSERT_TRUE(store::backupIfDue(*b, folder, at(2026, 10, 1)));
    for (store::Database* db : {dotOnly.get(), newline.get()}) {
        const auto copy = store::backupIfDue(*db, folder, at(2026, 10, 1));
        ASSERT_TRUE(copy);
        EXPECT_FALSE(copy->contains(QLatin1Char('\n')));
        // The same day's copy is found by listing the series, so a second call that day copies
        // nothing.
        EXPECT_FALSE(store::backupIfDue(*db, folder, at(2026, 10, 1, 18))); // listed, so not copied again
        ASSERT_EQ(store::listBackups(folder, db->path()).size(), 1u);
        EXPECT_EQ(store::listBackups(folder, db->path()).front().path, *copy);
    }
    // Sixty days of copies of a/budget.vxl expire its own copies only: ten newest and the first
    // of October, November and December are left.
    for (int i = 60; i >= 0; --i)
        store::backupIfDue(a, folder, at(2026, 12, 13).addDays(-i));
    // Sixty-one days from 13 October: ten newest plus the first copy of October, November and
    // December.
    EXPECT_EQ(store::listBackups(folder, a.path()).size(), 13u);
    const auto bCopies = store::listBackups(folder, b->path());
    ASSERT_EQ(bCopies.size(), 1u);
    EXPECT_EQ(bCopies.front().taken, at(2026, 10, 1));
    // With no household path every copy in the folder is listed: 13 of a, one each of b, dotOnly
    // and newline.
    EXPECT_EQ(store::listBackups(folder).size(), 16u);
}

TEST_F(Backups, EarlierCopiesAndLeftoversOfACutCopy)
{
    store::Database& db = makeHousehold(QStringLiteral("budget.vxl"));
    const QString folder = pathOf(QStringLiteral("backups"));
    QDir().mkpath(folder);
    // A copy named by base name alone, as earlier versions named them, and what killed copies left.
    const QString earlier = folder + QStringLiteral("/budget-20260101-090000.vxl");
    // Matched to the household by its base name "budget" and reported with byNameOnly set.
    ASSERT_TRUE(QFile::copy(db.path(), earlier));
    const QString series = store::backupSeries(db.path());
    const QStringList leftovers = {series + QStringLiteral("-20261212-090000.vxl.part"),
                                   QStringLiteral("budget-20261101-090000.vxl.part")};
    // A part file of another series, which must survive this household's cleanup.
    const QString othersPart = store::backupSeries(pathOf(QStringLiteral("other.vxl"))) + QStringLiteral("-20261213-085959.vxl.part");
    for (const QString& name : leftovers + QStringList{othersPart})
        writeBytes(folder + QLatin1Char('/') + name, QByteArray(4096, 'x'));

    for (int i = 40; i >= 0; --i)
        store::backupIfDue(db, folder, at(2026, 12, 13).addDays(-i));
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFile::exists(folder + QLatin1Char('/') + name)) << name.toStdString();
    EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + othersPart)); // another household's copy may be running
    // The earlier copy is listed for the household of that name and never expired.
    const auto copies = store::listBackups(folder, db.path());
    // Forty-one days from 3 November leave ten newest plus 3 November and 1 December; the
    // base-name copy makes 13.
    ASSERT_EQ(copies.size(), 13u);
    // The base-name copy is the oldest, so it sorts last.
    EXPECT_EQ(copies.back().path, earlier);
    EXPECT_TRUE(copies.back().byNameOnly);
    EXPECT_EQ(copies.back().household, QStringLiteral("budget"));
}

TEST_F(Backups, ACopyThatIsNotWholeIsNotRestored)
{
    store::Database& db = makeHousehold(QStringLiteral("h.vxl"));
    addAccount(QStringLiteral("Кошелек"), rub(100));
    addMoney(QStringLiteral("Кошелек"), QDate(2026, 12, 1), QStringLiteral("Зарплата"), rub(300), rub(0));
    const QString folder = pathOf(QStringLiteral("backups"));
    const QString healthy = *store::backupIfDue(db, folder, at(2026, 12, 13));
    const struct {
        const char* name;
        std::function<void(const QString&)> damage;
        const char* message;
    } cases[] = {
        // An index whose rows no longer match it: integrity_check finds them.
        {"index", test::breakIndexRows, "Резервная копия повреждена"},
        {"schema",
         [](const QString& copy) {
             // Writing through SQLite directly adds a view the household schema does not have.
             SQLite::Database(copy.toStdString(), SQLite::OPEN_READWRITE).exec("CREATE VIEW v AS SELECT 1");
         },
         "не открывается как база данных"},
    };
    // Read before the attempts to show that a refused restore leaves the target's bytes as they
    // were.
    const QByteArray household = readBytes(db.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString copy = pathOf(QString::fromUtf8(c.name) + QStringLiteral("-copy.vxl"));
        ASSERT_TRUE(QFile::copy(healthy, copy));
        c.damage(copy);
        try {
            store::restoreBackup(copy, db.path());
            ADD_FAILURE() << "restored";
        } catch (const store::StoreError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
        EXPECT_EQ(readBytes(db.path()), household);
        // Nor does a refused restore leave its ".part" file beside the target.
        EXPECT_FALSE(QFile::exists(db.path() + QStringLiteral(".part")));
    }
}
