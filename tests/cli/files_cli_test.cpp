// The command line against what lies beside a household or comes in through it: targets it must
// not write, damaged and older files, pipes, unknown words and endless input.
#include "cli/cli_process.h"
#include "file/database.h"
#include "file/household.h"
#include "store/entries.h"
#include "support/damage.h"
#include "support/store_constants.h"
#include "support/store_fixture.h"

#include <QDir>
#include <QFile>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

using namespace vx;
using test::readBytes;
using test::rub;
using vx::test::kWallet;

namespace {

// Each test starts from d.vxl, which holds two accounts and 40 pairs of entries. The fixture's
// connection is closed again, so only the child processes open the file.
class FilesCli : public test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold(QStringLiteral("d.vxl"));
        addAccount(kWallet, rub(10));
        addAccount(QStringLiteral("Сейф"), rub(0));
        // Every third day from the first of January, a transfer of 1 to 40 roubles goes from the
        // wallet to the safe, along with a 2-rouble expense. Each expense has a description of
        // more than 300 UTF-8 bytes, over 12 KB of text in all.
        for (int i = 0; i < 40; ++i) {
            store::Entry e;
            e.type = store::EntryType::Transfer;
            e.date = QDate(2025, 1, 1).addDays(i * 3);
            e.source = kWallet;
            e.target = QStringLiteral("Сейф");
            e.amount = rub(1 + i);
            store::createEntry(*m_db, kWallet, e);
            addMoney(kWallet, e.date, QStringLiteral("Продукты ") + QString(150, QChar(u'я')), rub(0), rub(2));
        }
        // Closing here leaves the tests free to read and rewrite the file's bytes.
        m_db.reset();
        m_file = pathOf(QStringLiteral("d.vxl"));
    }
    QString m_file;
};

// Unset, unparsable, zero or negative values give the fallback. The damage test therefore runs 12
// files with seed 11 unless the environment says otherwise.
int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok && n > 0 ? n : fallback;
}
} // namespace

// Each case names an output the program must refuse. These are the household by absolute, relative
// or symlinked path, another household, a chart path that is a household or a folder, /dev/full, a
// FIFO, and a folder for an export. The runs use m_dir as their working directory, so "./d.vxl"
// and "d.vxl" both resolve to the household.
TEST_F(FilesCli, NoDocumentOverAHouseholdOrADevice)
{
    store::createHousehold(pathOf(QStringLiteral("other.vxl")));
    ASSERT_TRUE(QFile::link(m_file, pathOf(QStringLiteral("link.htm"))));
    QDir().mkpath(pathOf(QStringLiteral("folder")));
    // The FIFO never has a reader, and a blocking open for writing would wait for one until the
    // 30-second limit in runVexalor.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pathOf(QStringLiteral("pipe"))).constData(), 0600), 0);
    const QByteArray household = readBytes(m_file);
    const QByteArray other = readBytes(pathOf(QStringLiteral("other.vxl")));
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"report", "finances", "--output", m_file, m_file}, "база данных Vexalor"},
        {{"report", "finances", "--output", "./d.vxl", "d.vxl"}, "база данных Vexalor"},
        {{"report", "finances", "--output", pathOf("link.htm"), m_file}, "база данных Vexalor"},
        {{"report", "finances", "--output", pathOf("other.vxl"), m_file}, "база данных Vexalor"},
        {{"report", "income", "--year", "2025", "--chart", m_file, "--output", pathOf("r.htm"), m_file},
         ".png или .bmp"},
        {{"report", "income", "--year", "2025", "--chart", pathOf("folder"), m_file}, ".png или .bmp"},
        {{"report", "finances", "--output", "/dev/full", m_file}, "не является обычным файлом"},
        {{"report", "finances", "--output", pathOf("pipe"), m_file}, "не является обычным файлом"},
        {{"export", "accounts", "--format", "html", "--output", m_file, m_file}, "база данных Vexalor"},
        {{"find", "--text", "а", "--output", m_file, m_file}, "база данных Vexalor"},
        {{"export", "accounts", "--format", "pdf", "--output", pathOf("link.htm"), m_file}, "база данных Vexalor"},
        {{"export", "register", kWallet, "--format", "csv", "--output", pathOf("folder"), m_file},
         "не является обычным файлом"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const test::Outcome r = test::runVexalor(c.arguments, {}, m_dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        // Both households are compared byte for byte after every case, so a refused run that still
        // truncated or rewrote either file fails here.
        EXPECT_EQ(readBytes(m_file), household);
        EXPECT_EQ(readBytes(pathOf(QStringLiteral("other.vxl"))), other);
    }
    // The case whose chart path is refused also named r.htm as its output, and that file must not
    // exist either.
    EXPECT_FALSE(QFile::exists(pathOf(QStringLiteral("r.htm"))));
    // The link must still be a symlink, not replaced by a regular file.
    EXPECT_TRUE(QFileInfo(pathOf(QStringLiteral("link.htm"))).isSymLink());
}

