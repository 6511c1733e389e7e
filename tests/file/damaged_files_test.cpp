// A fixed corpus of damaged files made here from a healthy household: random byte flips,
// truncations, foreign and mangled journals, foreign schemas. Each goes through opening and,
// when it opens, through the reads the pages make. Nothing may crash or hang, a refused file
// and its journal stay byte for byte as they were, and a file without a journal that opens is
// not written by opening. VEXALOR_DAMAGED_FILES sets the number of files (default 400) and
// VEXALOR_DAMAGED_SEED the seed.
#include "file/database.h"
#include "file/error.h"
#include "file/household.h"
#include "file/journal.h"
#include "store/accounts.h"
#include "store/entries.h"
#include "store/home.h"
#include "support/store_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <random>

using namespace vx::store;
using vx::test::readBytes;
using vx::test::rub;
using vx::test::StoreFixture;
using vx::test::writeBytes;
using vx::test::writeCrashImage;

using DamagedFiles = StoreFixture;

namespace {
int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok && n > 0 ? n : fallback;
}

const char* const kForeignSchema[] = {
    "CREATE TRIGGER t AFTER INSERT ON money BEGIN DELETE FROM accounts; END",
    "CREATE TRIGGER t BEFORE DELETE ON accounts BEGIN SELECT 1; END",
    "CREATE VIEW v AS SELECT 1",
    "CREATE TABLE extra (x)",
    "ALTER TABLE money ADD COLUMN x",
    "ALTER TABLE pass ADD COLUMN hint TEXT",
    "CREATE INDEX extra_index ON accounts(\"Валюта_ID\")",
    "DROP TABLE valutes",
    "DELETE FROM pass",
    "PRAGMA user_version = 9",
};
} // namespace

