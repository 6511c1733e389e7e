/*
 * Runs the command-line program through runVexalor against real household files in a temporary
 * directory, passing kPassword to every run. Before each test the fixture builds a household with
 * one account and then sets its password. imported() reopens a file with the same password and
 * counts the rows that a sync must have carried over. One test goes share, join, import on the
 * second file, then sync on the first, and checks that the shared folder holds nothing readable.
 * The other checks that each refusal exits with status 1 and a Russian message.
 */
#include "cli/cli_process.h"

#include "file/database.h"
#include "file/household.h"
#include "store/accounts.h"
#include "store/currencies.h"
#include "store/entries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

using namespace vx;
using test::runVexalor;

namespace {

// The trailing newline is part of what each run is given; SetUp and imported() open files directly
// with the trimmed form, so both paths agree only because of that trim.
const QByteArray kPassword = QByteArrayLiteral("пароль дома\n");

class ShareCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_a = m_dir.filePath(QStringLiteral("дом.vxl"));
        m_b = m_dir.filePath(QStringLiteral("ноутбук.vxl"));
        m_folder = m_dir.filePath(QStringLiteral("Синхронизация"));
        // share writes into this folder, so it must exist before any test runs.
        QDir().mkpath(m_folder);
        store::createHousehold(m_a);
        auto db = store::Database::open(m_a);
        store::createAccount(*db, {QStringLiteral("Наличные"), QStringLiteral("0"), store::baseCurrencyId(*db)});
        db->setPassword(QString::fromUtf8(kPassword).trimmed());
    }
    qint64 imported(const QString& path)
    {
        // Opens with a key built from this file and the trimmed password, then counts money rows
        // whose comment equals the statement's NAME; 1 means the imported transaction arrived
        // exactly once.
        auto db = store::Database::open(path, store::FileKey::forFile(path, QString::fromUtf8(kPassword).trimmed()));
        return db->sql().execAndGet(R"(SELECT count(*) FROM money WHERE "Комментарий" = 'Секретный вид')").getInt64();
    }
    QTemporaryDir m_dir;
    QString m_a, m_b, m_folder;
};

TEST_F(ShareCli, ShareJoinAndSyncAnEncryptedHouseholdWithNothingInTheClear)
{
    auto shared = runVexalor({QStringLiteral("share"), m_a, m_folder}, kPassword);
    ASSERT_EQ(shared.status, 0) << shared.err.toStdString();
    auto joined = runVexalor({QStringLiteral("join"), m_folder, m_b}, kPassword);
    ASSERT_EQ(joined.status, 0) << joined.err.toStdString();
    EXPECT_TRUE(QFile::exists(m_b));

    // The second computer imports a statement; the import is shared like any action.
    const QString statement = m_dir.filePath(QStringLiteral("s.ofx"));
    QFile s(statement);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    // A minimal OFX statement with one transaction of -1234.50, whose NAME is the text later
    // counted by imported() and searched for in the folder.
    s.write(QStringLiteral("<OFX><BANKACCTFROM><ACCTID>1</BANKACCTFROM><BANKTRANLIST>\n"
                           "<STMTTRN><DTPOSTED>20260304<TRNAMT>-1234.50<NAME>Секретный вид</STMTTRN>\n"
                           "</BANKTRANLIST></OFX>\n")
                .toUtf8());
    s.close();
    // The import runs on the joined copy m_b, so the entry can reach m_a only through the shared
    // folder.
    auto importRun = runVexalor({QStringLiteral("import"), QStringLiteral("--account"), QStringLiteral("Наличные"),
                                QStringLiteral("--allow-unfiled"), statement, m_b},
                               kPassword);
    ASSERT_EQ(importRun.status, 0) << importRun.err.toStdString();

    // The --status run reports one change waiting; then the plain sync reports one accepted, and
    // the row must then be present in m_a.
    auto status = runVexalor({QStringLiteral("sync"), QStringLiteral("--status"), m_a}, kPassword);
    ASSERT_EQ(status.status, 0) << status.err.toStdString();
    EXPECT_TRUE(status.out.contains(QStringLiteral("Ожидают приема: 1").toUtf8())) << status.out.toStdString();
    auto synced = runVexalor({QStringLiteral("sync"), m_a}, kPassword);
    ASSERT_EQ(synced.status, 0) << synced.err.toStdString();
    EXPECT_TRUE(synced.out.contains(QStringLiteral("Принято: 1").toUtf8())) << synced.out.toStdString();
    EXPECT_EQ(imported(m_a), 1);

    // Nothing of the household readable in the folder: no SQLite header, no text of an entry.
    QDirIterator it(m_folder, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // No file in the folder, subfolders included, may be a raw SQLite database or contain the
        // entry's name or the account's name in UTF-8.
        EXPECT_FALSE(bytes.startsWith("SQLite format 3")) << f.fileName().toStdString();
        EXPECT_FALSE(bytes.contains(QStringLiteral("Секретный").toUtf8())) << f.fileName().toStdString();
        EXPECT_FALSE(bytes.contains(QStringLiteral("Наличные").toUtf8())) << f.fileName().toStdString();
        ++files;
    }
    EXPECT_GE(files, 3); // a starting copy, a change, a computer's account of what it took in
}

TEST_F(ShareCli, RefusalsAreSaidInRussianWithStatusOne)
{
    // An existing but empty folder, so join finds no shared base there.
    const QString empty = m_dir.filePath(QStringLiteral("пусто"));
    QDir().mkpath(empty);
    const struct {
        QStringList arguments;
        const char* says;
    } cases[] = {
        {{QStringLiteral("sync"), m_a}, "не открыта для общего доступа"},
        {{QStringLiteral("join"), empty, m_b}, "нет общей базы"},
        {{QStringLiteral("share"), m_a, m_dir.filePath(QStringLiteral("нет такой"))}, "недоступна"},
        {{QStringLiteral("join"), m_folder}, "укажите папку и новый файл"},
    };
    // Each case must fail with status 1 and a stderr holding its message; the arguments are
    // printed on failure so the failing case can be told apart.
    for (const auto& c : cases) {
        const auto r = runVexalor(c.arguments, kPassword);
        EXPECT_EQ(r.status, 1) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    }
    // None of the refused joins may leave a file at m_b.
    EXPECT_FALSE(QFile::exists(m_b));
    // Shared twice: refused, the first sharing kept.
    ASSERT_EQ(runVexalor({QStringLiteral("share"), m_a, m_folder}, kPassword).status, 0);
    const auto again = runVexalor({QStringLiteral("share"), m_a, m_folder}, kPassword);
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(QString::fromUtf8(again.err).contains(QStringLiteral("уже открыта"))) << again.err.toStdString();
}

} // namespace