TEST_F(FilesCli, RefusesAtOnceWhatIsNoHousehold)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(pathOf(QStringLiteral("pipe.vxl"))).constData(), 0600), 0);
    QDir().mkpath(pathOf(QStringLiteral("folder.vxl")));
    // Encrypts d.vxl so the last case has a password to check. The temporary Database closes at
    // the end of the statement.
    store::Database::open(m_file)->setPassword(QStringLiteral("секрет"));
    const struct {
        QStringList arguments;
        QByteArray input;
        const char* message;
    } cases[] = {
        // A mistyped subcommand is refused, not taken for a file for the window to open.
        {{"chek", m_file}, {}, "неизвестная команда \"chek\""},
        {{"reprot"}, {}, "неизвестная команда"},
        {{"check", pathOf("pipe.vxl")}, {}, "не является файлом базы данных"},
        {{"report", "finances", pathOf("pipe.vxl")}, {}, "не является файлом базы данных"},
        {{"check", pathOf("folder.vxl")}, {}, "папка"},
        {{"report", "finances", pathOf("folder.vxl")}, {}, "папка"},
        // A password line without end is read only as far as a password can reach.
        {{"check", m_file}, QByteArray(8 << 20, 'a'), "Неверный пароль"},
    };
    // No input is given to the other cases, so any prompt for a password reads an empty stdin.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const test::Outcome r = test::runVexalor(c.arguments, c.input);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
}

// Two faults at once: the wrong totals give --repair something to write, and the broken index rows
// make the file damaged. The repair must refuse, point to a backup and leave the bytes as they
// were.
TEST_F(FilesCli, RepairLeavesADamagedFileAlone)
{
    {
        // The connection lives in its own block, so it is closed before breakIndexRows edits the
        // file.
        SQLite::Database raw(m_file.toStdString(), SQLite::OPEN_READWRITE);
        raw.exec("UPDATE account_totals SET entries = 7"); // a repair would have something to write
    }
    test::breakIndexRows(m_file);
    const QByteArray damaged = readBytes(m_file);
    const test::Outcome r = test::runVexalor({"check", "--repair", m_file});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("Итоги счетов не построены"))) << r.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("резервной копии")));
    EXPECT_EQ(readBytes(m_file), damaged);
}

TEST_F(FilesCli, RepairSaysWhyATotalCannotBeBuilt)
{
    // Two account names whose bytes are not UTF-8 read as one name: no rebuild settles them.
    SQLite::Database(m_file.toStdString(), SQLite::OPEN_READWRITE)
        .exec(R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход", "Комментарий")
                 VALUES (CAST(X'FF' AS TEXT), '2025-01-01', 'x', 100, 0, ''),
                        (CAST(X'FE' AS TEXT), '2025-01-01', 'x', 200, 0, ''))");
    // The plain check suggests --repair. When the rebuild cannot settle the totals, the repair run
    // drops that advice and says the totals cannot be built.
    test::Outcome r = test::runVexalor({"check", m_file});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("--repair"))) << r.err.toStdString();
    r = test::runVexalor({"check", "--repair", m_file});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("не удается построить"))) << r.err.toStdString();
    EXPECT_FALSE(QString::fromUtf8(r.err).contains(QStringLiteral("--repair")));
}

