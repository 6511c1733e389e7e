// A writer to be killed: opens a household and writes transfers, changes and deletions in a loop
// until it is stopped. The crash test kills it at random moments and checks what is left.
// Usage: vexalor_crash_writer FILE SEED
//        vexalor_crash_writer FILE SEED passwords   sets the passwords "a", "b" and none in turn,
//                                                   each writing the file anew
//        vexalor_crash_writer FILE SEED PASSWORD    writes to the household encrypted with PASSWORD
//        vexalor_crash_writer FILE SEED import      imports a statement of 150 rows, each with a
//                                                   kind of its own, into Кошелек again and again
//        vexalor_crash_writer FILE SEED upgrade     takes the file back to version 4 and upgrades it
//                                                   again, in turn
//        vexalor_crash_writer FILE playback [PASSWORD]  opens the household (playing back its
//                                                   journal) and reads it; with
//                                                   VEXALOR_TEST_KILL_AFTER_WRITES=k it is killed
//                                                   after its k-th write to the file
#include "file/database.h"
#include "file/schema.h"
#include "file/transaction.h"
#include "store/entries.h"
#include "store/import/statement_import.h"

#include <QDate>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <cstdio>
#include <cstring>
#include <random>

using namespace vx::store;

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (std::strcmp(argv[2], "playback") == 0) {
        auto db = Database::open(path, argc == 4 ? FileKey::forFile(path, QString::fromLocal8Bit(argv[3])) : FileKey());
        return db->sql().execAndGet("SELECT count(*) FROM money").getInt() > 0 ? 0 : 1;
    }
    const bool passwords = argc == 4 && std::strcmp(argv[3], "passwords") == 0;
    if (argc == 4 && std::strcmp(argv[3], "upgrade") == 0) {
        auto db = Database::open(path);
        std::puts("ready");
        std::fflush(stdout);
        for (;;) {
            if (!db->needsUpgrade()) {
                WriteTransaction tx(db->sql());
                dropSearchIndex(db->sql());
                setSchemaVersion(db->sql(), 4);
                tx.commit();
            }
            db->upgrade();
        }
    }
    if (passwords) {
        FileKey key;
        for (const char* password : {"a", "b"})
            if (const FileKey k = FileKey::forFile(path, QString::fromLatin1(password)); k.opens(path))
                key = k;
        auto db = Database::open(path, key);
        std::puts("ready");
        std::fflush(stdout);
        for (int i = 0;; ++i)
            db->setPassword(i % 3 == 2 ? QString() : QString::fromLatin1(i % 3 ? "b" : "a"));
    }
    if (argc == 4 && std::strcmp(argv[3], "import") == 0) {
        auto db = Database::open(path);
        db->sql().exec("PRAGMA cache_size = 10");
        std::puts("ready");
        std::fflush(stdout);
        for (int round = 0;; ++round) {
            std::vector<StatementRow> rows;
            for (int i = 0; i < 150; ++i)
                rows.push_back({QDate(2024, 1, 1).addDays(i % 28), Money::fromKopecks(-(100 + round * 1000 + i)),
                                QStringLiteral("Магазин %1").arg(i), QStringLiteral("Вид %1 %2 %3").arg(QString::fromLatin1(argv[2])).arg(round).arg(i),
                                i + 1});
            importRows(*db, QStringLiteral("Кошелек"), previewImport(*db, QStringLiteral("Кошелек"), rows, {}));
        }
    }
    auto db = Database::open(path, argc == 4 ? FileKey::forFile(path, QString::fromLocal8Bit(argv[3])) : FileKey());
    std::mt19937 rng(static_cast<unsigned>(std::stoul(argv[2])));
    const QString accounts[] = {QStringLiteral("Кошелек"), QStringLiteral("Сейф"), QStringLiteral("Доллары")};
    // A small cache, as a large change meets: its pages still stay out of the file until the commit.
    db->sql().exec("PRAGMA cache_size = 10");
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        const int what = int(rng() % 10);
        if (what < 6) {
            Entry e;
            e.type = EntryType::Transfer;
            e.date = QDate(2024, 1, 1).addDays(int(rng() % 30));
            e.source = accounts[rng() % 3];
            do
                e.target = accounts[rng() % 3];
            while (e.target == e.source);
            e.amount = Money::fromKopecks(1000 + std::int64_t(rng() % 100000));
            if (what == 5) {
                // Several transfers as one user action.
                WriteTransaction tx(db->sql());
                for (int i = 0; i < 3; ++i)
                    createEntry(*db, e.source, e);
                tx.commit();
            } else {
                createEntry(*db, e.source, e);
            }
            continue;
        }
        SQLite::Statement pick(db->sql(), "SELECT ID FROM money ORDER BY random() LIMIT 1");
        if (!pick.executeStep())
            continue;
        const qint64 id = pick.getColumn(0).getInt64();
        if (what == 9 && id % 2 == 0) {
            // Rows changed in place throughout the file, as renaming an account does.
            WriteTransaction tx(db->sql());
            SQLite::Statement q(db->sql(), R"(UPDATE money SET "Комментарий" = ?)");
            q.bind(1, std::string(200 + rng() % 800, char('a' + rng() % 26)));
            q.exec();
            tx.commit();
        } else if (what < 8) {
            deleteEntry(*db, id);
        } else if (const auto e = loadEntryForEdit(*db, id)) {
            Entry changed = *e;
            changed.amount = Money::fromKopecks(1000 + std::int64_t(rng() % 100000));
            changeEntry(*db, id, changed);
        }
    }
}