TEST_F(DamagedFiles, NoneCrashesHangsOrIsChangedByARefusal)
{
    makeHousehold(QStringLiteral("base.vxl"));
    addAccount(QStringLiteral("Кошелек"), rub(100));
    addAccount(QStringLiteral("Сейф"), rub(0));
    for (int i = 0; i < 60; ++i) {
        Entry e;
        e.type = EntryType::Transfer;
        e.date = QDate(2024, 1, 1).addDays(i);
        e.source = QStringLiteral("Кошелек");
        e.target = QStringLiteral("Сейф");
        e.amount = rub(1 + i);
        createEntry(*m_db, e.source, e);
        addMoney(QStringLiteral("Кошелек"), e.date, QStringLiteral("Продукты ") + QString(200, QChar(u'я')), Money(),
                 rub(2));
    }
    m_db.reset();
    const QString base = pathOf(QStringLiteral("base.vxl"));
    const QByteArray healthy = readBytes(base);
    // Journals to lay beside files: the base's own crash journal, another household's, a plain database's.
    writeCrashImage(base, pathOf(QStringLiteral("crash.vxl")));
    const QByteArray ownJournal = readBytes(pathOf(QStringLiteral("crash.vxl-journal")));
    const QByteArray crashFile = readBytes(pathOf(QStringLiteral("crash.vxl")));
    createHousehold(pathOf(QStringLiteral("other.vxl")));
    for (int i = 0; i < 5; ++i)
        SQLite::Database(pathOf(QStringLiteral("other.vxl")).toStdString(), SQLite::OPEN_READWRITE)
            .exec("INSERT INTO spr_prih (\"Вид\") VALUES ('x')");
    writeCrashImage(pathOf(QStringLiteral("other.vxl")), pathOf(QStringLiteral("other-crash.vxl")));
    const QByteArray otherJournal = readBytes(pathOf(QStringLiteral("other-crash.vxl-journal")));

    const int files = envInt("VEXALOR_DAMAGED_FILES", 400);
    std::mt19937 rng(static_cast<unsigned>(envInt("VEXALOR_DAMAGED_SEED", 11)));
    const auto below = [&](qint64 n) { return qint64(rng() % quint64(std::max<qint64>(n, 1))); };
    int opened = 0, refused = 0, readFailures = 0;
    QElapsedTimer clock;
    clock.start();
    for (int n = 0; n < files; ++n) {
        const QString path = pathOf(QStringLiteral("d%1.vxl").arg(n));
        QByteArray file = healthy;
        QByteArray journal;
        QString kind;
        switch (n % 8) {
        case 0:
        case 1: { // random flips anywhere
            kind = QStringLiteral("flips");
            for (int i = 1 + below(20); i > 0; --i)
                file[below(file.size())] = char(rng());
            break;
        }
        case 2: { // flips in the header and page 1
            kind = QStringLiteral("header");
            for (int i = 1 + below(4); i > 0; --i)
                file[below(n % 16 < 8 ? 100 : 4096)] = char(rng());
            break;
        }
        case 3: // truncated, at a page boundary or anywhere
            kind = QStringLiteral("truncated");
            file.truncate(n % 16 < 8 ? below(file.size() / 4096) * 4096 : below(file.size()));
            break;
        case 4: { // a journal of another database, or a genuine one mangled
            kind = QStringLiteral("journal");
            const int which = int(below(4));
            kind += QString::number(which);
            journal = which == 0 ? otherJournal : ownJournal;
            if (which >= 1)
                file = crashFile;
            if (which == 2)
                for (int i = 1 + below(8); i > 0; --i)
                    journal[below(journal.size())] = char(rng());
            if (which == 3)
                journal.truncate(below(journal.size()));
            break;
        }
        case 5: { // a foreign schema
            kind = QStringLiteral("schema");
            writeBytes(path, healthy);
            SQLite::Database(path.toStdString(), SQLite::OPEN_READWRITE)
                .exec(kForeignSchema[below(std::size(kForeignSchema))]);
            file = readBytes(path);
            if (n % 16 < 8)
                file[below(file.size())] = char(rng());
            break;
        }
        case 6: // random bytes with our header
            kind = QStringLiteral("noise");
            for (qint64 i = 100; i < file.size(); ++i)
                file[i] = char(rng());
            break;
        default: // flips beside the genuine journal of a crash
            kind = QStringLiteral("crash+flips");
            file = crashFile;
            journal = ownJournal;
            for (int i = 1 + below(6); i > 0; --i)
                file[100 + below(file.size() - 100)] = char(rng());
            break;
        }
        writeBytes(path, file);
        if (!journal.isNull())
            writeBytes(journalPathOf(path), journal);
        SCOPED_TRACE(QString(kind + QStringLiteral(" #%1").arg(n)).toStdString());

        // A journal of the file's own commit is played back before the file is judged; the
        // file it restores may still be refused, changed by that playback only.
        const bool playedBack = !journal.isNull() && judgeJournal(path) != JournalVerdict::Foreign;
        std::unique_ptr<Database> db;
        try {
            db = Database::open(path);
        } catch (const StoreError& e) {
            ++refused;
            if (!playedBack) {
                EXPECT_EQ(readBytes(path), file) << e.message().toStdString();
                if (!journal.isNull()) {
                    EXPECT_EQ(readBytes(journalPathOf(path)), journal) << e.message().toStdString();
                }
            } else {
                // Only a mangled journal, or flips the file's own journal does not cover, may leave
                // a restored file that is then refused.
                EXPECT_TRUE(kind == QStringLiteral("journal2") || kind == QStringLiteral("journal3")
                            || kind == QStringLiteral("crash+flips"))
                    << e.message().toStdString();
            }
            continue;
        }
        ++opened;
        if (journal.isNull()) {
            EXPECT_EQ(readBytes(path), file); // opening wrote nothing
        }
        try {
            db->sql().execAndGet("PRAGMA integrity_check");
            loadAccountsOverview(*db);
            loadHomeSummary(*db, QDate(2024, 6, 1));
            loadRegister(*db, QStringLiteral("Кошелек"));
            db->storedPassword();
        } catch (const std::exception&) {
            ++readFailures; // a damaged page: an error, never a crash
        }
    }
    std::printf("[ damaged  ] %d files in %lld ms: %d refused unchanged, %d opened (%d with a read error)\n", files,
                static_cast<long long>(clock.elapsed()), refused, opened, readFailures);
}
