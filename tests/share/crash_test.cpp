// kill -9 while a computer keeps its changes, writes them to the folder, takes in the other's and
// writes a starting copy: its household stays whole, and the next sync finishes what was cut short.

#include "share/computers.h"

#include "file/household.h"
#include "file/row_ids.h"
#include "store/accounts.h"
#include "store/currencies.h"
#include "store/entries.h"
#include "store/file_check.h"
#include "support/entry_builders.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <random>

using namespace vx;
using namespace vx::test;

namespace {

// Reads VEXALOR_CRASH_KILLS and uses it when positive. Otherwise it runs 12 kills, because the
// variable reads as 0 when it is unset or not a number.
int killCount()
{
    return qEnvironmentVariableIntValue("VEXALOR_CRASH_KILLS") > 0 ? qEnvironmentVariableIntValue("VEXALOR_CRASH_KILLS")
                                                                    : 12;
}

TEST(SharingCrash, AComputerKilledAtAnyMomentLosesNothingAndCatchesUp)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("папка"));
    QDir().mkpath(folder);
    // a is set up and closed here. Between kills only the separate crasher process opens a's file,
    // and the test reopens it afterwards to inspect it.
    Computer a, b;
    a.path = dir.filePath(QStringLiteral("a.vxl"));
    b.path = dir.filePath(QStringLiteral("b.vxl"));
    store::createHousehold(a.path);
    a.open();
    a.act([&] { store::createAccount(*a.db, {QStringLiteral("Наличные"), QStringLiteral("0"), store::baseCurrencyId(*a.db)}); });
    share::shareHousehold(*a.db, folder);
    a.close();
    share::joinHousehold(folder, b.path, [] { return std::nullopt; });
    b.open();

    // A fixed seed makes the kill delays and the seeds passed to the crasher repeat from run to
    // run.
    std::mt19937 rng(37);
    qint64 written = 0;
    for (int k = 0; k < killCount(); ++k) {
        SCOPED_TRACE(k);
        // The other computer keeps writing, so the killed one has changes to take in.
        for (int i = 0; i < 5; ++i)
            b.act([&] {
                store::createEntry(*b.db, QStringLiteral("Наличные"),
                                   moneyEntry(store::EntryType::Income, QDate(2026, 3, 1), QStringLiteral("Зарплата"),
                                              store::Money::fromKopecks(100)));
            });
        // b writes its five new entries to the folder so the crasher has changes to take in.
        b.sharing->writeOwn();

        QProcess computer;
        computer.start(QStringLiteral(VEXALOR_SHARE_CRASHER), {a.path, QString::number(rng())});
        // Waits up to 30 s for the crasher's first output, then kills it 50 to 449 ms later so the
        // kill lands at a varying point of its work.
        ASSERT_TRUE(computer.waitForReadyRead(30000)) << computer.readAllStandardError().toStdString();
        QThread::msleep(50 + rng() % 400);
        computer.kill();
        ASSERT_TRUE(computer.waitForFinished(10000));
        // CrashExit confirms the process was killed rather than finishing on its own.
        ASSERT_EQ(computer.exitStatus(), QProcess::CrashExit) << computer.readAllStandardError().toStdString();

        a.open();
        EXPECT_TRUE(store::checkFile(*a.db).healthy());
        // Every entry it made is a change it kept, and none without the other.
        const qint64 device = a.sharing->state().device;
        qint64 made = 0;
        {
            SQLite::Statement mine(a.db->sql(), "SELECT count(*) FROM money WHERE ID >= ? AND ID < ?");
            mine.bind(1, static_cast<int64_t>(device << store::kDeviceIdShift));
            mine.bind(2, static_cast<int64_t>((device + 1) << store::kDeviceIdShift));
            ASSERT_TRUE(mine.executeStep());
            made = mine.getColumn(0).getInt64();
        }
        const qint64 own = a.db->sql().execAndGet("SELECT count(*) FROM share_out").getInt64();
        EXPECT_EQ(made, own);
        // The count of kept changes may grow but never shrink across kills, so nothing kept before
        // a kill is lost.
        EXPECT_GE(own, written);
        written = own;
        // One sync after reopening must finish any write the kill cut short.
        a.sync();
        EXPECT_EQ(a.sharing->status().unwritten, 0);
        a.close();
    }
    a.open();
    // After the last kill, two rounds each way bring both computers to the same rows.
    for (int round = 0; round < 2; ++round) {
        a.sync();
        b.sync();
    }
    EXPECT_EQ(dumpRows(*a.db).toStdString(), dumpRows(*b.db).toStdString());
    EXPECT_TRUE(store::checkFile(*b.db).healthy());
    // At least one change must have been kept across all kills, otherwise the checks above
    // compared empty sets.
    EXPECT_GT(written, 0);
}

} // namespace