TEST_F(FilesCli, AnOlderFileIsReadAsItIs)
{
    // Drops the totals table, its three triggers and an index, and sets user_version to 2. Reports
    // and exports must still read such a file without writing to it.
    SQLite::Database(m_file.toStdString(), SQLite::OPEN_READWRITE)
        .exec("DROP TRIGGER money_totals_insert; DROP TRIGGER money_totals_update; "
              "DROP TRIGGER money_totals_delete; DROP TABLE account_totals; DROP INDEX money_transfer; "
              "PRAGMA user_version = 2");
    const QByteArray older = readBytes(m_file);
    test::Outcome r = test::runVexalor({"report", "balance", "--year", "2025", "--account", kWallet, m_file});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_FALSE(r.out.isEmpty());
    r = test::runVexalor({"export", "accounts", "--format", "csv", "--output", pathOf("a.csv"), m_file});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // 10 + 40 transfers of 1..40 out, 80 spent: -890.00, as the upgraded file's totals give it.
    EXPECT_TRUE(QString::fromUtf8(readBytes(pathOf("a.csv"))).contains(QStringLiteral("Кошелек;-890.00;руб.")))
        << readBytes(pathOf("a.csv")).toStdString();
    // The unchanged bytes and a single file matching *.vxl* in the folder show that no upgrade,
    // journal or side copy was left behind; a.csv does not match the pattern.
    EXPECT_EQ(readBytes(m_file), older);
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("*.vxl*")}, QDir::Files).size() == 1);
}

// Every damaged copy is run under every command. Each run must end by exit rather than by a signal
// or timeout, and any failure must print a message starting with the program's "vexalor: " prefix.
TEST_F(FilesCli, NoSubcommandDiesOnADamagedFile)
{
    const QByteArray healthy = readBytes(m_file);
    const int files = envInt("VEXALOR_DAMAGED_CLI_FILES", 12);
    // The seed fixes rng's sequence, so VEXALOR_DAMAGED_SEED and VEXALOR_DAMAGED_CLI_FILES can
    // repeat a failing run.
    std::mt19937 rng(static_cast<unsigned>(envInt("VEXALOR_DAMAGED_SEED", 11)));
    const QStringList commands[] = {
        {"check"},
        {"check", "--repair"},
        {"report", "income", "--year", "2025"},
        {"report", "finances"},
        {"export", "register", kWallet, "--format", "html", "--output", pathOf("o.htm")},
        {"export", "accounts", "--format", "csv", "--output", pathOf("o.csv")},
        {"find", "--text", "а", "--format", "csv", "--output", pathOf("o.csv")},
    };
    for (int n = 0; n < files; ++n) {
        QString kind;
        const QByteArray file = test::damagedCopy(healthy, n, rng, &kind);
        for (const QStringList& command : commands) {
            // The damaged bytes are written again before each command, because a command such as
            // check --repair may change the file.
            test::writeBytes(m_file, file);
            SCOPED_TRACE(QStringLiteral("%1 #%2: %3").arg(kind).arg(n).arg(command.join(' ')).toStdString());
            const test::Outcome r = test::runVexalor(command + QStringList{m_file});
            // runVexalor returns -1 for a signal or for a run that has not ended within 30
            // seconds, so this also catches a hang.
            EXPECT_GE(r.status, 0) << "ended by a signal: " << r.err.toStdString();
            if (r.status != 0) {
                EXPECT_TRUE(r.err.contains("vexalor: ")) << r.err.toStdString();
            }
        }
    }
}
